// Text masks as display formats ("99\.999\-999;0;_", "\(999\)9999\-9999;0;_"):
// the characters of a value placed into a mask's slots between its literals,
// for postcodes, tax numbers and phone numbers kept as bare digits.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Whether a display format is a text mask rather than a number or date
// format: its first section holds a '\' escape or a '9' slot, which number
// and date formats never use, or it has the mask's shape "mask;0;_" or
// "mask;1" (the second section says whether literals are stored with the
// value) and a letter slot or a case switch.
bool IsTextMask(std::string_view format);

// The text placed into the mask: slots 0 9 # L l A a C c take the next
// character of the text (whole UTF-8 characters), '\' makes the next mask
// character literal, '>' and '<' upper- and lower-case what follows (ASCII),
// "<>" ends that, '_' is a blank, '/' the regional date separator, '!' is
// ignored, anything else literal. A literal that the text already holds at
// that point is taken from it, so stored-with-literals and bare values print
// alike. Slots beyond the text print the blank character (the third section,
// '_' when absent, a space when empty); text beyond the mask is appended so
// that nothing is lost. An empty text prints empty.
std::string FormatMaskText(std::string_view text, std::string_view format);

}  // namespace engine
