#include "report/printer_overrides.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/regional.h"
#include "report/run.h"

namespace report {

double MicronsPerUnit(engine::Units units) {
  switch (units) {
    case engine::Units::kMillimeters:
      return 1000.0;
    case engine::Units::kScreenPixels:
      return 25400.0 / 96.0;
    case engine::Units::kPrinterPixels:
      return 25400.0 / 600.0;
    case engine::Units::kMMThousandths:
      return 1.0;
    case engine::Units::kInches:
      break;
  }
  return 25400.0;
}

namespace {

// The property is a single-precision number in report units; the setup keeps µm.
// A value no paper can have (a negative margin, a sheet of no height, or one
// beyond any sheet) would print nothing readable; such an override is ignored
// like a text that does not convert. Parameter tables that leave the paper
// height at 0 are common.
void Set(int32_t& target, float value, engine::Units units, bool isPaperHeight) {
  const double microns = std::round(static_cast<double>(value) * MicronsPerUnit(units));
  if (!(microns >= 0) || microns > 10'000'000) return;
  if (isPaperHeight && microns < 1000) return;
  target = static_cast<int32_t>(microns);
}

}  // namespace

void ApplyPrinterOverrides(engine::PrinterSetup& setup, engine::Units units,
                           const std::vector<std::string>& args, const RunParameters& params,
                           const std::function<void(const std::string&)>& trace) {
  struct Override {
    int position;
    int checkpoint;
    int32_t* property;
    float parameter;
  };
  const Override overrides[] = {
      {6, 15, &setup.paperHeight, params.paperHeight},
      {7, 16, &setup.marginLeft, params.marginLeft},
      {8, 17, &setup.marginRight, params.marginRight},
      {9, 18, &setup.marginTop, params.marginTop},
      {10, 19, &setup.marginBottom, params.marginBottom},
  };
  const int count = static_cast<int>(args.size());
  for (const Override& o : overrides) {
    if (count >= o.position) {
      trace("TFTiskform.FormShow: " + std::to_string(o.checkpoint) +
            " - if ParamCount>=" + std::to_string(o.position));
      const std::string& arg = args[static_cast<size_t>(o.position - 1)];
      if (arg == "-1") continue;
      if (auto v = platform::TryStrToFloat(arg, platform::Regional().decimalSeparator))
        Set(*o.property, static_cast<float>(*v / 100.0), units, o.position == 6);
    } else if (o.parameter > -1) {
      Set(*o.property, o.parameter, units, o.position == 6);
    }
  }
}

}  // namespace report
