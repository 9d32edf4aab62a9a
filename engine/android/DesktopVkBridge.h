#pragma once
// "roz.uruzudizedi.du.VORuduvo" on a desktop: initialisation succeeds (answer act 1), every
// login fails (answer act 2 with a failure code); logout does nothing. Answers go to the
// receiver given to initSDK (default "vkobj", "VKCallback").
#include "engine/android/DesktopSocialBridge.h"

namespace engine {

class DesktopVkBridge : public DesktopSocialBridge {
 public:
  static constexpr const char* kClassName = "roz.uruzudizedi.du.VORuduvo";

  DesktopVkBridge();
};

}  // namespace engine
