// The layout: a report model and its records become pages of positioned
// items. Title on page 1 below the page header, page header and footer on
// every page, column header and footer, group headers and footers at the
// breaks of their fields, one detail band per record, the summary at the
// end; stretching text, page breaks, calculations and system variables
// (page counts filled in once every page is known).
#pragma once

#include <string>
#include <vector>

#include "engine/display_format.h"
#include "engine/page.h"
#include "engine/record_source.h"
#include "engine/report_model.h"

namespace engine {

struct LayoutOptions {
  double printDateTime = 0;  // days since 30 December 1899, for the date and time variables
  std::vector<Note>* notes = nullptr;  // what was not printed as designed, once per component
  NumberSeparators separators = NumberSeparators::FromRegional();
};

// `source` may be null: the report is laid out with no records (title,
// headers, footers and summary, no detail). The source is read from its
// first record to its end; its cursor is left past the end.
Document LayOutReport(const Report& report, RecordSource* source, TextMeasurer& measurer,
                      const LayoutOptions& options);

}  // namespace engine
