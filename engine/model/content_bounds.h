// Where a laid-out page has ink: the rectangle around its texts (as
// measured), lines, shapes and pictures, clipped where they are clipped.
// The print dialog compares it with a printer's printable area.
#pragma once

#include <optional>

#include "engine/model/page.h"

namespace engine {

// µm from the paper's corner; nullopt for a page with nothing on it.
// Rotated texts count by the square their turning sweeps.
std::optional<Rect> ContentBounds(const Document& doc, const Page& page, TextMeasurer& measurer);

}  // namespace engine
