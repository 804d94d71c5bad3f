// Mail merge of rich text: the <dbtext>FIELD</dbtext> tags a rich text's RTF
// holds (with an optional displayformat='…' attribute) are replaced by the
// current record's values, written as RTF text in the tag's place, so that
// they take the formatting around them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct MergeTag {
  std::string field;          // as written between the tags, blanks trimmed
  std::string displayFormat;  // the displayformat attribute; empty when none
};

// `rtf` with each complete tag replaced by the UTF-8 text `value` gives for
// it. Tag names are ASCII case-insensitive; a tag without its end, or with
// control words inside it, stays as written.
std::string MergeRtfFields(std::string_view rtf, const std::function<std::string(const MergeTag&)>& value);

// Appends UTF-8 `text` as RTF text: \ { } escaped, line breaks and tabs as
// control words, characters beyond ASCII as \u (in a group of their own,
// which sets the one fallback character it writes).
void AppendRtfText(std::string& out, std::string_view text);

}  // namespace engine
