// Fonts and painting need a Qt GUI application; batch programs make one on
// demand, on the offscreen platform when there is no display.
#pragma once

namespace engine {

void EnsureGuiApplication();

}  // namespace engine
