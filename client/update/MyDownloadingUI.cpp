/*
 * Turns the update flow's reports and the passing of time into a status line, a bar value and a
 * line of byte figures. Attach subscribes to the flow; its phase reports choose what Update
 * animates, and its bundle counts move the bar in between. elapsed_ is the time since the phase
 * last changed, shared by the connecting and the finishing animation. SetBar and SetInfo store
 * each value before passing it on, so the getters also work with no bar or label connected.
 */
#include "client/update/MyDownloadingUI.h"

#include <algorithm>
#include <cmath>

#include "client/update/UpdateEnvironment.h"
#include "client/update/UpdateProgress.h"
#include "client/util/Logger.h"
#include "engine/core/Time.h"
#include "engine/io/Preferences.h"
#include "engine/render/Camera.h"

using Phase = DownloadOpenningBundles::Phase;

void MyDownloadingUI::Start() {
  auto& env = UpdateEnvironment::Current();
  if (engine::Preferences::HasKey("language")) {
    // A vertical scale of 0 flattens the label, so the first-run tip does not show once a language
    // is stored.
    if (firstDownLoadLabel) firstDownLoadLabel->transform()->SetLocalScale(glm::vec3(1, 0, 1));
  } else {
    engine::Preferences::SetInt("FirstLoadGame", 1);
    if (firstDownLoadLabel) firstDownLoadLabel->SetText(env.GetString("first_download_tip"));
  }
  SetBar(0);
  SetInfo(env.GetString("FetchManifest"));
}

// While connecting, the bar gains 0.04 a second: at 2.5 seconds it is min(1, 2.5 * 0.2) * 0.2 =
// 0.1, and from 5 seconds on it rests at 0.2.
void MyDownloadingUI::Update() {
  elapsed_ += static_cast<float>(engine::Time::deltaTime());
  if (phase_ == Phase::DownloadSuccess) {
    // The short wait keeps the "100%" line readable before the next text replaces it. The bar
    // gains 0.03 a second from 0.9 and is full after about 3.3 seconds.
    if (elapsed_ > 0.4f) SetInfo(UpdateEnvironment::Current().GetString("login_game"));
    SetBar(std::min(1.0f, 0.9f + elapsed_ * 0.3f * kFinishRate));
  } else if (phase_ == Phase::Unknown) {
    // Before Attach elapsed starts below zero; the bar does not go below empty.
    SetBar(std::max(0.0f, std::min(1.0f, elapsed_ * kConnectRate) * 0.2f));
  }
  if (flow_) ShowBytes();
}

void MyDownloadingUI::ShowBytes() {
  // Three counters read a frame; the text is made again only when a figure changed.
  auto& stage = UpdateProgress::Required();
  const double now = engine::Time::unscaledTime();
  // Both counters are sampled before the test; calling them inside it would skip the second
  // whenever the first had changed.
  const bool downloads = stage.download.Sample(now);
  const bool unpacks = stage.unpack.Sample(now);
  if (!downloads && !unpacks) return;
  auto& env = UpdateEnvironment::Current();
  std::string text = UpdateProgress::Line(env, "progress_download", stage.download.figures());
  const std::string unpacking = UpdateProgress::Line(env, "progress_unpack", stage.unpack.figures());
  if (!text.empty() && !unpacking.empty()) text += "\n";
  text += unpacking;
  if (text == bytesText_) return;
  bytesText_ = std::move(text);
  if (bytesLabel) bytesLabel->SetText(bytesText_);
}

void MyDownloadingUI::Attach(DownloadOpenningBundles* flow) {
  // Dropping the old subscriptions first means that attaching twice does not deliver reports
  // twice. A null flow only detaches.
  Detach();
  if (!flow) return;
  flow_ = flow;
  phaseSubscription_ = flow->SubscribePhaseStep(
      [this](Phase phase, const std::optional<std::string>& message) { OnPhaseStep(phase, message); });
  progressSubscription_ = flow->SubscribeDownloading(
      [this](int done, int total, const std::string& name) { OnDownloading(done, total, name); });
  phase_ = Phase::Unknown;
  elapsed_ = 0;
}

void MyDownloadingUI::OnPhaseStep(Phase phase, const std::optional<std::string>& message) {
  auto& env = UpdateEnvironment::Current();
  // Only a real change restarts the clock, so a repeated report of the same phase does not set its
  // animation back.
  if (phase != phase_) {
    phase_ = phase;
    elapsed_ = 0;
  }
  switch (phase) {
    case Phase::ManifestSuccess:
      SetInfo(env.GetString("ManifestSuccess"));
      break;
    case Phase::ManifestFail:
      SetInfo(env.GetString("ManifestFail"));
      Logger::LogError(message.value_or(""));
      env.ShowMessageBox(env.GetString("ManifestFail"), {{"ok", [] { UpdateEnvironment::Current().Quit(); }}});
      break;
    case Phase::DownloadSuccess:
      SetInfo(env.GetString("downloading") + (env.IsRightToLeft() ? ": %100" : ": 100%"));
      SetBar(0.9f);
      break;
    case Phase::Exception:
      SetInfo(message.value_or(""));
      break;
    default:
      break;
  }
}

void MyDownloadingUI::OnDownloading(int done, int total, const std::string&) {
  // Guards the division below against a total of zero.
  if (total <= 0) return;
  // With 3 of 4 bundles done the share is 0.75: the bar goes to 0.75 * 0.7 + 0.2 = 0.725 and the
  // text says 75%. Rounding down keeps 100% for the moment when all are done.
  const double share = static_cast<double>(done) / total;
  SetBar(static_cast<float>(share * 0.7 + 0.2));
  SetInfo(UpdateEnvironment::Current().GetString("downloading") + ": " +
          std::to_string(static_cast<int>(std::floor(share * 100))) + "%");
}

void MyDownloadingUI::SwitchCamera(bool on) {
  if (auto* camera = gameObject()->GetComponentInChildren<engine::Camera>(true)) camera->SetEnabled(on);
}

void MyDownloadingUI::OnAgeTip() {
  Logger::Log("OnAgeTip");
  if (showAgeTip) showAgeTip();
}

// The subscribed callbacks hold `this`, so they must be gone before the component is.
void MyDownloadingUI::OnDestroy() { Detach(); }

void MyDownloadingUI::Detach() {
  if (auto* flow = flow_.Get()) {
    flow->UnsubscribePhaseStep(phaseSubscription_);
    flow->UnsubscribeDownloading(progressSubscription_);
  }
  flow_ = nullptr;
}

void MyDownloadingUI::SetBar(float value) {
  progress_ = value;
  if (loginProcess) loginProcess(value);
}

void MyDownloadingUI::SetInfo(std::string text) {
  infoText_ = std::move(text);
  if (infoLabel) infoLabel->SetText(infoText_);
}
