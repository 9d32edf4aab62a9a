#pragma once
// "com.olvane.thrasko.KestraAdBridge" on a desktop, which has no advert platform: no video is
// ever available, and initialisation, video, age-tip and real-name requests are answered on the
// receiver given at initialisation (default "advertmanager", "AdvertCallback") with the outcome
// code kFailure. The privacy protocol screen has no outcome and does nothing.
#include <mutex>
#include <string>

#include "engine/android/BridgeClass.h"

namespace engine {

class DesktopAdBridge : public BridgeClass {
 public:
  static constexpr const char* kClassName = "com.olvane.thrasko.KestraAdBridge";
  static constexpr int kFailure = 0;  // any code other than success (1)

  DesktopAdBridge();

 private:
  void Answer(int act, const std::string& adType);

  std::mutex mutex_;
  std::string receiver_ = "advertmanager";
  std::string callback_ = "AdvertCallback";
};

}  // namespace engine
