/*
 * Turns the command line into an AppOptions and checks the folders it names. Parse walks argv
 * once, checks many of the values as they come, and stops at the first error; the helpers in the
 * unnamed namespace read numbers, sizes and URL lists for it. CheckFolders looks at the disk and
 * reads the fields, so it belongs after a successful Parse. Both return an error text, or nullopt
 * when all is well. The folder used without --data comes from a separate call, as Parse leaves
 * dataFolder empty.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "client/text/LocalizationManager.h"

namespace {

// Succeeds only when the whole text is a number: "30" passes, "30fps" does not. On failure `out`
// may already hold the part that was read, so callers must drop it when this returns false.
template <class T>
bool parseNumber(const std::string& text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    // std::stod throws on text with no number and on one out of range; both become a plain false
    // here.
    try {
      size_t used = 0;
      out = static_cast<T>(std::stod(text, &used));
      return used == text.size();
    } catch (...) {
      return false;
    }
  } else {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars throws nothing: an empty text or an overflow shows in `ec`, and trailing
    // characters show as an `end` short of the text's end.
    return ec == std::errc() && end == text.data() + text.size();
  }
}

// Splits at the first 'x', so "540x960" gives 540 and 960. The results are written only once both
// numbers and their range have passed, so a failed try leaves the caller's size as it was;
// --window relies on this when it tests whether the next word is a size.
bool parseSize(const std::string& text, int& width, int& height) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

// Empty parts are dropped, so "a;;b;" gives a and b, and ";" gives an empty list, which Parse
// reports.
std::vector<std::string> splitUrls(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, ';'))
    if (!part.empty()) out.push_back(part);
  return out;
}

// An http or https URL with a host: what the sign-on request can be sent to.
bool isWebUrl(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::string prefix = scheme;
    if (url.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = url.substr(prefix.size());
    // With no path, query or fragment this is npos, and substr then takes all the rest as the host
    // part, port included.
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string host = rest.substr(0, hostEnd);
    return !host.empty() && host[0] != ':' &&
           std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
  }
  return false;
}

}  // namespace

std::optional<std::string> AppOptions::CheckFolders() const {
  namespace fs = std::filesystem;
  // With an error code the filesystem calls do not throw; a path that cannot be examined simply
  // counts as no folder.
  std::error_code ec;
  for (auto [option, folder] : {std::pair{"--package", &packagePath}, std::pair{"--resources", &resourcesPath}})
    if (!folder->empty() && !fs::is_directory(*folder, ec)) return std::string(option) + ": no folder " + *folder;
  if (!dataFolder.empty() && !fs::is_directory(dataFolder, ec)) {
    // Only the last level is made, so a mistyped path is not silently created.
    const fs::path parent = fs::absolute(dataFolder, ec).parent_path();
    if (!fs::is_directory(parent, ec))
      return "--data: " + dataFolder + " cannot be made: its parent folder " + parent.string() + " does not exist";
  }
  // Found out before the run, not after it when the file cannot be written; the log library
  // would make any missing folders of a log file's path, which a mistyped path must not do.
  for (auto [option, file] : {std::pair{"--screenshot", &screenshotFile}, std::pair{"--log-file", &logFile}}) {
    if (file->empty()) continue;
    // Made absolute first, because a bare name such as "shot.png" has an empty parent path; this
    // way its parent is the current folder.
    const fs::path parent = fs::absolute(*file, ec).parent_path();
    if (!fs::is_directory(parent, ec)) return std::string(option) + ": no folder " + parent.string() + " to write " + *file + " in";
  }
  return std::nullopt;
}

std::string AppOptions::DefaultDataFolder() {
  // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / kDataFolderName).string();
  const char* home = std::getenv("HOME");
  // With HOME=/home/u this gives /home/u/.local/share/game-client. An unset, empty or relative
  // HOME falls through to the empty result.
  if (home && home[0] == '/') return (std::filesystem::path(home) / ".local" / "share" / kDataFolderName).string();
  return {};
}

// The defaults named in this text are written out by hand, while the real ones are the field
// initialisers in AppOptions.h (30 frames per second, 540x960, "Initial"); change both together.
std::string AppOptions::Usage() {
  return "usage: client [options]\n"
         "  --data DIR          the app's data folder (default: $XDG_DATA_HOME/game-client,\n"
         "                      else ~/.local/share/game-client)\n"
         "  --package DIR       files shipped inside the app package\n"
         "  --resources DIR     the built-in resources folder\n"
         "  --settings FILE     deployment settings (JSON)\n"
         "  --set KEY=VALUE     override one setting (repeatable)\n"
         "  --platform NAME     android, ios or other (default: the settings' platform)\n"
         "  --sso URL[;URL...]  sign-on servers\n"
         "  --answer N[,N...]   press button N of every prompt instead of asking (a list: in turn)\n"
         "  --until game|idle   stop once the game has run its first frame (idle: and every\n"
         "                      download ended)\n"
         "  --linger S          go on for S seconds after --until is met\n"
         "  --until-printed T   also wait for a log or script line holding T (repeatable)\n"
         "  --scene NAME        the first scene (default Initial)\n"
         "  --demo-input        once the game runs: a tap, a drag and a click on its PlayButton\n"
         "  --window [WxH]      draw in a desktop window (default 540x960)\n"
         "  --screen WxH        the size drawn at, with --window or the screenshot options\n"
         "  --screenshot FILE   draw offscreen (no display needed) and write the last frame as PNG\n"
         "  --screenshots DIR   draw offscreen and write a PNG at each moment worth seeing: each\n"
         "                      scene, each phase of the progress screen, each prompt, the game\n"
         "                      started and the end\n"
         "  --fps N             frames per second (default 30)\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds\n"
         "  --virtual-dt S      each frame counts S seconds of game time, run without waiting;\n"
         "                      a frame waits for transfers and decodes in flight (tests); silent\n"
         "  --audio-out FILE    write what the game sounds like to a WAV file instead of the device\n"
         "  --lang CODE         the framework's texts from string_CODE.txt: zh_CN (default), en, ...\n"
         "  --log LEVEL         info, warning, error, exception or off (also CLIENT_LOG)\n"
         "  --log-file FILE     also write the log to FILE (each line as it is written)\n"
         "  --api-doc           print the script API (every bound class and member) as Markdown\n";
}

// Fields set before a bad option keep their new values, so `out` is complete only when nullopt
// comes back. An option given twice takes its last value, except --set and --until-printed, which
// collect.
std::optional<std::string> AppOptions::Parse(int argc, char** argv, AppOptions& out) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after the flag, so a bad option later in the line is still reported.
      out.help = true;
      continue;
    }
    if (a == "--api-doc") {
      out.apiDoc = true;
      continue;
    }
    if (a == "--demo-input") {
      out.demoInput = true;
      continue;
    }
    if (a == "--window") {
      out.window = true;
      // The size is optional: taken only when the next word is one.
      if (i + 1 < argc && parseSize(argv[i + 1], out.screenWidth, out.screenHeight)) ++i;
      continue;
    }
    // From here on each option takes a value, so the options without one must be handled above. An
    // unknown last word also ends here, hence the wording of the message.
    if (i + 1 >= argc) return "option " + a + " needs a value (or is unknown)";
    // The next word is taken whatever it looks like, even when it begins with "--".
    std::string v = argv[++i];
    if (a == "--data") out.dataFolder = v;
    else if (a == "--screen") {
      if (!parseSize(v, out.screenWidth, out.screenHeight)) return "--screen needs WIDTHxHEIGHT, each 16 to 8192";
    } else if (a == "--screenshot") out.screenshotFile = v;
    else if (a == "--screenshots") out.screenshotDir = v;
    else if (a == "--package") out.packagePath = v;
    else if (a == "--resources") out.resourcesPath = v;
    else if (a == "--settings") out.settingsPath = v;
    else if (a == "--set") {
      // Only the presence of '=' is checked here; the text is stored whole and in the order given.
      if (v.find('=') == std::string::npos) return "--set needs KEY=VALUE, got " + v;
      out.settingOverrides.push_back(v);
    } else if (a == "--platform") {
      if (v != "android" && v != "ios" && v != "other") return "--platform must be android, ios or other";
      out.platform = v;
    } else if (a == "--sso") {
      out.ssoUrls = splitUrls(v);
      if (out.ssoUrls.empty()) return "--sso needs at least one URL";
      for (const auto& url : out.ssoUrls)
        if (!isWebUrl(url)) return "--sso: " + url + " is not an http:// or https:// URL with a host";
    } else if (a == "--answer") {
      // A second --answer replaces the first list instead of adding to it. "2,1" gives 2 and then
      // 1, while "1,,2" fails on its empty item.
      out.answers.clear();
      std::stringstream list(v);
      std::string item;
      while (std::getline(list, item, ',')) {
        int n = 0;
        if (!parseNumber(item, n) || n < 1) return "--answer needs button numbers from 1, separated by commas";
        out.answers.push_back(n);
      }
      // Reached with an empty list only when the value itself is empty, since getline then yields
      // no item at all.
      if (out.answers.empty()) return "--answer needs a button number";
    } else if (a == "--until") {
      if (v != "game" && v != "idle") return "--until must be game or idle";
      out.until = v;
    } else if (a == "--until-printed") {
      if (v.empty()) return "--until-printed needs a text";
      out.untilPrinted.push_back(v);
    } else if (a == "--linger") {
      if (!parseNumber(v, out.linger) || out.linger < 0) return "--linger needs a number of seconds";
    } else if (a == "--scene") {
      out.firstScene = v;
    } else if (a == "--fps") {
      // FrameClock divides 1.0 by this number, so zero must not get through.
      if (!parseNumber(v, out.fps) || out.fps < 1 || out.fps > 1000) return "--fps needs a number from 1 to 1000";
    } else if (a == "--frames") {
      // Zero is allowed and means no frame is run; the -1 that stands for no limit is only the
      // default and cannot be typed.
      if (!parseNumber(v, out.frames) || out.frames < 0) return "--frames needs a whole number";
    } else if (a == "--seconds") {
      if (!parseNumber(v, out.seconds) || out.seconds < 0) return "--seconds needs a number of seconds";
    } else if (a == "--virtual-dt") {
      // Zero is refused because it is the field's default, which means running on the real clock.
      if (!parseNumber(v, out.virtualDt) || out.virtualDt <= 0 || out.virtualDt > 10)
        return "--virtual-dt needs seconds per frame, above 0 and at most 10";
    } else if (a == "--audio-out") {
      if (v.empty()) return "--audio-out needs a file name";
      out.audioOut = v;
    } else if (a == "--lang") {
      if (!LocalizationManager::LanguageNumber(v))
        return "--lang: no string table for the language " + v + " (one of " + LocalizationManager::KnownLanguages() + ")";
      out.language = v;
    } else if (a == "--log") out.logLevel = v;
    else if (a == "--log-file") out.logFile = v;
    else return "unknown option " + a;
  }
  return std::nullopt;
}
