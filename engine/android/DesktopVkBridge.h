#pragma once
// "roz.uruzudizedi.du.VORuduvo" on a desktop: initialisation succeeds (answer act 1), every
// login fails (answer act 2 with a failure code); logout does nothing. Answers go to the
// receiver given to initSDK (default "vkobj", "VKCallback").
#include <mutex>
#include <string>

#include "engine/android/BridgeClass.h"

namespace engine {

class DesktopVkBridge : public BridgeClass {
 public:
  static constexpr const char* kClassName = "roz.uruzudizedi.du.VORuduvo";

  DesktopVkBridge();

 private:
  void Answer(int act, int err);

  std::mutex mutex_;
  std::string receiver_ = "vkobj";
  std::string callback_ = "VKCallback";
};

}  // namespace engine
