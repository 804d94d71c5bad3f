// The design of the payroll system's main window report component R_X113,
// printed when no template is loaded.
#pragma once

#include "engine/model/report_model.h"

namespace report {

// Letter paper, the margins of the form resource, header, detail and footer
// bands of 13229 µm, empty.
engine::Report DefaultReportDesign();

}  // namespace report
