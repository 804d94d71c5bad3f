// Any text in every symbology: runs that alternate bar and space and start
// and end with a bar, or an error, nothing else.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/layout/barcode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (engine::Symbology s :
       {engine::Symbology::kCode39, engine::Symbology::kCode128, engine::Symbology::kEan13,
        engine::Symbology::kEan8, engine::Symbology::kUpcA, engine::Symbology::kUpcE,
        engine::Symbology::kInterleaved2of5, engine::Symbology::kCodabar}) {
    const engine::BarCode code = engine::EncodeBarCode(s, text);
    if (!code.error.empty()) {
      if (!code.runs.empty()) std::abort();
      continue;
    }
    if (code.runs.empty() || code.runs.size() % 2 == 0) std::abort();
    for (uint8_t run : code.runs)
      if (run == 0 || run > 4) std::abort();
    (void)engine::RunWidths(code, 254, 76200);
  }
  return 0;
}
