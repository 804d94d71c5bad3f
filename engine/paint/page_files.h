// The files of a device that writes one file per page: "OUT.png" becomes
// "OUT-1.png", "OUT-2.png", …; a name without the extension gets it. They are
// written whole or not at all, as one output, replacing the older set whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AtomicFile;
}

namespace engine {

// `extension` without the dot; matched ASCII case-insensitively.
std::string PagePath(const std::string& path, std::string_view extension, size_t pageNo);

// A set of page files written as the pages come: each waits complete beside
// its name, and all take their names together in Commit, one run at a time
// in a folder. Dropped before Commit (a page that failed, a job stopped), it
// removes the pages it wrote and leaves any older set as it was. A device or
// FIFO (as `path` or as a page's name) is refused: EFCreateError.
class PageFileSet {
 public:
  // For `count` pages; their names are checked here, before any is made.
  PageFileSet(std::string path, std::string_view extension, size_t count);
  ~PageFileSet();
  PageFileSet(const PageFileSet&) = delete;
  PageFileSet& operator=(const PageFileSet&) = delete;

  // The name of page `index` (from 0).
  std::string Name(size_t index) const { return PagePath(path_, extension_, index + 1); }
  // Writes the next page.
  void Add(std::string_view bytes);
  // Gives every page its name; pages of an earlier, longer set after the
  // last are removed. Returns the names written.
  std::vector<std::string> Commit();

 private:
  std::string path_, extension_;
  size_t count_;
  std::vector<std::unique_ptr<platform::AtomicFile>> pages_;
};

}  // namespace engine
