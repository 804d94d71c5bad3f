// The plain text of a rich-text (RTF) document, for printing rich text as
// plain text: paragraphs, tabs and characters kept, formatting dropped.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// UTF-8. \'hh bytes are read in the document's \ansicpg code page when it is
// 1250 or 1252, else Windows-1250; \uN characters directly. Destinations such
// as the font and colour tables are skipped. Never throws.
std::string RtfToPlainText(std::string_view rtf);

}  // namespace engine
