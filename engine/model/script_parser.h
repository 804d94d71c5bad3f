// Parses the source of one event handler, "procedure Name(var Value:
// Variant); var ...; begin ... end;", into its tree. Throws ScriptError with
// the line of what is wrong.
#pragma once

#include <string_view>

#include "engine/model/script_lexer.h"
#include "engine/model/script_tree.h"

namespace engine::script {

Procedure ParseProcedure(std::string_view source);

}  // namespace engine::script
