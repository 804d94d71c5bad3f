// Colours as the templates write them: a name (clBlack, clBtnFace, ...) or a
// number, $00BBGGRR for a plain colour and $FF0000nn for the system colour nn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/model/report_model.h"

namespace engine {

// nullopt for a name that is no colour (and for clNone and clDefault, which
// stand for "no colour of its own").
std::optional<Color> ColorFromName(std::string_view name);

// System colours take the usual values of a current desktop; palette
// references keep their RGB part.
Color ColorFromNumber(int64_t value);

}  // namespace engine
