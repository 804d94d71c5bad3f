// All of `bytes` to a file descriptor at its offset: short writes are carried
// on, interrupted ones tried again. False with errno telling why (EIO when
// the file takes nothing more).
#pragma once

#include <string_view>

namespace platform {

bool WriteFully(int fd, std::string_view bytes);

}  // namespace platform
