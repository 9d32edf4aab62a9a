// The game client: headless, it runs the boot from the first scene on a real clock until the
// application quits (or a limit given on the command line is met).
#include <cstdio>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/AudioOutput.h"
#include "app/DataFolderLock.h"
#include "app/DemoInput.h"
#include "app/FrameClock.h"
#include "app/GameProgress.h"
#include "app/ScreenOutput.h"
#include "app/TerminalScreen.h"
#include "client/boot/ClientWiring.h"
#include "client/boot/Settings.h"
#include "client/script/LuaManager.h"
#include "client/text/LocalizationManager.h"
#include "client/util/Logger.h"
#include "engine/log/EngineLog.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/web/ThreadPool.h"

namespace {

// How a run ends other than by the game quitting (0, or the code the game quits with).
constexpr int kExitCannotStart = 1;  // a folder, the first scene or the drawing could not be used
constexpr int kExitBadOptions = 2;   // a bad option, setting or folder on the command line
constexpr int kExitLimit = 3;        // --frames or --seconds ended the run before --until was met
constexpr int kExitFolderInUse = 4;  // another client holds the data folder
constexpr int kExitPlayerLeft = 5;   // the player chose to leave the game at a prompt
constexpr int kExitUnanswered = 6;   // a prompt waited with no --answer and standard input at its end

std::vector<std::string> settingOverrides(const AppOptions& options) {
  std::vector<std::string> overrides = options.settingOverrides;
  if (!options.ssoUrls.empty()) {
    std::string list;
    for (const auto& url : options.ssoUrls) list += (list.empty() ? "" : ";") + url;
    overrides.push_back("sso.servers=" + list);
  }
  if (!options.platform.empty()) overrides.push_back("platform=" + options.platform);
  return overrides;
}

// --lang was checked with the options; a setting naming no table keeps the default, and says so.
void applyLanguage(const AppOptions& options, const Settings& settings) {
  if (!options.language.empty()) {
    LocalizationManager::SetLanguage(options.language);
    return;
  }
  const std::string code = settings.GetString("language");
  if (!LocalizationManager::SetLanguage(code))
    std::fprintf(stderr, "client: warning: the setting language=%s names no string table (one of %s); the texts stay in %s\n",
                 code.c_str(), LocalizationManager::KnownLanguages().c_str(), LocalizationManager::Language().c_str());
}

bool configureFolders(const AppOptions& options) {
  if (options.dataFolder.empty() && options.packagePath.empty() && options.resourcesPath.empty()) return true;
  engine::PathsConfig paths;
  paths.installFolder = options.dataFolder;
  // On the desktop the data folder is also where preferences and caches live.
  paths.dataFolder = options.dataFolder;
  paths.temporaryFolder = options.dataFolder.empty() ? "" : options.dataFolder + "/tmp";
  paths.packagePath = options.packagePath;
  paths.resourcesPath = options.resourcesPath;
  return engine::Paths::Configure(paths);
}

}  // namespace

int main(int argc, char** argv) {
  AppOptions options;
  if (auto error = AppOptions::Parse(argc, argv, options)) {
    std::fprintf(stderr, "client: %s; see 'client --help'\n", error->c_str());
    return kExitBadOptions;
  }
  ClientWiring::RegisterSettings();
  if (options.help) {
    std::printf("%s\nsettings (--settings FILE, --set KEY=VALUE):\n%s", AppOptions::Usage().c_str(),
                Settings::Describe().c_str());
    return 0;
  }
  if (options.apiDoc) {
    ClientWiring::ConnectSubsystems();  // adds the boot's and the network's registrations
    std::fputs(LuaManager::ApiMarkdown().c_str(), stdout);
    return 0;
  }
  Logger::ConfigureFromEnvironment();
  if (!options.logLevel.empty() && !Logger::Configure(options.logLevel)) {
    std::fprintf(stderr, "client: unknown log level %s; see 'client --help'\n", options.logLevel.c_str());
    return kExitBadOptions;
  }
  // The engine's own lines join the client's log: they show only when logging is asked for.
  engine::EngineLog::SetEchoToStderr(false);
  engine::EngineLog::AddHandler([](const std::string& text, const std::string&, engine::LogType type) {
    const LogLevel level = type == engine::LogType::Log       ? LogLevel::Info
                           : type == engine::LogType::Warning ? LogLevel::Warning
                           : type == engine::LogType::Error   ? LogLevel::Error
                                                              : LogLevel::Exception;
    Logger::Write(level, LogColour::None, "[engine] " + text);
  });

  if (auto error = options.CheckFolders()) {
    std::fprintf(stderr, "client: %s\n", error->c_str());
    return kExitBadOptions;
  }
  if (!options.logFile.empty() && !Logger::AddFile(options.logFile)) {
    std::fprintf(stderr, "client: --log-file: cannot write %s\n", options.logFile.c_str());
    return kExitBadOptions;
  }

  std::string error;
  auto settings = Settings::Load(options.settingsPath, settingOverrides(options), &error);
  if (!settings) {
    std::fprintf(stderr, "client: %s\n", error.c_str());
    return kExitBadOptions;
  }
  settings->Apply();
  applyLanguage(options, *settings);
  if (auto unusable = ClientWiring::ApplySettings(*settings)) {
    std::fprintf(stderr, "client: %s\n", unusable->c_str());
    return kExitBadOptions;
  }
  engine::Application::SetPlatformByName(settings->GetString("platform"));
  // Without --data the install lives on in the user's data directory, as an installed app's does.
  const bool defaultDataFolder = options.dataFolder.empty();
  if (defaultDataFolder) options.dataFolder = AppOptions::DefaultDataFolder();
  if (!configureFolders(options)) {
    std::fprintf(stderr, "client: cannot use the data folder %s\n", options.dataFolder.c_str());
    return kExitCannotStart;
  }
  if (defaultDataFolder && !options.dataFolder.empty())
    std::printf("data folder: %s (--data DIR to use another)\n", options.dataFolder.c_str());
  DataFolderLock folderLock;
  if (auto busy = folderLock.Acquire(engine::Paths::dataFolder())) {
    std::fprintf(stderr, "client: %s\n", busy->c_str());
    return kExitFolderInUse;
  }

  if (auto audioError = AudioOutput::Open(options, *settings)) {
    std::fprintf(stderr, "client: %s\n", audioError->c_str());
    return 1;
  }
  ClientWiring::RegisterComponentTypes();
  ClientWiring::ConnectSubsystems();
  // Made before the world, so it runs after the world is gone (its objects' last script calls
  // done): closing the script state frees what scripts still hold in their tables (a path line),
  // where the leak checker sees it, instead of leaving it to the end of the process.
  struct CloseScriptsLast {
    ~CloseScriptsLast() { LuaManager::Instance().CloseLuaState(); }
  } closeScriptsLast;
  engine::World world;
  ClientWiring::AttachTo(world);
  if (!engine::SceneManager::LoadScene(options.firstScene, &world)) {
    std::fprintf(stderr, "client: cannot load the first scene %s from the resources folder %s\n",
                 options.firstScene.c_str(), engine::Paths::resourcesPath().c_str());
    return kExitCannotStart;
  }

  std::string outputError;
  auto output = ScreenOutput::Open({options.window, options.screenWidth, options.screenHeight, options.screenshotFile,
                                    options.screenshotDir},
                                   &outputError);
  if (!output) {
    std::fprintf(stderr, "client: cannot draw: %s\n", outputError.c_str());
    return kExitCannotStart;
  }
  TerminalScreen screen(options.answers, stdout, options.window);
  std::unique_ptr<DemoInput> demoInput;
  if (options.demoInput) demoInput = std::make_unique<DemoInput>(world, stdout);
  GameProgress progress(options.until, options.linger, options.untilPrinted);
  FrameClock clock(options.fps, options.frames, options.seconds);
  if (options.virtualDt > 0) clock.SetVirtualFrameTime(options.virtualDt);
  long long frames = clock.Run(world, [&] {
    AudioOutput::TakeOpened();
    output->BeforeFrame(world);
    screen.Frame(world);
    if (demoInput) demoInput->Frame(world);
    if (progress.Done(world)) world.Quit(0);
    if (screen.unanswerable() && !world.quitRequested()) world.Quit(kExitUnanswered);
  }, [&] { return progress.Done(world); });
  const bool saved = output->Finish(world);
  Logger::Log("ran " + std::to_string(frames) + " frames");
  AudioOutput::Close();
  int code = world.exitCode();
  if (!saved) {
    std::fprintf(stderr, "client: cannot write the screenshot %s\n", options.screenshotFile.c_str());
    if (code == 0) code = kExitCannotStart;
  }
  if (screen.unanswerable() && code == kExitUnanswered)
    std::fprintf(stderr, "client: a prompt waits for an answer, but standard input has ended; give --answer N\n");
  if (screen.playerLeft() && code == 0) {
    std::fprintf(stderr, "client: the player left the game at a prompt\n");
    code = kExitPlayerLeft;
  }
  if (!options.until.empty() && !progress.Done(world) && !world.quitRequested()) {
    std::fprintf(stderr, "client: stopped before the game was %s\n", options.until == "game" ? "started" : "idle");
    code = kExitLimit;
  }
  // Blocking requests on pool threads end before the objects they report to go away.
  engine::ThreadPool::Shutdown();
  // What the scripts dropped (byte buffers of sent and received messages) is freed, not left to
  // the end of the process, where the leak checker cannot see into the script heap.
  LuaManager::Instance().LuaGC();
  return code;
}
