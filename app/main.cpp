// The game client. Headless: runs the world from a real clock until the application quits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/World.h"

int main(int argc, char** argv) {
  double seconds = 3;
  int fps = 30;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seconds") seconds = std::atof(argv[++i]);
    else if (a == "--fps") fps = std::atoi(argv[++i]);
  }
  engine::World world;
  using clock = std::chrono::steady_clock;
  auto start = clock::now(), last = start;
  const auto frame = std::chrono::duration<double>(1.0 / fps);
  while (!world.quitRequested()) {
    auto now = clock::now();
    world.Step(std::chrono::duration<double>(now - last).count());
    last = now;
    if (std::chrono::duration<double>(now - start).count() >= seconds) break;
    std::this_thread::sleep_until(now + std::chrono::duration_cast<clock::duration>(frame));
  }
  std::printf("ran %llu frames\n", world.time().frameCount);
  return world.exitCode();
}
