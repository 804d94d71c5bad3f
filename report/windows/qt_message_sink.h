// Message boxes of the reader and the run (the N-field conversion message
// among them) as dialogs of the windowed program.
#pragma once

#include "platform/messages.h"

namespace report {

// Information: a simple message box; Error: the standard error box. A given
// title takes the place of the application title.
class QtMessageSink : public platform::MessageSink {
 public:
  void Show(const std::string& text, const std::string& title, platform::MessageKind kind) override;
};

}  // namespace report
