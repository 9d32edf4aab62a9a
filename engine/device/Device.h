#pragma once
// Facts about the machine and the few device services the game uses: a stable unique
// identifier, the system language and country, vibration, the screen sleep setting, opening a
// web page in the system browser, and quitting.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/SystemLanguage.h"

namespace engine {

enum class VibrationKind { Default, Pop, Peek, Nope, Time, Cancel };

struct VibrationRequest {
  VibrationKind kind = VibrationKind::Default;
  int milliseconds = 0;  // for Time
};

class Device {
 public:
  // --- Identity -----------------------------------------------------------------------------
  // 32 lower-case hex digits, the same on every call and in every process on this machine:
  // a keyed hash of the machine id (never the raw id), or, where the machine has none, a random
  // id kept in the persistent folder ("device_uid").
  static std::string UniqueIdentifier();
  // Files tried for the machine id, in order (default /etc/machine-id, /var/lib/dbus/machine-id).
  static void SetMachineIdFiles(std::vector<std::string> files);
  // Forgets the cached identifier and restores the default machine id files (tests).
  static void ResetIdentity();

  // --- Locale -------------------------------------------------------------------------------
  // The locale name from LC_ALL, LC_MESSAGES or LANG, the first one set and not empty.
  static std::string LocaleName();
  static SystemLanguage systemLanguage();
  // The territory of the locale ("CN" for "zh_CN.UTF-8"), upper case; empty when there is none.
  static std::string LocaleCountry();

  // --- Vibration ----------------------------------------------------------------------------
  static void InitVibration();
  static bool vibrationInitialized();
  static void Vibrate(VibrationRequest request = {});
  static int vibrationCount();
  static VibrationRequest lastVibration();
  // Called on every vibration request (tests, a window backend); none by default.
  static void SetVibrationHook(std::function<void(const VibrationRequest&)> hook);

  // --- Screen -------------------------------------------------------------------------------
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  static int sleepTimeout();
  static void SetSleepTimeout(int value);

  // --- Browser ------------------------------------------------------------------------------
  // Opens an http or https address in the system browser. Anything else (other schemes, spaces
  // or control characters) is refused and logged. The browser program is started directly with
  // the address as its only argument, never through a shell. False when refused or not started.
  static bool OpenURL(std::string_view url);
  static bool IsOpenableUrl(std::string_view url);
  // The browser program, looked up in PATH unless it holds a "/" (default "xdg-open").
  static void SetBrowserCommand(std::string command);
  // When set, OpenURL hands accepted addresses to the hook instead of starting a program.
  static void SetOpenUrlHook(std::function<bool(const std::string&)> hook);

  // --- Application --------------------------------------------------------------------------
  // Asks the current world to stop with the exit code; logs when there is no world.
  static void Quit(int exitCode = 0);

  // Back to the defaults for every setting above except identity (tests).
  static void ResetServices();
};

}  // namespace engine
