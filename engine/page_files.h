// The files of a device that writes one file per page: "OUT.png" becomes
// "OUT-1.png", "OUT-2.png", …; a name without the extension gets it. They are
// written whole or not at all, as one output.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// `extension` without the dot; matched ASCII case-insensitively.
std::string PagePath(const std::string& path, std::string_view extension, size_t pageNo);

// Writes `count` files, each through an atomic file; `page(index, name)`
// gives the bytes of page `index` (valid until the next call). When one
// throws or cannot be written, the files already written are removed and the
// error goes on. Returns the names written.
std::vector<std::string> WritePageFiles(
    size_t count, const std::string& path, std::string_view extension,
    const std::function<std::string_view(size_t index, const std::string& name)>& page);

}  // namespace engine
