#pragma once
// The headless client's screen: the progress screen's status line and bar, updated in place,
// each prompt's text with its numbered buttons, and toasts. A prompt is answered by the button
// number given with --answer, or by a digit typed on the terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Object.h"

class MessageBox;
class MyDownloadingUI;

namespace engine {
class World;
}

class TerminalScreen {
 public:
  // No answers: each prompt waits for a key. `out` is where the screen is drawn. With
  // `clickable` the player can also press a prompt's buttons in a window, so a prompt is never
  // taken as unanswerable.
  TerminalScreen(std::vector<int> answers, std::FILE* out, bool clickable = false);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Once per frame, before the world steps.
  void Frame(engine::World& world);

  // The player ended the game by a prompt's button (its action asked the application to quit).
  bool playerLeft() const { return playerLeft_; }
  // A prompt waits for a key, but no answers were given and standard input has ended: nobody
  // can answer it.
  bool unanswerable() const { return unanswerable_; }

  // Game time a prompt is shown before a given answer presses it, as a person would take.
  static constexpr double kAnswerDelaySeconds = 1.0;

 private:
  void DrawProgress(engine::World& world);
  void EndProgressLine();
  void Answer();
  void Describe(MessageBox& box, const char* heading);

  int NextAnswer();

  std::vector<int> answers_;
  size_t answered_ = 0;
  std::FILE* out_;
  bool interactive_;
  bool clickable_;
  int observer_ = 0;
  engine::Ref<MessageBox> offered_;       // described and waiting for its answer
  engine::Ref<MessageBox> lastAnswered_;
  std::string lastLine_;
  bool lineOpen_ = false;
  double offeredAt_ = 0;
  bool playerLeft_ = false;
  bool unanswerable_ = false;
  bool inputEnded_ = false;  // standard input is at its end

};
