/*
 * Brings the process-wide bridge, device settings and log back to a known state before and after a
 * test, and gathers log texts through a handler. The mutex guards the gathered lines, since bridge
 * calls, and so their log lines, may come from other threads.
 */
#pragma once
// Every bridge test starts from the desktop classes, an empty mailbox and a quiet engine log
// whose lines it can read.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/android/AndroidBridge.h"
#include "engine/android/DesktopDeviceUtils.h"
#include "engine/log/EngineLog.h"

namespace engine::testing {

class BridgeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineLog::SetEchoToStderr(false);
    AndroidBridge::ResetClasses();
    AndroidBridge::ClearMessages();
    DesktopDeviceUtils::ResetSettings();
    handler_ = EngineLog::AddHandler([this](const std::string& text, const std::string&, LogType) {
      std::lock_guard lock(mutex_);
      lines_.push_back(text);
    });
  }
  void TearDown() override {
    // The handler captures this, so it has to go before the fixture is destroyed.
    EngineLog::RemoveHandler(handler_);
    AndroidBridge::ResetClasses();
    AndroidBridge::ClearMessages();
    DesktopDeviceUtils::ResetSettings();
  }
  // Returns a copy, so callers can walk it without holding the lock.
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Logged(const std::string& part) {
    for (auto& line : lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  void ClearLog() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  int handler_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace engine::testing
