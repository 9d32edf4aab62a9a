#include "app/TerminalScreen.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "client/script/LuaManager.h"
#include "client/ui/MessageBox.h"
#include "client/ui/UICommon.h"
#include "client/update/MyDownloadingUI.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

TerminalScreen::TerminalScreen(std::vector<int> answers, std::FILE* out, bool clickable)
    : answers_(std::move(answers)), out_(out), interactive_(isatty(fileno(out)) != 0), clickable_(clickable) {
  UICommon::Observer observer;
  observer.onOpen = [this](MessageBox& box) {
    Describe(box, "[prompt]");
    offered_ = &box;
    offeredAt_ = engine::Time::unscaledTime();
  };
  observer.onToast = [this](const std::string& text) {
    EndProgressLine();
    std::fprintf(out_, "[toast] %s\n", text.c_str());
    std::fflush(out_);
  };
  observer.onPressed = [this](MessageBox*) {
    engine::World* world = engine::World::Current();
    if (world && world->quitRequested() && world->exitCode() == 0) playerLeft_ = true;
  };
  observer_ = UICommon::AddObserver(std::move(observer));
  LuaManager::SetPrintEcho([this](std::string_view text) {
    EndProgressLine();
    std::fprintf(out_, "[script] %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(out_);
  });
}

TerminalScreen::~TerminalScreen() {
  UICommon::RemoveObserver(observer_);
  LuaManager::SetPrintEcho(nullptr);
  EndProgressLine();
}

void TerminalScreen::Frame(engine::World& world) {
  Answer();
  DrawProgress(world);
}

void TerminalScreen::Answer() {
  // The box on top is the one the player faces; a box that stays open after its answer (the
  // upgrade offer) or comes back on top (after the quit question) is offered again.
  MessageBox* box = UICommon::topBox();
  if (!box) return;
  bool again = lastAnswered_.Get() == box;
  // With the given answers used up, the last one repeats for new boxes but is not pressed on the
  // same box again, which would repeat its action every frame.
  if (again && !answers_.empty() && answered_ >= answers_.size()) return;
  if (offered_.Get() != box) {
    offered_ = box;
    offeredAt_ = engine::Time::unscaledTime();
    Describe(*box, "[prompt]");
  }
  int number = 0;
  if (!answers_.empty()) {
    if (engine::Time::unscaledTime() - offeredAt_ < kAnswerDelaySeconds) return;
    number = NextAnswer();
  } else {
    // Polled so the frames go on (countdowns, downloads) while the prompt waits for a key.
    if (inputEnded_) return;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return;
    char c = 0;
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
      inputEnded_ = true;
      unanswerable_ = !clickable_;  // no key will ever come (a click in the window still may)
      return;
    }
    if (got != 1 || c < '1' || c > '9') return;
    number = c - '0';
  }
  lastAnswered_ = box;
  offered_ = nullptr;
  std::fprintf(out_, "[answer] %d\n", number);
  std::fflush(out_);
  if (!box->PressButton(number)) std::fprintf(out_, "[answer] no button %d\n", number);
}

void TerminalScreen::Describe(MessageBox& box, const char* heading) {
  EndProgressLine();
  std::fprintf(out_, "\n%s %s\n", heading, box.text().c_str());
  if (box.countdown > 0) std::fprintf(out_, "  countdown %s\n", MessageBox::FormatCountdown(box.countdown).c_str());
  auto labels = box.buttonLabels();
  for (size_t i = 0; i < labels.size(); ++i) std::fprintf(out_, "  %zu) %s\n", i + 1, labels[i].c_str());
  if (answers_.empty()) std::fprintf(out_, "  press a number: ");
  std::fflush(out_);
}

int TerminalScreen::NextAnswer() {
  if (answers_.empty()) return 0;
  return answers_[std::min(answered_++, answers_.size() - 1)];
}

void TerminalScreen::DrawProgress(engine::World& world) {
  engine::GameObject* go = world.Find(MyDownloadingUI::kObjectName);
  auto* screen = go ? go->GetComponent<MyDownloadingUI>() : nullptr;
  if (!screen) {
    EndProgressLine();
    return;
  }
  float p = std::clamp(screen->progress(), 0.0f, 1.0f);
  constexpr int kWidth = 30;
  int filled = static_cast<int>(std::lround(p * kWidth));
  std::string line = "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
                     std::to_string(static_cast<int>(std::lround(p * 100))) + "% " + screen->infoText();
  // The bytes beside it, on the same line.
  if (!screen->bytesText().empty()) {
    std::string bytes = screen->bytesText();
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at)) bytes.replace(at, 1, "; ");
    line += " | " + bytes;
  }
  if (line == lastLine_) return;
  lastLine_ = line;
  if (interactive_) {
    std::fprintf(out_, "\r\033[K%s", line.c_str());
    lineOpen_ = true;
  } else {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

void TerminalScreen::EndProgressLine() {
  if (lineOpen_) std::fprintf(out_, "\n");
  lineOpen_ = false;
}
