/*
 * Gives each boot test its own data folder and resets the static state of Paths, Preferences,
 * BaseDefine and the bridge classes around it. Tests script the phone through deviceUtils and look
 * at stored files with Write and Read, which bypass BaseDefine.
 */
#pragma once
// A fresh persistent folder and preference store per test, and a scripted DeviceUtils.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "client/boot/BaseDefine.h"
#include "engine/android/AndroidBridge.h"
#include "engine/android/FakeBridgeClass.h"
#include "engine/io/Paths.h"
#include "engine/io/Preferences.h"
#include "tests/support/TestFolder.h"

class BootFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is set before the stores are touched, so that what follows works on this test's
    // folder.
    engine::Paths::SetDataFolder(folder_.string());
    engine::Preferences::Reload();
    engine::Preferences::DeleteAll();
    BaseDefine::ResetForTests();
    deviceUtils = std::make_shared<engine::FakeBridgeClass>("com.olvane.device.DeviceUtils");
    // An empty id stands for a phone that has none; a test can script another answer before it
    // asks.
    deviceUtils->Answer("GetDeviceID", engine::BridgeValue(std::string("")));
    deviceUtils->Answer("GetCountry", engine::BridgeValue(std::string("DE")));
    engine::AndroidBridge::RegisterClass(deviceUtils);
  }
  void TearDown() override {
    BaseDefine::ResetForTests();
    engine::AndroidBridge::ResetClasses();
    engine::Preferences::Reload();
  }

  // A restart of the process: the stores forget what they hold in memory.
  void Restart() {
    // Preferences that were not saved are lost here, so a test that sets them directly calls Save
    // first.
    engine::Preferences::Reload();
    BaseDefine::ResetForTests();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name, std::ios::binary) << text; }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  std::shared_ptr<engine::FakeBridgeClass> deviceUtils;
  TestFolder folder_{"boot"};
};
