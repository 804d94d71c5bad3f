// The page set-up the devices give a laid-out page: its own paper size, no
// margins (the layout has placed everything from the paper's corner).
#pragma once

#include <QPageLayout>
#include <QRectF>

#include "engine/model/page.h"

namespace engine {

QPageLayout PaperLayout(const Page& page);

// The whole paper in device units of a device with `dpi` dots per inch.
QRectF PaperRect(const Page& page, double dpi);

}  // namespace engine
