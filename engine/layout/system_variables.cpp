/*
 * Builds the printed text of a system variable from the page's context. The page number and count
 * apply DisplayFormat with regional separators when a format is given. Dates and times apply the
 * date-time formatter. The page set texts are put together from the regional captions and ignore
 * the format, and so does the document name.
 */
#include "engine/layout/system_variables.h"

#include <cmath>

#include "engine/layout/display_format.h"
#include "platform/regional.h"

namespace engine {

std::string SystemVariableText(SystemVarType type, std::string_view format,
                               const PageContext& page) {
  const double now = page.printDateTime;
  const std::string n = std::to_string(page.pageNo), m = std::to_string(page.pageCount);
  switch (type) {
    case SystemVarType::kPageNo:
      return format.empty() ? n : FormatNumber(page.pageNo, format, NumberSeparators::FromRegional());
    case SystemVarType::kPageCount:
      return format.empty() ? m : FormatNumber(page.pageCount, format, NumberSeparators::FromRegional());
    // The plain set is the short one: templates give it room for "1 of 3" only.
    case SystemVarType::kPageSet:
      return n + " " + platform::Regional().pageOfCaption + " " + m;
    case SystemVarType::kPageSetDesc:
      return platform::Regional().pageCaption + " " + n + " " + platform::Regional().pageOfCaption +
             " " + m;
    case SystemVarType::kDocumentName:
      return page.documentName;
    case SystemVarType::kDate:
      // Flooring the day count drops the time of day, so a print date-time of 45000.75 gives day
      // 45000.
      return format.empty() ? platform::DateToStr(std::floor(now))
                            : FormatDateTimeValue(std::floor(now), format);
    case SystemVarType::kTime:
      // Time is always formatted; when no format is set, the "tt" pattern is used.
      return FormatDateTimeValue(now, format.empty() ? std::string_view("tt") : format);
    case SystemVarType::kDateTime:
    // Both kinds show the same print date-time of the page context.
    case SystemVarType::kPrintDateTime:
      return format.empty() ? platform::DateTimeToStr(now) : FormatDateTimeValue(now, format);
  }
  return {};
}

}  // namespace engine
