/*
 * Keeps the screen's size, density and sleep timeout as process-wide atomics, read and written
 * without a lock.
 */
#include "engine/render/Screen.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
std::atomic<int> screenWidth{1080};
std::atomic<int> screenHeight{1920};
std::atomic<float> screenDpi{320.0f};
std::atomic<int> sleepSeconds{30};
}  // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }
// Sizes below 1 are raised to 1, so SetResolution(0, 720) stores 1 x 720.
void Screen::SetResolution(int width, int height) {
  screenWidth = std::max(1, width);
  screenHeight = std::max(1, height);
}
float Screen::dpi() { return screenDpi; }
void Screen::SetDpi(float dpi) { screenDpi = dpi; }
int Screen::sleepTimeout() { return sleepSeconds; }
void Screen::SetSleepTimeout(int seconds) { sleepSeconds = seconds; }

}  // namespace engine
