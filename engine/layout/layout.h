// The layout: a report model and its records become pages of positioned
// items. Title on page 1 below the page header, page header and footer on
// every page, column header and footer, group headers and footers at the
// breaks of their fields, one detail band per record, the summary at the
// end; stretching text, page breaks, calculations and system variables
// (page counts filled in once every page is known).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/layout/display_format.h"
#include "engine/model/page.h"
#include "engine/layout/record_sets.h"
#include "engine/layout/record_source.h"
#include "engine/model/report_model.h"

namespace engine {

struct LayoutOptions {
  double printDateTime = 0;  // days since 30 December 1899, for the date and time variables
  std::vector<Note>* notes = nullptr;  // what was not printed as designed, once per component
  NumberSeparators separators = NumberSeparators::FromRegional();
  // Set: every page goes there as it is made, and the document returned
  // holds none.
  PageSink* pages = nullptr;
  // The prepared bands a job keeps in memory before the rest go to a
  // scratch file in the temporary folder (engine/layout/band_store.h).
  size_t bandMemory = size_t{32} << 20;
};

// Each report and subreport prints the records of its data pipeline (a
// subreport those of the master's current record when its set is linked),
// the bands of one without a pipeline print once. Every source is read
// from its first record to its end; its cursor is left past the end. Throws
// std::invalid_argument for sets that do not fit together (see RecordSets).
Document LayOutReport(const Report& report, const std::vector<PipelineData>& data,
                      TextMeasurer& measurer, const LayoutOptions& options);

// One record set that every pipeline reads. `source` may be null: no
// records (title, headers, footers and summary, no detail).
Document LayOutReport(const Report& report, RecordSource* source, TextMeasurer& measurer,
                      const LayoutOptions& options);

}  // namespace engine
