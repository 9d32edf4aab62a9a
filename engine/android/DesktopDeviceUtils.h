#pragma once
// "com.olvane.device.DeviceUtils" on a desktop: the device id, the locale's country ("US" when
// it has none), the CPU model name, the highest CPU clock in kHz, and whether the publisher SDK
// is ready ("y" by default: a desktop has no SDK to wait for).
#include <string>

#include "engine/android/BridgeClass.h"

namespace engine {

class DesktopDeviceUtils : public BridgeClass {
 public:
  static constexpr const char* kClassName = "com.olvane.device.DeviceUtils";

  DesktopDeviceUtils();

  // Settings shared by every instance; Reset puts the defaults back.
  static void SetPublisherSdkReady(bool ready);
  static void SetCpuInfoPath(std::string path);      // default /proc/cpuinfo
  static void SetMaxCpuFreqPath(std::string path);   // default cpu0's cpuinfo_max_freq
  static void ResetSettings();

  static std::string CpuName();  // "model name" of the CPU info, empty when there is none
  static int MaxCpuFreq();       // 0 when unknown
};

}  // namespace engine
