#include "engine/device/Device.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/EngineLog.h"

namespace engine {

namespace {

// ---- SHA-256 and HMAC, only to turn the machine id into an app-specific identifier ----------

class Sha256 {
 public:
  void Update(std::string_view data) {
    for (unsigned char c : data) {
      block_[used_++] = c;
      if (used_ == 64) Compress();
    }
    length_ += data.size();
  }
  std::array<uint8_t, 32> Finish() {
    uint64_t bits = length_ * 8;
    block_[used_++] = 0x80;
    if (used_ > 56) {
      while (used_ < 64) block_[used_++] = 0;
      Compress();
    }
    while (used_ < 56) block_[used_++] = 0;
    for (int i = 7; i >= 0; --i) block_[used_++] = static_cast<uint8_t>(bits >> (i * 8));
    Compress();
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<uint8_t>(h_[i] >> (24 - j * 8));
    return out;
  }

 private:
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void Compress() {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(block_[i * 4]) << 24 | uint32_t(block_[i * 4 + 1]) << 16 |
             uint32_t(block_[i * 4 + 2]) << 8 | uint32_t(block_[i * 4 + 3]);
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    h_[0] += a, h_[1] += b, h_[2] += c, h_[3] += d, h_[4] += e, h_[5] += f, h_[6] += g, h_[7] += h;
    used_ = 0;
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t used_ = 0;
  uint64_t length_ = 0;
};

std::array<uint8_t, 32> HmacSha256(std::string_view key, std::string_view message) {
  std::string k(key);
  if (k.size() > 64) {
    Sha256 s;
    s.Update(k);
    auto d = s.Finish();
    k.assign(d.begin(), d.end());
  }
  k.resize(64, '\0');
  std::string inner(64, '\0'), outer(64, '\0');
  for (int i = 0; i < 64; ++i) {
    inner[i] = static_cast<char>(k[i] ^ 0x36);
    outer[i] = static_cast<char>(k[i] ^ 0x5c);
  }
  Sha256 in;
  in.Update(inner);
  in.Update(message);
  auto innerDigest = in.Finish();
  Sha256 out;
  out.Update(outer);
  out.Update(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
  return out.Finish();
}

std::string Hex(const uint8_t* data, size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

bool IsIdText(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// The machine id is kept private by design, so only a keyed hash of it leaves this file.
constexpr std::string_view kIdKey = "engine.device.uid.v1";
constexpr const char* kFallbackFile = "device_uid";

const std::vector<std::string> kDefaultMachineIdFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

struct State {
  std::mutex mutex;
  std::string identifier;
  std::vector<std::string> machineIdFiles = kDefaultMachineIdFiles;
  bool vibrationInitialized = false;
  int vibrationCount = 0;
  VibrationRequest lastVibration;
  std::function<void(const VibrationRequest&)> vibrationHook;
  int sleepTimeout = Device::kSystemSetting;
  std::string browserCommand = "xdg-open";
  std::function<bool(const std::string&)> openUrlHook;
};

State& S() {
  static State state;
  return state;
}

std::string FallbackIdentifier() {
  std::string path = Paths::dataFolder() + "/" + kFallbackFile;
  if (auto text = Files::ReadAll(path)) {
    std::string id = Trim(*text);
    if (IsIdText(id)) return id;
    EngineLog::Warning("Device: ignoring a malformed " + path);
  }
  std::random_device random;
  uint8_t bytes[16];
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  std::string id = Hex(bytes, sizeof bytes);
  if (!Files::WriteAtomic(path, id))
    EngineLog::Error("Device: cannot keep the device identifier in " + path);
  return id;
}

std::string ComputeIdentifier(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    auto size = Files::Size(file);
    if (!size || *size > 4096) continue;
    auto text = Files::ReadAll(file);
    if (!text) continue;
    std::string machineId = Trim(*text);
    if (machineId.empty()) continue;
    auto digest = HmacSha256(kIdKey, machineId);
    return Hex(digest.data(), 16);
  }
  return FallbackIdentifier();
}

std::string FindProgram(const std::string& command) {
  if (command.empty()) return {};
  if (command.find('/') != std::string::npos) return ::access(command.c_str(), X_OK) == 0 ? command : std::string();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + command;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts the program detached (double fork, so no zombie is left) and reports whether exec worked.
bool Launch(const std::string& program, const std::string& argument) {
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int pipefd[2];
  if (devnull < 0 || ::pipe2(pipefd, O_CLOEXEC) != 0) {
    if (devnull >= 0) ::close(devnull);
    return false;
  }
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on: other threads may hold locks.
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setsid();
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      ::execv(argv[0], argv.data());
      int error = errno;
      ssize_t ignored = ::write(pipefd[1], &error, sizeof error);
      (void)ignored;
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  ::close(pipefd[1]);
  ::close(devnull);
  bool ok = false;
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      int error = 0;
      ssize_t n;
      while ((n = ::read(pipefd[0], &error, sizeof error)) < 0 && errno == EINTR) {
      }
      ok = n == 0;  // the pipe closed on a successful exec
    }
  }
  ::close(pipefd[0]);
  return ok;
}

const char* KindName(VibrationKind kind) {
  switch (kind) {
    case VibrationKind::Default: return "default";
    case VibrationKind::Pop: return "pop";
    case VibrationKind::Peek: return "peek";
    case VibrationKind::Nope: return "nope";
    case VibrationKind::Time: return "time";
    case VibrationKind::Cancel: return "cancel";
  }
  return "?";
}

}  // namespace

// ---- Identity ---------------------------------------------------------------------------------

std::string Device::UniqueIdentifier() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.identifier.empty()) s.identifier = ComputeIdentifier(s.machineIdFiles);
  return s.identifier;
}

void Device::SetMachineIdFiles(std::vector<std::string> files) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.machineIdFiles = std::move(files);
  s.identifier.clear();
}

void Device::ResetIdentity() { SetMachineIdFiles(kDefaultMachineIdFiles); }

// ---- Locale -----------------------------------------------------------------------------------

std::string Device::LocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

SystemLanguage Device::systemLanguage() { return SystemLanguageFromLocale(LocaleName()); }

std::string Device::LocaleCountry() {
  std::string locale = LocaleName();
  std::string_view base = std::string_view(locale).substr(0, locale.find_first_of(".@"));
  // The territory is the last part after the language: two letters or three digits.
  std::string country;
  for (size_t at = base.find_first_of("_-"); at != std::string_view::npos; at = base.find_first_of("_-", at + 1)) {
    std::string_view part = base.substr(at + 1, base.find_first_of("_-", at + 1) - at - 1);
    bool letters = part.size() == 2 && std::isalpha(static_cast<unsigned char>(part[0])) &&
                   std::isalpha(static_cast<unsigned char>(part[1]));
    bool digits = part.size() == 3 && std::isdigit(static_cast<unsigned char>(part[0])) &&
                  std::isdigit(static_cast<unsigned char>(part[1])) && std::isdigit(static_cast<unsigned char>(part[2]));
    if (letters || digits) country = std::string(part);
  }
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return country;
}

// ---- Vibration --------------------------------------------------------------------------------

void Device::InitVibration() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.vibrationInitialized = true;
}

bool Device::vibrationInitialized() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.vibrationInitialized;
}

void Device::Vibrate(VibrationRequest request) {
  std::function<void(const VibrationRequest&)> hook;
  {
    State& s = S();
    std::lock_guard lock(s.mutex);
    ++s.vibrationCount;
    s.lastVibration = request;
    hook = s.vibrationHook;
  }
  std::string text = std::string("Vibrate: ") + KindName(request.kind);
  if (request.kind == VibrationKind::Time) text += " " + std::to_string(request.milliseconds) + " ms";
  EngineLog::Info(text);
  if (hook) hook(request);
}

int Device::vibrationCount() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.vibrationCount;
}

VibrationRequest Device::lastVibration() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.lastVibration;
}

void Device::SetVibrationHook(std::function<void(const VibrationRequest&)> hook) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.vibrationHook = std::move(hook);
}

// ---- Screen -----------------------------------------------------------------------------------

int Device::sleepTimeout() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.sleepTimeout;
}

void Device::SetSleepTimeout(int value) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.sleepTimeout = value;
}

// ---- Browser ----------------------------------------------------------------------------------

bool Device::IsOpenableUrl(std::string_view url) {
  constexpr size_t kMaxUrl = 8192;
  if (url.size() > kMaxUrl) return false;
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Device::OpenURL(std::string_view url) {
  std::string address(url);
  if (!IsOpenableUrl(url)) {
    EngineLog::Warning("OpenURL: refused address that is not a plain http or https URL: " + address);
    return false;
  }
  std::function<bool(const std::string&)> hook;
  std::string command;
  {
    State& s = S();
    std::lock_guard lock(s.mutex);
    hook = s.openUrlHook;
    command = s.browserCommand;
  }
  if (hook) return hook(address);
  std::string program = FindProgram(command);
  if (program.empty()) {
    EngineLog::Warning("OpenURL: no browser program \"" + command + "\" to open " + address);
    return false;
  }
  if (!Launch(program, address)) {
    EngineLog::Error("OpenURL: could not start " + program + " for " + address);
    return false;
  }
  EngineLog::Info("OpenURL: " + address);
  return true;
}

void Device::SetBrowserCommand(std::string command) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.browserCommand = std::move(command);
}

void Device::SetOpenUrlHook(std::function<bool(const std::string&)> hook) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.openUrlHook = std::move(hook);
}

// ---- Application ------------------------------------------------------------------------------

void Device::Quit(int exitCode) {
  if (World* world = World::Current()) {
    EngineLog::Info("Quit: " + std::to_string(exitCode));
    world->Quit(exitCode);
  } else {
    EngineLog::Warning("Quit: there is no world to stop");
  }
}

void Device::ResetServices() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.vibrationInitialized = false;
  s.vibrationCount = 0;
  s.lastVibration = {};
  s.vibrationHook = nullptr;
  s.sleepTimeout = kSystemSetting;
  s.browserCommand = "xdg-open";
  s.openUrlHook = nullptr;
}

}  // namespace engine
