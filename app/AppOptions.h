#pragma once
// The client program's command line.
#include <optional>
#include <string>
#include <vector>

struct AppOptions {
  std::string dataFolder;       // --data: the app's data folder (storage on desktop platforms)
  std::string packagePath;    // --package: files shipped inside the app package
  std::string resourcesPath;  // --resources: the built-in resources folder
  std::string settingsPath;   // --settings: deployment settings file
  std::vector<std::string> settingOverrides;  // --set KEY=VALUE, repeatable
  std::string platform;            // --platform: android, ios or other (default: the settings')
  int fps = 30;                    // --fps: frames per second of the real clock
  long long frames = -1;           // --frames: stop after this many frames (-1: no limit)
  double seconds = -1;             // --seconds: stop after this much real time (-1: no limit)
  double virtualDt = 0;            // --virtual-dt S: every frame lasts S seconds of game time, however
                                   // long it really takes (tests skip pauses and time-outs quickly)
  std::string language;            // --lang CODE: the string table "string_CODE.txt" (default: the settings')
  std::string logLevel;            // --log: info, warning, error, exception or off
  std::string logFile;             // --log-file: also write the log here
  std::vector<std::string> ssoUrls;  // --sso URL[;URL...]
  // --answer N[,N...]: press button N of every prompt (a list: one per prompt in turn, the last
  // one for every later prompt); none: ask on the terminal.
  std::vector<int> answers;
  std::string until;                 // --until game|idle: stop once the game runs (and downloads ended)
  double linger = 0;                 // --linger S: seconds to go on after --until is met
  std::vector<std::string> untilPrinted;  // --until-printed TEXT (repeatable): also wait until a log
                                          // line holding each TEXT was written (tests)
  std::string firstScene = "Initial";  // --scene NAME: the first scene
  bool demoInput = false;              // --demo-input: tap, drag and click once the game runs
  bool window = false;                 // --window [WxH]: draw into a desktop window
  int screenWidth = 540;               // the window's or the screenshots' size (--window WxH, --screen WxH)
  int screenHeight = 960;
  std::string screenshotFile;          // --screenshot FILE: the last frame as PNG (drawn offscreen)
  std::string screenshotDir;           // --screenshots DIR: a PNG at each moment worth seeing
  std::string audioOut;                // --audio-out FILE.wav: the sound goes to this file
  bool help = false;
  bool apiDoc = false;  // print the script API and exit

  // Parses argv; on a bad option returns the error text.
  static std::optional<std::string> Parse(int argc, char** argv, AppOptions& out);
  static std::string Usage();
  // Where the data folder is kept without --data: "game-client" in the user's data directory
  // ($XDG_DATA_HOME, else ~/.local/share); empty when neither is known.
  static std::string DefaultDataFolder();
  static constexpr const char* kDataFolderName = "game-client";
  // The folders given exist (the data folder's parent at least); else the error text.
  std::optional<std::string> CheckFolders() const;
};
