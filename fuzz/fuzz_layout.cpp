// Template text of any shape laid out over a few records and, built with the
// Qt parts, written as a PDF by our own writer (into /dev/null): pages or an
// error, never a crash, a hang or memory without bound.
#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/layout/json_record_source.h"
#include "engine/layout/layout.h"
#include "engine/model/template_reader.h"
#ifdef FUZZ_LAYOUT_WRITES_PDF
#include "engine/paint/export_job.h"
#include "engine/paint/gui_session.h"
#endif

namespace {

// Every character as wide as half the font size: the layout needs no fonts.
class FixedMeasurer : public engine::TextMeasurer {
 public:
  engine::FontMetrics Metrics(const engine::FontSpec& font) override {
    const double size = (font.pointSize > 0 ? font.pointSize : 10) * 352.8;
    return {size * 0.8, size * 0.2, size * 1.15};
  }
  double Advance(const engine::FontSpec& font, std::string_view utf8) override {
    return static_cast<double>(utf8.size()) * (font.pointSize > 0 ? font.pointSize : 10) * 176.4;
  }
};

const char* const kRecords = R"({"fields":[
  {"name":"Jmeno","type":"text","size":30},{"name":"Castka","type":"currency"},
  {"name":"Datum","type":"date"},{"name":"Osoba","type":"int32"}],
 "records":[
  {"Jmeno":"Nov\u00e1k","Castka":1250.5,"Datum":"2026-11-30","Osoba":1},
  {"Jmeno":"Nov\u00e1k","Castka":-3,"Datum":"1899-12-30","Osoba":1},
  {"Jmeno":"\u010cech","Castka":0,"Datum":"2026-01-01","Osoba":2}]})";

}  // namespace

// fontconfig keeps a cache for the life of the process and never frees it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const engine::Template t = engine::LoadTemplateText(text, "fuzz.rtm");
    engine::JsonRecordSource records = engine::JsonRecordSource::FromText(kRecords, "fuzz.json");
    FixedMeasurer measurer;
    engine::LayoutOptions options;
    options.bandMemory = 0;  // every band through the store's encoding
#ifdef FUZZ_LAYOUT_WRITES_PDF
    // The writer's faces need the application object; one for the whole run.
    static engine::GuiSession* session = new engine::GuiSession;
    (void)session;
    // The pages go to the writer as they are made, as a print job's do.
    engine::ExportJob(*engine::FindExportDevice("pdf"),
                      [&](engine::PageSink* pages) {
                        records.First();
                        options.pages = pages;
                        return engine::LayOutReport(t.report, &records, measurer, options);
                      },
                      "/dev/null");
#else
    (void)engine::LayOutReport(t.report, &records, measurer, options);
#endif
  } catch (const std::exception&) {
  }
  return 0;
}
