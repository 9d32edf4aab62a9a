#pragma once
// The framework's dialogs: message boxes stacked above each other (each newer box lies 10
// further along z and draws with the next camera order, from 100 up), toasts, and the quit
// confirmation. Texts come in already localised.
//
// Programs without a screen (the headless client, tests) watch boxes open and close through an
// observer and press their buttons with MessageBox::PressButton.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "client/ui/MessageBox.h"
#include "client/ui/MessageBoxButton.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class ToastUI;

class UICommon {
 public:
  using Action = MessageBoxButton::Action;
  // Makes a live copy of a template by name, or null when there is none.
  using TemplateSource = std::function<engine::GameObject*(std::string_view name)>;

  static constexpr const char* kMessageBoxTemplate = "MessageBox.prefab";
  static constexpr const char* kToastTemplate = "ToastUI.prefab";
  static constexpr const char* kBuiltInMessageBoxTemplate = "MessageBox";
  static constexpr int kBaseDepthOffset = 0;
  static constexpr int kDepthStep = 10;
  static constexpr int kBaseCameraOrder = 100;
  static const glm::vec3 kLeftButtonPosition;
  static const glm::vec3 kRightButtonPosition;
  static const glm::vec3 kSingleButtonPosition;

  // Shows a box with one button, or two when label2 is given. A countdown above 0 runs on the
  // box. Null (and an error line) when the template cannot be made.
  static MessageBox* ShowMessageBox(std::string text, std::string label1, Action action1,
                                    std::optional<std::string> label2 = std::nullopt, Action action2 = nullptr,
                                    int countdown = 0);
  // The same from the built-in template, for use before any bundle is open.
  static MessageBox* ShowMessageBoxInInitial(std::string text, std::string label1, Action action1,
                                             std::optional<std::string> label2 = std::nullopt,
                                             Action action2 = nullptr, int countdown = 0);
  // Takes the box and every newer one off the stack, destroying the newer ones. A box that is
  // not on the stack changes nothing.
  static void RemoveMessageBox(MessageBox* box);
  static ToastUI* ShowToast(std::string text);
  // "ask_leave_game" with "yes" (the application ends) and "no" (the box closes).
  static MessageBox* AskQuitGame();

  // The open boxes, oldest first.
  static std::vector<MessageBox*> openBoxes();
  static MessageBox* topBox();
  static int nextDepthOffset();
  static int nextCameraOrder();

  // Where templates come from. The bundle source serves the box and toast templates (by
  // default the bundle manager, which falls back to the built-in resources); the built-in
  // source the box for the first scenes (by default the built-in resources). A null source
  // restores the default.
  static void SetTemplateSource(TemplateSource source);
  static void SetBuiltInTemplateSource(TemplateSource source);

  struct Observer {
    std::function<void(MessageBox& box)> onOpen = nullptr;   // after the box is filled and stacked
    std::function<void(MessageBox& box)> onClose = nullptr;  // as the box leaves the stack
    std::function<void(const std::string& text)> onToast = nullptr;
    // after a button's action has run (the box may be gone by then: null)
    std::function<void(MessageBox* box)> onPressed = nullptr;
  };
  static int AddObserver(Observer observer);
  static void RemoveObserver(int id);
  // Tells the observers that a button of `box` was pressed and its action has run.
  static void NotifyPressed(MessageBox* box);

  // Registers MessageBox, MessageBoxButton, ToastUI and TipsUI and their fields for templates
  // (and the widget kit's types). Runs once.
  static void RegisterComponentTypes();

  // Forgets the stack and the observers (a new world, tests).
  static void Reset();

 private:
  static MessageBox* Show(engine::GameObject* copy, std::string text, std::string label1, Action action1,
                          std::optional<std::string> label2, Action action2, int countdown);
  static void Restack();
};
