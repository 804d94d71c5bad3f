// A band taller than a page, cut into parts that print on successive pages:
// the ranges its lines of text must not be cut in, and the items of one part.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/layout/band_renderer.h"

namespace engine {

// The [top, bottom) of every line of text in `band` (and of every picture no
// taller than `tallest`), sorted and merged. `fonts` are the metrics of the
// document's fonts, by index.
std::vector<std::pair<int32_t, int32_t>> KeepRanges(const PreparedBand& band,
                                                    const std::vector<FontMetrics>& fonts,
                                                    int32_t tallest);

// The parts of `band` between successive `cuts` (0, ..., its height), with
// the items that print in each: text by its baseline, what spans a cut
// clipped to each part it reaches. Coordinates stay the band's; the last
// part takes whatever runs over the band's bottom too. One pass over the
// items, however many parts.
std::vector<PreparedBand> SliceBand(const PreparedBand& band, const std::vector<int32_t>& cuts);

}  // namespace engine
