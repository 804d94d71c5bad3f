// A compact ICC profile (version 2) of the sRGB colour space, for the output
// intent of PDF/A files: their colours are device RGB meant as sRGB.
#pragma once

#include <string>

namespace engine {

std::string SrgbIccProfile();

}  // namespace engine
