// The engine's display formats: numbers ('#,0.00', '0.00;-0.00', '#,##0 Kč')
// and dates ('dd.mm.yyyy', 'hh:nn'), and the text of a field value with or
// without one. Pure functions over the separators they are given.
#pragma once

#include <string>
#include <string_view>

#include "engine/layout/record_source.h"
#include "engine/model/report_model.h"

namespace engine {

// The separators a number is printed with. The Czech thousands separator is
// the non-breaking space, so that an amount never wraps inside itself.
struct NumberSeparators {
  char decimal = ',';
  std::string thousands = "\xC2\xA0";  // UTF-8 U+00A0

  // The regional separators; without a regional thousands separator NBSP
  // beside a decimal comma, else ",".
  static NumberSeparators FromRegional();
};

// Up to three sections "positive;negative;zero": '0' a digit always printed,
// '#' a digit printed when significant, the first '.' the decimal point, a
// ',' anywhere asks for grouped thousands, quoted text and any other
// character literal (in place between placeholders). A negative value
// printed by the first section gets a minus sign before it all. Rounds half
// away from zero at the last placeholder. A text mask (engine/layout/text_mask.h)
// formats the number's general text. Every format here is read up to
// kMaxDisplayFormatLength bytes.
std::string FormatNumber(double value, std::string_view format, const NumberSeparators& seps);

// d dd ddd dddd ddddd(short date) m mm mmm mmmm (minutes after h) yy yyyy
// h hh n nn s ss z zzz am/pm a/p, '/' the date separator, ':' the time
// separator, quoted text literal; letters in either case.
std::string FormatDateTimeValue(double dateTime, std::string_view format);

// A field value as printed: text as is, or through a text mask; numbers by the format, else the
// shortest form with 15 significant digits; dates by the format, else the
// regional short date (with the time when there is one for date-times);
// Booleans "True"/"False" or the "yes;no" sections of the format; null empty.
std::string FormatFieldValue(const FieldValue& value, FieldKind kind, std::string_view format,
                             const NumberSeparators& seps);

// Whether the value is a number (or a Boolean false) equal to zero.
bool IsZeroValue(const FieldValue& value);

}  // namespace engine
