/*
 * Turns a template's bytes into a Template. LoadTemplateFile checks that the path is a regular
 * file, reads it whole in binary and passes the text to LoadTemplateText. LoadTemplateText refuses
 * the binary "TPF0" form and UTF-16 byte-order marks before any parsing. It then parses the text
 * into an object tree, requires a report class somewhere in that tree, and only then builds the
 * typed report. Every refusal throws TemplateError naming the display name.
 */
#include "engine/model/template_reader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ascii.h"

namespace engine {
namespace {

// Far beyond any report; a larger file is not a template.
constexpr std::streamoff kMaxTemplateSize = 256 * 1024 * 1024;

// Depth-first search, so a report nested at any depth under another object is accepted as well as
// one at the root.
bool HoldsReport(const Object& o) {
  if (platform::SameAscii(o.className, "TppReport") || platform::SameAscii(o.className, "TppChildReport")) return true;
  for (const Object& child : o.children)
    if (HoldsReport(child)) return true;
  return false;
}

}  // namespace

Template LoadTemplateText(std::string_view text, std::string_view fileName) {
  const std::string name(fileName);
  // Checked on the raw bytes before parsing, so these files get a message on how to resave them
  // instead of a parse error; substr on text shorter than 4 bytes just compares fewer bytes and
  // never throws.
  if (text.substr(0, 4) == "TPF0")
    throw TemplateError(name, 0, 0,
                        "the template is saved in the binary form (it starts with TPF0), which "
                        "is not read; open it in the report designer and save it again with the "
                        "template format set to ASCII text (Template.Format = ftASCII)");
  // Only a byte-order mark is recognised; UTF-16 text without one goes on to the parser.
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
    throw TemplateError(name, 0, 0,
                        "the template is saved as UTF-16 text, which is not read; save it as "
                        "ANSI or UTF-8 text");
  const Object root = ParseObjectText(text, fileName);
  // The position and class reported are the root's, since no report was found anywhere below it.
  if (!HoldsReport(root))
    throw TemplateError(name, root.line, root.column,
                        "the template holds no report: its object is a " + root.className +
                            ", not a TppReport");
  return BuildReport(root);
}

Template LoadTemplateFile(const std::string& path, std::string_view displayName) {
  // An empty displayName falls back to the path, so errors always name the file.
  const std::string name = displayName.empty() ? path : std::string(displayName);
  // A folder or a pipe is no template, and opening a pipe would wait forever.
  std::error_code ec;
  // The error_code overload does not throw: when the status cannot be taken (a missing file, say),
  // both checks are skipped and the open below reports the failure with the errno text.
  const auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::is_directory(status))
    throw TemplateError(name, 0, 0, "is a folder, not a template file");
  if (!ec && !std::filesystem::is_regular_file(status))
    throw TemplateError(name, 0, 0, "is not a regular file");
  // Binary mode keeps the byte count from tellg equal to the bytes read back.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TemplateError(name, 0, 0, std::string("cannot open: ") + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when the position cannot be taken.
  if (size < 0) throw TemplateError(name, 0, 0, "cannot read the file");
  // The cap is checked before the buffer is allocated, so a huge file never reaches the
  // allocation.
  if (size > kMaxTemplateSize) throw TemplateError(name, 0, 0, "too large for a template");
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<size_t>(size), '\0');
  // The read must fill the whole buffer; a short read is an error, not a truncated template.
  if (!in.read(text.data(), size)) throw TemplateError(name, 0, 0, "cannot read the file");
  // The display name, not the path, goes on, so parse errors name the file the same way.
  return LoadTemplateText(text, name);
}

}  // namespace engine
