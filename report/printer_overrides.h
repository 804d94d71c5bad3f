// The paper height and margins of a print job: arguments 6 to 10 of the
// command line, else the run parameters, else what the template holds. The
// values are single-precision numbers in the report's units.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/model/report_model.h"

namespace report {

struct RunParameters;

// Thousandths of a millimetre per report unit. Printer pixels are taken at
// 600 per inch, the resolution the templates are designed for.
double MicronsPerUnit(engine::Units units);

// Applies the overrides to `setup` in the order paper height, left, right,
// top, bottom. `args` are the positional arguments from 1 on; `trace` gets
// checkpoints 15 to 19 for the arguments that are present.
void ApplyPrinterOverrides(engine::PrinterSetup& setup, engine::Units units,
                           const std::vector<std::string>& args, const RunParameters& params,
                           const std::function<void(const std::string&)>& trace);

}  // namespace report
