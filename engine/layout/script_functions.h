// The functions handlers may call: conversions between texts, numbers and
// dates (IntToStr, FloatToStr, FormatFloat, StrToInt, DateToStr,
// FormatDateTime, ...), text functions (Copy, Pos, Length, Trim, UpperCase,
// ...; positions count characters), numbers (Round, Trunc, Abs, ...) and the
// job's clock (Now, Date, Time: the print date-time of the job, so that a
// run prints the same every time). None reaches files, processes or the
// network.
#pragma once

#include <string_view>
#include <vector>

#include "engine/layout/display_format.h"
#include "engine/layout/script_value.h"

namespace engine::script {

struct CallContext {
  TextRules rules;
  NumberSeparators separators;
  double now = 0;  // days since 30 December 1899
};

struct Function {
  const char* name;
  int minArgs, maxArgs;
  Value (*call)(std::vector<Value>& args, const CallContext& ctx, int line);
};

// The function of that name in lower case, or nullptr.
const Function* FindFunction(std::string_view lowerName);

}  // namespace engine::script
