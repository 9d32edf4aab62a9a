// The SDL2 window on a virtual X server of the test's own (Xvfb): events reach the input, the
// behaviours and the world; the GL backend draws into the window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/gl/GlRenderBackend.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/window/Window.h"

using namespace engine;

namespace {

// An X server for this test program alone, on the first free display it finds.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    // The display number, once the server is ready. It comes in two writes, the number and then
    // a newline: closing the pipe after the first would make the server's second write fail, and
    // the server end itself.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (c == '\n' && !number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class Watcher : public Behaviour {
 public:
  std::vector<std::string> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
};

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new VirtualDisplay;
    if (!display_->name().empty()) setenv("DISPLAY", display_->name().c_str(), 1);
  }
  static void TearDownTestSuite() { delete display_; }
  void SetUp() override {
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start (scripts/deps.sh installs xvfb)";
    std::string error;
    window = Window::Open(320, 240, "test", &error);
    ASSERT_TRUE(window) << error;
  }
  void TearDown() override {
    Graphics::SetBackend(nullptr);
    Input::Reset();
    window.reset();
  }

  static VirtualDisplay* display_;
  std::unique_ptr<Window> window;
};

VirtualDisplay* WindowTest::display_ = nullptr;

TEST_F(WindowTest, OpensWithAGlContextAndDrawsIntoIt) {
  EXPECT_EQ(Screen::width(), 320);
  EXPECT_EQ(Screen::height(), 240);
  auto backend = std::make_unique<GlRenderBackend>(window->TakeSurface());
  GlRenderBackend* gl = backend.get();
  Graphics::SetBackend(std::move(backend));
  World world;
  auto* camera = world.CreateGameObject("camera")->AddComponent<Camera>();
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor({0, 1, 0, 1});
  // Read back before the frame is shown: draw the camera by itself.
  gl->BeginFrame();
  camera->Render();
  auto pixels = gl->ReadPixels(nullptr, 10, 10, 1, 1);
  ASSERT_EQ(pixels.size(), 1u);
  EXPECT_EQ(pixels[0].g, 255);
  EXPECT_EQ(pixels[0].r, 0);
  world.Step(0.02f);  // a whole frame, shown in the window
  EXPECT_EQ(gl->counters().frames, 2);
}

TEST_F(WindowTest, EventsReachTheInputTheBehavioursAndTheWorld) {
  World world;
  auto* watcher = world.CreateGameObject("watcher")->AddComponent<Watcher>();
  Input::SetSource(window->inputSource());
  Input::Attach(world);
  // What the X server itself reported as the window appeared (focus, the pointer's place) is
  // not part of this test: the pointer never moves on the virtual display, so nothing more comes.
  SDL_PumpEvents();
  window->PumpEvents(world);
  world.Step(0.02f);
  watcher->calls.clear();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;
  push(key);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 30;
  down.button.y = 40;
  push(down);
  window->PumpEvents(world);
  world.Step(0.02f);
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The window's y runs down; the screen's up from the bottom.
  EXPECT_EQ(Input::mousePosition(), glm::vec3(30, 240 - 40, 0));

  push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  push(windowEvent(SDL_WINDOWEVENT_RESTORED));
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  window->PumpEvents(world);
  EXPECT_EQ(watcher->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  window->PumpEvents(world);
  EXPECT_TRUE(window->closed());
  EXPECT_TRUE(world.quitRequested());
}

}  // namespace

// A window that SDL can only make with a driver that shows nothing is refused, with the reason.
TEST(WindowWithoutDisplay, IsRefusedWithTheReason) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  EXPECT_FALSE(Window::Open(320, 240, "test", &error));
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_NE(error.find("\"offscreen\""), std::string::npos) << error;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // nothing left half open
}
