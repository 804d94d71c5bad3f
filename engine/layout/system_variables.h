// The texts of system variables: page number, page count, the page set
// "n z m" and its description "Strana n z m" (in the regional captions),
// date, time, print date-time and document name.
#pragma once

#include <string>
#include <string_view>

#include "engine/model/report_model.h"

namespace engine {

struct PageContext {
  int pageNo = 1;     // as printed (ResetPageNo restarts it)
  int pageCount = 1;  // pages of the numbering run the page belongs to
  double printDateTime = 0;  // days since 30 December 1899
  std::string documentName;
};

// The text of a system variable; DisplayFormat applies to dates, times and
// the page number and count.
std::string SystemVariableText(SystemVarType type, std::string_view displayFormat,
                               const PageContext& page);

}  // namespace engine
