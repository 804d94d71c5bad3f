// Reading a template: the file's text into the object tree, the tree into the
// typed report, with a note for everything skipped. Only a file that cannot be
// read at all is an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/model/object_tree.h"
#include "engine/model/report_model.h"

namespace engine {

struct Template {
  Report report;
  std::vector<Note> notes;
};

// Builds the typed report from the tree of a template; never throws for what
// it does not know, only notes it.
Template BuildReport(const Object& root);

// Reads a template file: the text form of the object format (a binary one,
// starting "TPF0", is refused with a message that says how to save it as
// text). Throws TemplateError naming the file.
// `displayName` names the file in errors (default: `path`).
Template LoadTemplateFile(const std::string& path, std::string_view displayName = {});
Template LoadTemplateText(std::string_view text, std::string_view fileName);

}  // namespace engine
