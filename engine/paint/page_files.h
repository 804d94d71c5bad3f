// The files of a device that writes one file per page: "OUT.png" becomes
// "OUT-1.png", "OUT-2.png", …; a name without the extension gets it. They are
// written whole or not at all, as one output, replacing the older set whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// `extension` without the dot; matched ASCII case-insensitively.
std::string PagePath(const std::string& path, std::string_view extension, size_t pageNo);

// Writes `count` files as one set: `page(index, name)` gives the bytes of
// page `index` (valid until the next call); each waits complete beside its
// name, and all take their names at the end, one run at a time in a folder.
// When one throws or cannot be written, none replaces an older page and the
// error goes on. Pages of an earlier, longer set after the last are removed.
// A device or FIFO (as `path` or as a page's name) is refused: EFCreateError.
// Returns the names written.
std::vector<std::string> WritePageFiles(
    size_t count, const std::string& path, std::string_view extension,
    const std::function<std::string_view(size_t index, const std::string& name)>& page);

}  // namespace engine
