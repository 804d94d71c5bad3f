/*
 * Names and writes per-page output files. PagePath drops a matching extension and appends "-N"
 * plus the extension. WritePageFiles writes each page through an atomic write and, when any page
 * fails, deletes those already written before rethrowing.
 */
#include "engine/page_files.h"

#include <cstdio>

#include "platform/atomic_file.h"

namespace engine {

std::string PagePath(const std::string& path, std::string_view extension, size_t pageNo) {
  const std::string ext = "." + std::string(extension);
  // Only the path's characters are lowered, and a path no longer than the extension is never
  // stripped: "OUT.PNG" with "png" gives "OUT-1.png".
  bool ends = path.size() > ext.size();
  for (size_t i = 0; ends && i < ext.size(); ++i) {
    const char c = path[path.size() - ext.size() + i];
    ends = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == ext[i];
  }
  return (ends ? path.substr(0, path.size() - ext.size()) : path) + "-" + std::to_string(pageNo) +
         ext;
}

std::vector<std::string> WritePageFiles(
    size_t count, const std::string& path, std::string_view extension,
    const std::function<std::string_view(size_t index, const std::string& name)>& page) {
  std::vector<std::string> written;
  try {
    for (size_t i = 0; i < count; ++i) {
      std::string name = PagePath(path, extension, i + 1);
      platform::WriteFileAtomically(name, page(i, name));
      written.push_back(std::move(name));
    }
  } catch (...) {
    // Only files of this call are removed; the exception then goes on unchanged.
    for (const std::string& name : written) std::remove(name.c_str());
    throw;
  }
  return written;
}

}  // namespace engine
