// The print preview of the screen device: a modal, maximised window over the
// laid-out pages, from which the user prints, exports and closes.
#pragma once

#include <functional>
#include <string>

#include "engine/model/page.h"

namespace report {

struct PreviewHooks {
  // The window has been created and is about to show (the create handler).
  std::function<void()> created;
  // The window is closing (the close handler); called once.
  std::function<void()> closing;
  // Write the job's data to `path` (UTF-8); throw platform::Exception on
  // failure. Empty: the window offers no such export.
  std::function<void(const std::string&path)> exportJson, exportCsv;
};

// Shows the preview of `doc` and returns when the user has closed it.
// Needs the application object of the windowed program.
void ShowPreview(const engine::Document& doc, const PreviewHooks& hooks);

}  // namespace report
