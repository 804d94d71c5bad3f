// A laid-out page painted into a picture at a resolution, for the devices
// that write pictures (PNG, JPEG, BMP, TIFF).
#pragma once

#include <QImage>
#include <cstddef>
#include <string>

#include "engine/model/page.h"

namespace engine {

// Throws ERangeError naming `path` when `dpi` is outside what the picture
// devices take (kMinPngDpi to kMaxPngDpi).
void CheckRasterDpi(int dpi, const std::string& path);

// Paints page `index` into `image` (RGB32, white ground, `dpi` recorded),
// reusing its memory when the size stays. Throws EWriteError naming `path`
// when the picture cannot be had.
void RasterisePage(const Document& doc, size_t index, int dpi, QImage& image,
                   const std::string& path);

// Most pages are black, white and the greys between (the anti-aliased
// edges): one byte a pixel holds them without loss. When every pixel of
// `page` (RGB32) is grey, `grey` becomes the page as Indexed8 with the grey
// ramp for its colours (index = level; its memory reused when the size
// stays) and the result is true; else false, and `grey` is of no use.
bool GreyPage(const QImage& page, QImage& grey);

}  // namespace engine
