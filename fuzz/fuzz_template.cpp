// Template text of any shape: a report model or a TemplateError, nothing else.
#include <cstdint>
#include <string_view>

#include "engine/model/template_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const engine::Template t = engine::LoadTemplateText(text, "fuzz.rtm");
    (void)t.report.FindBand(engine::BandKind::kDetail);
  } catch (const engine::TemplateError&) {
  }
  return 0;
}
