/*
 * Builds message boxes and toasts from templates, keeping the open boxes, template sources and
 * observers in one shared State. Both box entry points fetch a copy from their own source and pass
 * it to Show, which fills it, gives it the next slot, stacks it and tells the observers.
 * RemoveMessageBox cuts the stack from a given box upwards. The next slot is worked out from the
 * stack's size, so each path that changes the stack ends in Restack. Observers run after the stack
 * is up to date, and may therefore call back into this class.
 */
#include "client/ui/UICommon.h"

#include <algorithm>
#include <utility>

#include "client/assets/BundleManager.h"
#include "client/text/LocalizationManager.h"
#include "client/ui/TipsUI.h"
#include "client/ui/ToastUI.h"
#include "client/util/Logger.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/DocumentFields.h"
#include "engine/ui/WidgetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

const glm::vec3 UICommon::kLeftButtonPosition{-240.0f, -156.0f, 0.0f};
const glm::vec3 UICommon::kRightButtonPosition{240.0f, -156.0f, 0.0f};
const glm::vec3 UICommon::kSingleButtonPosition{0.0f, -156.0f, 0.0f};

namespace {

engine::GameObject* FromResources(std::string_view name) {
  auto prefab = engine::Resources::Load<engine::Prefab>(name, engine::AssetType::GameObject);
  return prefab ? prefab->Instantiate() : nullptr;
}

// The bundle manager looks in the open bundles and falls back to the built-in resources.
engine::GameObject* FromBundles(std::string_view name) {
  auto prefab = HelpLuaCommon::AssetsRes::BundleManager::Instance().GetAsset<engine::Prefab>(
      name, engine::AssetType::GameObject);
  return prefab ? prefab->Instantiate() : nullptr;
}

// The two next values are derived from boxes.size() by Restack, so any code that changes boxes has
// to call Restack afterwards.
struct State {
  std::vector<engine::Ref<MessageBox>> boxes;
  int nextDepthOffset = UICommon::kBaseDepthOffset;
  int nextCameraOrder = UICommon::kBaseCameraOrder;
  UICommon::TemplateSource bundleSource = FromBundles;
  UICommon::TemplateSource builtInSource = FromResources;
  std::vector<std::pair<int, UICommon::Observer>> observers;
  int nextObserverId = 1;
};

// Built on first use, so a call made during another file's static initialisation still finds it
// constructed.
State& state() {
  static State s;
  return s;
}

// Boxes destroyed without closing (a scene change) leave the stack, so they take no slot.
void PruneDestroyed() {
  auto& boxes = state().boxes;
  // remove_if keeps the survivors in their order, so the stack stays oldest first.
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const engine::Ref<MessageBox>& b) { return !b; }),
              boxes.end());
}

// Since the loop walks a copy, an observer removed during a round is still called in that round,
// and one added during it first hears the next.
template <class F>
void NotifyObservers(F call) {
  auto observers = state().observers;  // an observer may add or remove observers
  for (auto& [id, observer] : observers) call(observer);
}

void NotifyClosed(MessageBox* box) {
  NotifyObservers([box](const UICommon::Observer& o) {
    if (o.onClose) o.onClose(*box);
  });
}

void Place(MessageBoxButton* button, const glm::vec3& position) {
  if (button) button->transform()->SetLocalPosition(position);
}

}  // namespace

// Works out the slot for the next box and leaves boxes already shown where they are. With two
// boxes on the stack the offset is 0 + 2 * 10 = 20 and the camera order 100 + 2 = 102.
void UICommon::Restack() {
  State& s = state();
  int count = static_cast<int>(s.boxes.size());
  s.nextDepthOffset = kBaseDepthOffset + count * kDepthStep;
  s.nextCameraOrder = kBaseCameraOrder + count;
}

MessageBox* UICommon::ShowMessageBox(std::string text, std::string label1, Action action1,
                                     std::optional<std::string> label2, Action action2, int countdown) {
  auto& source = state().bundleSource;
  engine::GameObject* copy = source ? source(kMessageBoxTemplate) : nullptr;
  // Logging is enough here, because Show answers a null copy with null.
  if (!copy) Logger::LogError(std::string("No message box template: ") + kMessageBoxTemplate);
  return Show(copy, std::move(text), std::move(label1), std::move(action1), std::move(label2), std::move(action2),
              countdown);
}

MessageBox* UICommon::ShowMessageBoxInInitial(std::string text, std::string label1, Action action1,
                                              std::optional<std::string> label2, Action action2, int countdown) {
  auto& source = state().builtInSource;
  engine::GameObject* copy = source ? source(kBuiltInMessageBoxTemplate) : nullptr;
  if (!copy) Logger::LogError(std::string("No built-in message box template: ") + kBuiltInMessageBoxTemplate);
  return Show(copy, std::move(text), std::move(label1), std::move(action1), std::move(label2), std::move(action2),
              countdown);
}

MessageBox* UICommon::Show(engine::GameObject* copy, std::string text, std::string label1, Action action1,
                           std::optional<std::string> label2, Action action2, int countdown) {
  if (!copy) return nullptr;
  auto* box = copy->GetComponent<MessageBox>();
  if (!box) {
    Logger::LogError("The message box template has no MessageBox: " + copy->name());
    // The copy is already live in its world, so it is destroyed here; returning alone would leave
    // it there with no box for the caller to close.
    copy->world().Destroy(copy);
    return nullptr;
  }
  if (auto* title = box->titleLabel.Get()) title->SetText(std::move(text));
  MessageBoxButton* b1 = box->button1.Get();
  MessageBoxButton* b2 = box->button2.Get();
  if (b1) b1->SetData(std::move(label1), std::move(action1));
  // The optional decides the layout, not its text: an empty string still gives two buttons, and
  // only nullopt hides the second and centres the first.
  if (label2) {
    if (b2) b2->SetData(std::move(*label2), std::move(action2));
    Place(b1, kLeftButtonPosition);
    Place(b2, kRightButtonPosition);
  } else {
    Place(b1, kSingleButtonPosition);
    if (b2) b2->gameObject()->SetActive(false);
  }
  if (countdown > 0) box->StartTimer(countdown);

  State& s = state();
  // Pruning and restacking come before the slot is read, so destroyed boxes are not counted. The
  // first box gets depth 0 and camera order 100, one opened above it 10 and 101.
  PruneDestroyed();
  Restack();
  box->transform()->SetLocalPosition({0.0f, 0.0f, static_cast<float>(s.nextDepthOffset)});
  if (auto* camera = box->uiCamera.Get()) camera->SetDepth(static_cast<float>(s.nextCameraOrder));
  s.boxes.emplace_back(box);
  // Counts the new box too, so nextDepthOffset and nextCameraOrder already describe the box after
  // this one when the observers run.
  Restack();
  // Switched off and on so that every widget of the copy refreshes.
  copy->SetActive(false);
  copy->SetActive(true);

  // An onOpen observer may destroy the box. The Ref then turns null, the remaining observers are
  // skipped and the caller gets null instead of a dangling pointer.
  engine::Ref<MessageBox> ref(box);
  NotifyObservers([&ref](const Observer& o) {
    if (o.onOpen && ref) o.onOpen(*ref.Get());
  });
  return ref.Get();
}

void UICommon::RemoveMessageBox(MessageBox* box) {
  State& s = state();
  PruneDestroyed();
  auto it = std::find_if(s.boxes.begin(), s.boxes.end(), [box](const engine::Ref<MessageBox>& b) { return b.Get() == box; });
  if (it == s.boxes.end()) {
    // Pruning may have shortened the stack even though the box was not found.
    Restack();
    return;
  }
  // The boxes move to a local list and the stack is cut before anyone is told, so an observer that
  // opens a box or asks for topBox sees the final state. With A, B and C open, removing B leaves
  // A, reports B and then C as closed, and destroys only C.
  std::vector<engine::Ref<MessageBox>> removed(it, s.boxes.end());
  s.boxes.erase(it, s.boxes.end());
  Restack();
  for (size_t i = 0; i < removed.size(); ++i) {
    MessageBox* gone = removed[i].Get();
    // An observer told about an earlier box may have destroyed this one, which then gets no
    // onClose.
    if (!gone) continue;
    NotifyClosed(gone);
    // Index 0 is the box passed in, which this method does not destroy. The Ref is tested again
    // because onClose may just have destroyed the box.
    if (i > 0 && removed[i]) gone->gameObject()->world().Destroy(gone->gameObject());
  }
}

// Toasts stay off the box stack and take no slot; each one ends itself through ToastUI.
ToastUI* UICommon::ShowToast(std::string text) {
  auto& source = state().bundleSource;
  engine::GameObject* copy = source ? source(kToastTemplate) : nullptr;
  if (!copy) {
    Logger::LogError(std::string("No toast template: ") + kToastTemplate);
    return nullptr;
  }
  auto* toast = copy->GetComponent<ToastUI>();
  if (!toast) {
    Logger::LogError("The toast template has no ToastUI: " + copy->name());
    copy->world().Destroy(copy);
    return nullptr;
  }
  // Copied, not moved, because the observers below still receive the text.
  toast->SetText(text);
  engine::Ref<ToastUI> ref(toast);
  NotifyObservers([&text](const Observer& o) {
    if (o.onToast) o.onToast(text);
  });
  return ref.Get();
}

MessageBox* UICommon::AskQuitGame() {
  return ShowMessageBox(
      LocalizationManager::GetString("ask_leave_game"), LocalizationManager::GetString("yes"),
      [](MessageBox*) { engine::Application::Quit(0); },
      LocalizationManager::GetString("no"),
      [](MessageBox* box) {
        if (box) box->Close();
      },
      0);
}

// Skips destroyed boxes without pruning them, so until the next Show or RemoveMessageBox the next
// slot may still count boxes that are absent from this list.
std::vector<MessageBox*> UICommon::openBoxes() {
  std::vector<MessageBox*> out;
  for (auto& b : state().boxes)
    if (auto* box = b.Get()) out.push_back(box);
  return out;
}

MessageBox* UICommon::topBox() {
  auto boxes = openBoxes();
  return boxes.empty() ? nullptr : boxes.back();
}

int UICommon::nextDepthOffset() { return state().nextDepthOffset; }
int UICommon::nextCameraOrder() { return state().nextCameraOrder; }

void UICommon::SetTemplateSource(TemplateSource source) {
  state().bundleSource = source ? std::move(source) : TemplateSource(FromBundles);
}
void UICommon::SetBuiltInTemplateSource(TemplateSource source) {
  state().builtInSource = source ? std::move(source) : TemplateSource(FromResources);
}

int UICommon::AddObserver(Observer observer) {
  State& s = state();
  // Reset leaves this counter alone, so an id handed out before a Reset does not match an observer
  // added after it.
  int id = s.nextObserverId++;
  s.observers.emplace_back(id, std::move(observer));
  return id;
}

// Unlike onOpen, onPressed is called even when the box is gone. The Ref is read afresh for each
// observer, so one that destroys the box leaves null for the next.
void UICommon::NotifyPressed(MessageBox* box) {
  engine::Ref<MessageBox> ref(box);
  NotifyObservers([&ref](const Observer& o) {
    if (o.onPressed) o.onPressed(ref.Get());
  });
}

void UICommon::RemoveObserver(int id) {
  auto& observers = state().observers;
  observers.erase(std::remove_if(observers.begin(), observers.end(), [id](auto& o) { return o.first == id; }),
                  observers.end());
}

void UICommon::RegisterComponentTypes() {
  // The initialiser of a local static runs on the first call only, which keeps repeated calls from
  // registering types and fields twice.
  static const bool done = [] {
    engine::WidgetTypes::RegisterComponentTypes();
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<MessageBox>("MessageBox");
    registry.Register<MessageBoxButton>("MessageBoxButton");
    registry.Register<ToastUI>("ToastUI");
    registry.Register<TipsUI>("TipsUI");

    using F = engine::DocumentFields;
    // The first string repeats a type name registered above and the second names the field. A new
    // field on one of these classes needs its own line here to be registered.
    auto& f = engine::ComponentFields::Instance();
    f.Add("MessageBox", F::ComponentRef("titleLabel", &MessageBox::titleLabel));
    f.Add("MessageBox", F::ComponentRef("timerLabel", &MessageBox::timerLabel));
    f.Add("MessageBox", F::ComponentRef("button1", &MessageBox::button1));
    f.Add("MessageBox", F::ComponentRef("button2", &MessageBox::button2));
    f.Add("MessageBox", F::ComponentRef("button3", &MessageBox::button3));
    f.Add("MessageBox", F::ComponentRef("uiCamera", &MessageBox::uiCamera));
    f.Add("MessageBox", F::ObjectRef("mask", &MessageBox::mask));
    f.Add("MessageBox", F::Member("outSideClosed", &MessageBox::outSideClosed));
    f.Add("MessageBox", F::Member("countdown", &MessageBox::countdown));
    f.Add("MessageBoxButton", F::ComponentRef("label", &MessageBoxButton::label));
    f.Add("MessageBoxButton", F::ComponentRef("sprite", &MessageBoxButton::sprite));
    f.Add("MessageBoxButton", F::ComponentRef("messageBox", &MessageBoxButton::messageBox));
    f.Add("ToastUI", F::ComponentRef("uiCamera", &ToastUI::uiCamera));
    f.Add("ToastUI", F::ComponentRef("label", &ToastUI::label));
    f.Add("ToastUI", F::ComponentRef("tweenScale", &ToastUI::tweenScale));
    f.Add("TipsUI", F::ComponentRef("gameTips", &TipsUI::gameTips));
    return true;
  }();
  (void)done;
}

// Drops the references without destroying any box or calling onClose. The template sources stay as
// they were set, and the next slot returns to depth 0 and camera order 100.
void UICommon::Reset() {
  State& s = state();
  s.boxes.clear();
  s.observers.clear();
  Restack();
}
