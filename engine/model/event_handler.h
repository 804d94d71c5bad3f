// A handler a template carries in its code module, parsed, and the handlers
// a component has at its events (OnCalc of variables, OnGetText of texts,
// OnPrint of any component).
#pragma once

#include <memory>
#include <string>

#include "engine/model/script_tree.h"

namespace engine {

struct EventHandler {
  std::string name;  // ProgramName, as written
  int line = 0;      // where its code module starts in the template
  script::Procedure procedure;
};

struct ComponentHandlers {
  std::shared_ptr<const EventHandler> onCalc, onGetText, onPrint;
  bool Any() const { return onCalc || onGetText || onPrint; }
};

}  // namespace engine
