// The handlers of a report's code module (TraCodeModule): read from its
// binary ProgramStream or, in older templates, its TraProgramInfo objects,
// parsed, and attached to the components of that report they name (by
// UserName, ignoring case; subreports have their own modules). What cannot
// run is noted with the reason: a handler that does not parse, an event
// the engine does not raise, a component the report does not have.
#pragma once

#include <vector>

#include "engine/model/object_tree.h"
#include "engine/model/report_model.h"

namespace engine {

void AttachCodeModule(const Object& module, Report& report, std::vector<Note>& notes);

}  // namespace engine
