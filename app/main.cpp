// The game client: headless, it runs the world from a real clock until the application quits.
#include <cstdio>

#include "app/AppOptions.h"
#include "app/FrameClock.h"
#include "client/util/Logger.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"

int main(int argc, char** argv) {
  AppOptions options;
  if (auto error = AppOptions::Parse(argc, argv, options)) {
    std::fprintf(stderr, "client: %s\n%s", error->c_str(), AppOptions::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", AppOptions::Usage().c_str());
    return 0;
  }
  Logger::ConfigureFromEnvironment();
  if (!options.logLevel.empty() && !Logger::Configure(options.logLevel)) {
    std::fprintf(stderr, "client: unknown log level %s\n", options.logLevel.c_str());
    return 2;
  }
  if (!options.logFile.empty() && !Logger::AddFile(options.logFile))
    std::fprintf(stderr, "client: cannot write the log file %s\n", options.logFile.c_str());

  engine::Application::SetPlatformByName(options.platform);
  if (!options.dataPath.empty() || !options.packagePath.empty() || !options.resourcesPath.empty()) {
    engine::PathsConfig paths;
    paths.dataPath = options.dataPath;
    // On the desktop the data folder is also where preferences and caches live.
    paths.persistentDataPath = options.dataPath;
    paths.temporaryCachePath = options.dataPath.empty() ? "" : options.dataPath + "/tmp";
    paths.packagePath = options.packagePath;
    paths.resourcesPath = options.resourcesPath;
    if (!engine::Paths::Configure(paths)) {
      std::fprintf(stderr, "client: cannot use the data folder %s\n", options.dataPath.c_str());
      return 1;
    }
  }

  engine::World world;
  FrameClock clock(options.fps, options.frames, options.seconds < 0 && options.frames < 0 ? 3 : options.seconds);
  long long frames = clock.Run(world);
  Logger::Log("ran " + std::to_string(frames) + " frames");
  std::printf("client: ran %lld frames\n", frames);
  return world.exitCode();
}
