/*
 * Checks the process-wide Device services: identifier, locale, vibration, sleep timeout, opening
 * web addresses and quitting. Device keeps its state in statics, so the fixture resets it before
 * and after each test and points the data folder at a temporary directory. Effects on the outside
 * world are observed through hooks, substitute machine-id files, environment variables and a small
 * script that plays the browser. Two tests involve a second process, one forked to repeat the
 * identifier lookup and one started by OpenURL.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/EngineLog.h"
#include "tests/engine/io/TempDir.h"

using namespace engine;
using engine::testing::TempDir;

namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineLog::SetEchoToStderr(false);
    // Set before the resets, so that an identifier looked up afterwards is kept in the temporary
    // directory and not in the user's real folder.
    Paths::SetDataFolder(dir / "persistent");
    Device::ResetIdentity();
    Device::ResetServices();
  }
  // Runs while dir still exists, so no path set by a test outlives its directory.
  void TearDown() override {
    Device::ResetIdentity();
    Device::ResetServices();
    Paths::ResetToDefaults();
  }
  TempDir dir;
};

// An identifier is exactly 32 lowercase hexadecimal digits. The casts are needed because the
// character functions are undefined for negative char values.
bool IsId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

// Runs the identifier lookup in a fresh process (same machine) and returns its answer.
std::string IdentifierInChildProcess() {
  int fds[2];
  // An empty answer cannot equal a valid identifier, so a failed pipe makes the caller's
  // comparison fail.
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The child starts with a copy of the parent's memory, including any remembered identifier.
    // Without this reset it would repeat that copy and prove nothing.
    Device::ResetIdentity();
    std::string id = Device::UniqueIdentifier();
    // Leaving through _exit keeps the child from running the parent's exit handlers and
    // destructors or carrying on with the test run.
    ssize_t n = ::write(fds[1], id.data(), id.size());
    ::_exit(n == static_cast<ssize_t>(id.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  // The parent has closed its own write end by now; if it had not, read would never report the end
  // of the data and the loop would hang.
  std::string out;
  char buf[128];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  // Waiting reaps the child. A failed write shows up as a string that differs from the expected
  // identifier.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST_F(DeviceTest, IdentifierIsStableAcrossCallsAndProcesses) {
  std::string id = Device::UniqueIdentifier();
  EXPECT_TRUE(IsId(id)) << id;
  EXPECT_EQ(Device::UniqueIdentifier(), id);
  // Forgets the remembered value, so the next call has to work it out again from the machine.
  Device::ResetIdentity();
  EXPECT_EQ(Device::UniqueIdentifier(), id);
  EXPECT_EQ(IdentifierInChildProcess(), id);
}

TEST_F(DeviceTest, IdentifierIsAHashOfTheMachineIdNotTheIdItself) {
  ASSERT_TRUE(Files::WriteAll(dir / "machine-a", "0123456789abcdef0123456789abcdef\n"));
  ASSERT_TRUE(Files::WriteAll(dir / "machine-b", "fedcba9876543210fedcba9876543210\n"));
  // The files are tried in order and a missing one is passed over, so machine-a supplies the id.
  Device::SetMachineIdFiles({dir / "missing", dir / "machine-a"});
  std::string a = Device::UniqueIdentifier();
  EXPECT_TRUE(IsId(a));
  EXPECT_NE(a, "0123456789abcdef0123456789abcdef");
  // Giving a new list also drops the remembered identifier; no ResetIdentity is needed for b to
  // differ from a.
  Device::SetMachineIdFiles({dir / "machine-b"});
  std::string b = Device::UniqueIdentifier();
  EXPECT_NE(a, b);
  Device::SetMachineIdFiles({dir / "machine-a"});
  EXPECT_EQ(Device::UniqueIdentifier(), a);
  // With a machine id available, nothing is written to the persistent folder.
  EXPECT_FALSE(Files::Exists(dir / "persistent/device_uid"));
}

TEST_F(DeviceTest, WithoutAMachineIdARandomIdIsKeptInThePersistentFolder) {
  // A file holding only a newline counts as having no id, just like a missing one.
  ASSERT_TRUE(Files::WriteAll(dir / "empty-machine-id", "\n"));
  Device::SetMachineIdFiles({dir / "missing", dir / "empty-machine-id"});
  std::string id = Device::UniqueIdentifier();
  EXPECT_TRUE(IsId(id));
  EXPECT_EQ(Files::ReadAll(dir / "persistent/device_uid"), id);
  // Setting the list again forces a new lookup, so the equal result must come from the kept file.
  Device::SetMachineIdFiles({dir / "missing"});
  EXPECT_EQ(Device::UniqueIdentifier(), id);
  // A damaged kept id is replaced by a fresh one.
  ASSERT_TRUE(Files::WriteAll(dir / "persistent/device_uid", "not an id"));
  Device::SetMachineIdFiles({dir / "missing"});
  std::string fresh = Device::UniqueIdentifier();
  EXPECT_TRUE(IsId(fresh));
  EXPECT_EQ(Files::ReadAll(dir / "persistent/device_uid"), fresh);
}

TEST_F(DeviceTest, LocaleLanguageAndCountryComeFromTheEnvironment) {
  const char* saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string keep[3];
  // The values are copied because setenv and unsetenv may invalidate the pointers from getenv.
  // Afterwards saved only tells whether a variable was set at all.
  for (int i = 0; i < 3; ++i) {
    saved[i] = std::getenv(names[i]);
    if (saved[i]) keep[i] = saved[i];
  }
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "zh_CN.UTF-8", 1);
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(Device::LocaleCountry(), "CN");
  ::setenv("LC_ALL", "pt_br", 1);
  // LC_ALL wins over the LANG value that is still set. Lower case and a missing encoding are
  // accepted, and the country comes back in upper case.
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Portuguese);
  EXPECT_EQ(Device::LocaleCountry(), "BR");
  ::setenv("LC_ALL", "es_419.UTF-8", 1);
  // A region may also be three digits.
  EXPECT_EQ(Device::LocaleCountry(), "419");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(Device::LocaleCountry(), "");
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::English);
  // A variable that was unset is removed again, not left as an empty string.
  for (int i = 0; i < 3; ++i) {
    if (saved[i])
      ::setenv(names[i], keep[i].c_str(), 1);
    else
      ::unsetenv(names[i]);
  }
}

TEST_F(DeviceTest, VibrationIsRecordedAndHandedToTheHook) {
  std::vector<VibrationRequest> seen;
  // The hook refers to a local vector, so no vibration may be sent after this test body returns;
  // TearDown resets the services.
  Device::SetVibrationHook([&](const VibrationRequest& r) { seen.push_back(r); });
  Device::InitVibration();
  EXPECT_TRUE(Device::vibrationInitialized());
  Device::Vibrate();
  Device::Vibrate({VibrationKind::Pop});
  Device::Vibrate({VibrationKind::Time, 250});
  EXPECT_EQ(Device::vibrationCount(), 3);
  EXPECT_EQ(Device::lastVibration().kind, VibrationKind::Time);
  EXPECT_EQ(Device::lastVibration().milliseconds, 250);
  ASSERT_EQ(seen.size(), 3u);
  // A call without an argument arrives as a Default request.
  EXPECT_EQ(seen[0].kind, VibrationKind::Default);
  EXPECT_EQ(seen[1].kind, VibrationKind::Pop);
}

TEST_F(DeviceTest, SleepTimeoutIsStored) {
  EXPECT_EQ(Device::sleepTimeout(), Device::kSystemSetting);
  Device::SetSleepTimeout(Device::kNeverSleep);
  EXPECT_EQ(Device::sleepTimeout(), Device::kNeverSleep);
}

TEST_F(DeviceTest, OnlyPlainWebAddressesAreOpened) {
  std::vector<std::string> opened;
  // Takes the place of starting a browser. Returning true makes OpenURL report success, so a false
  // result below means the address was refused.
  Device::SetOpenUrlHook([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    const char* url;
    bool accepted;
  };
  // The scheme must be http or https in either case, something must follow it, and blanks or
  // control characters are refused. Shell characters are allowed, as in the first row, because the
  // address is passed on as plain data.
  const Case cases[] = {
      {"https://example.com/upgrade?id=1&x=$(rm${IFS}-rf${IFS}~)", true},
      {"HTTP://EXAMPLE.COM", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"", false},
      {"http://a b", false},
      {"http://a\nb", false},
      {"http://a\tb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Device::OpenURL(c.url), c.accepted) << c.url;
  // Accepted addresses arrive unchanged, with their case kept, and refused ones never reach the
  // hook.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/upgrade?id=1&x=$(rm${IFS}-rf${IFS}~)", "HTTP://EXAMPLE.COM"}));
}

TEST_F(DeviceTest, WithoutABrowserProgramOpenUrlLogsAndFails) {
  std::vector<std::string> lines;
  int handler = EngineLog::AddHandler([&](const std::string& text, const std::string&, LogType) { lines.push_back(text); });
  Device::SetBrowserCommand("no-such-browser-program-here");
  EXPECT_FALSE(Device::OpenURL("https://example.com/"));
  // Removed before the ASSERT, which may leave the function early while the handler still refers
  // to lines.
  EngineLog::RemoveHandler(handler);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("no-such-browser-program-here"), std::string::npos);
}

TEST_F(DeviceTest, TheBrowserProgramGetsTheAddressAsItsOnlyArgumentWithoutAShell) {
  std::string out = dir / "argv.txt";
  std::string script = dir / "browser.sh";
  // The script writes its argument count and first argument to a .part file and then renames it,
  // so the waiting loop sees the final name only once the content is complete.
  ASSERT_TRUE(Files::WriteAll(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + out + ".part\"\nmv \"" + out +
                                          ".part\" \"" + out + "\"\n"));
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  Device::SetBrowserCommand(script);
  // If a shell read this address, the semicolon would end one command and the touch after it would
  // create the pwned file.
  const std::string url = "https://example.com/a?b=1;touch${IFS}" + dir.path() + "/pwned&c=`id`";
  ASSERT_TRUE(Device::OpenURL(url));
  // The program runs detached; wait for it to finish writing (bounded).
  for (int i = 0; i < 500 && !Files::Exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop waits about 5 seconds at most (500 times 10 ms). The leading 1 is the argument count,
  // so the address was not split.
  EXPECT_EQ(Files::ReadAll(out), "1|" + url);
  EXPECT_FALSE(Files::Exists(dir / "pwned"));
}

TEST_F(DeviceTest, QuitStopsTheCurrentWorld) {
  World world;
  // Quit takes no world; it acts on the current one, so this must come first.
  world.MakeCurrent();
  Device::Quit(3);
  EXPECT_TRUE(world.quitRequested());
  EXPECT_EQ(world.exitCode(), 3);
}

}  // namespace
