/*
 * Answers device queries from the Device helpers and from two system text files whose paths can be
 * replaced. The paths and the SDK flag live in one process-wide Settings object guarded by its own
 * mutex. CpuName and MaxCpuFreq copy their path under that mutex and read the file after releasing
 * it, reporting an empty text or 0 when nothing usable is found.
 */
#include "engine/android/DesktopDeviceUtils.h"

#include <cctype>
#include <charconv>
#include <mutex>

#include "engine/device/Device.h"
#include "engine/io/Files.h"

namespace engine {

namespace {

constexpr const char* kDefaultCpuInfo = "/proc/cpuinfo";
constexpr const char* kDefaultMaxFreq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
constexpr uint64_t kMaxInfoBytes = 4 * 1024 * 1024;

struct Settings {
  std::mutex mutex;
  bool sdkReady = true;
  std::string cpuInfo = kDefaultCpuInfo;
  std::string maxFreq = kDefaultMaxFreq;
};

// The local static is built on first use, so even a setter called during static initialisation of
// another source file finds it ready.
Settings& S() {
  static Settings settings;
  return settings;
}

// Returns a view into the caller's text, which must outlive it. The unsigned char casts matter
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Files under /proc report a size of 0, so the size bound is applied to what was read.
std::optional<std::string> ReadSmall(const std::string& path) {
  auto text = Files::ReadAll(path);
  if (!text || text->size() > kMaxInfoBytes) return std::nullopt;
  return text;
}

}  // namespace

DesktopDeviceUtils::DesktopDeviceUtils() : BridgeClass(kClassName) {
  Define("GetDeviceID", {}, [](const BridgeArgs&) { return BridgeValue(Device::UniqueIdentifier()); });
  Define("GetCountry", {}, [](const BridgeArgs&) {
    std::string country = Device::LocaleCountry();
    return BridgeValue(country.empty() ? std::string("US") : country);
  });
  Define("GetCPU", {}, [](const BridgeArgs&) { return BridgeValue(CpuName()); });
  Define("GetMaxCpuFreq", {}, [](const BridgeArgs&) { return BridgeValue(MaxCpuFreq()); });
  Define("GetKestraSdkInit", {}, [](const BridgeArgs&) {
    std::lock_guard lock(S().mutex);
    return BridgeValue(S().sdkReady ? "y" : "n");
  });
}

void DesktopDeviceUtils::SetPublisherSdkReady(bool ready) {
  std::lock_guard lock(S().mutex);
  S().sdkReady = ready;
}

void DesktopDeviceUtils::SetCpuInfoPath(std::string path) {
  std::lock_guard lock(S().mutex);
  S().cpuInfo = std::move(path);
}

void DesktopDeviceUtils::SetMaxCpuFreqPath(std::string path) {
  std::lock_guard lock(S().mutex);
  S().maxFreq = std::move(path);
}

void DesktopDeviceUtils::ResetSettings() {
  // One lock covers all three resets, so a reader holding the mutex never sees them half done.
  std::lock_guard lock(S().mutex);
  S().sdkReady = true;
  S().cpuInfo = kDefaultCpuInfo;
  S().maxFreq = kDefaultMaxFreq;
}

std::string DesktopDeviceUtils::CpuName() {
  std::string path;
  {
    std::lock_guard lock(S().mutex);
    path = S().cpuInfo;
  }
  auto text = ReadSmall(path);
  if (!text) return {};
  // The views below point into text, so it has to stay alive until the result has been copied out.
  std::string_view rest = *text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a newline leaves rest empty, which ends the loop after that line is
    // checked.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Splitting at the first colon keeps later ones in the value: "model name : A: B" gives "A:
    // B". The first matching line wins, so further processors are not read.
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && Trim(line.substr(0, colon)) == "model name")
      return std::string(Trim(line.substr(colon + 1)));
  }
  return {};
}

int DesktopDeviceUtils::MaxCpuFreq() {
  std::string path;
  {
    std::lock_guard lock(S().mutex);
    path = S().maxFreq;
  }
  auto text = ReadSmall(path);
  if (!text) return 0;
  std::string_view digits = Trim(*text);
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole trimmed text must be a number: "3600000\n" gives 3600000, while "3600 MHz", an empty
  // text, a negative number or one too large for int gives 0.
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return 0;
  return value;
}

}  // namespace engine
