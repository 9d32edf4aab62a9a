/*
 * Stamps the real time and zeroes the frame count on start.
 */
#include "client/util/FPS.h"

#include "engine/core/Time.h"

void FPS::Start() {
  startTime_ = engine::Time::realtimeSinceStartup();
  frameCount_ = 0;
}
