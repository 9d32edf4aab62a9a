#pragma once
// The loading screen of the login scene ("Openning"): one status line and the progress bar,
// driven by the connecting boot and the start-up update, and the quit prompt when the bundle
// list failed. The bar runs 0 -> 0.2 while connecting, 0.2 -> 0.9 with the required bundles,
// and 0.9 -> 1 while the game starts.
#include <functional>
#include <optional>
#include <string>

#include "client/update/DownloadOpenningBundles.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/TextLabel.h"

class MyDownloadingUI : public engine::Behaviour {
 public:
  static constexpr const char* kObjectName = "Openning";
  static constexpr float kConnectRate = 0.2f;
  static constexpr float kFinishRate = 0.1f;

  std::string_view TypeName() const override { return "MyDownloadingUI"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "MyDownloadingUI" || engine::Behaviour::IsA(typeName);
  }

  // Remembers the flow and listens to its phase and progress reports.
  void Attach(DownloadOpenningBundles* flow);
  void OnPhaseStep(DownloadOpenningBundles::Phase phase, const std::optional<std::string>& message);
  void OnDownloading(int done, int total, const std::string& name);
  // Enables or disables the camera under this component.
  void SwitchCamera(bool on);
  // For the screen's age-notice button.
  void OnAgeTip();

  engine::Ref<engine::TextLabel> infoLabel;
  // Beside the status line: bytes done of bytes total, the rate and the time left, for the
  // required bundles' downloads and unpacking (empty until there are bytes to show).
  engine::Ref<engine::TextLabel> bytesLabel;
  engine::Ref<engine::TextLabel> firstDownLoadLabel;
  engine::Ref<engine::GameObject> bansuSprite;
  // The login screen's progress bar; the boot connects it.
  std::function<void(float value)> loginProcess;
  // The advert bridge's age notice; the boot connects it.
  std::function<void()> showAgeTip;

  float progress() const { return progress_; }
  const std::string& infoText() const { return infoText_; }
  const std::string& bytesText() const { return bytesText_; }
  DownloadOpenningBundles::Phase phase() const { return phase_; }
  float elapsed() const { return elapsed_; }

  void Update() override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void SetBar(float value);
  void SetInfo(std::string text);
  void ShowBytes();
  void Detach();

  DownloadOpenningBundles::Phase phase_ = DownloadOpenningBundles::Phase::Unknown;
  float elapsed_ = -1;
  float progress_ = 0;
  std::string infoText_;
  std::string bytesText_;
  engine::Ref<DownloadOpenningBundles> flow_;
  int phaseSubscription_ = 0;
  int progressSubscription_ = 0;
};
