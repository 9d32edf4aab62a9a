#include "engine/window/Window.h"

#include <SDL.h>

#include <mutex>

#include "engine/core/World.h"
#include "engine/io/SharedLibrary.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// SDL2 and the many libraries it needs (X11, Wayland, the sound servers, D-Bus) are loaded when
// a window opens, not when the program starts: binding them costs every headless start a few
// milliseconds, for a window most runs never open.
#define WINDOW_SDL_FUNCTIONS(X) \
  X(SDL_CreateWindow)           \
  X(SDL_DestroyWindow)          \
  X(SDL_GL_CreateContext)       \
  X(SDL_GL_DeleteContext)       \
  X(SDL_GL_GetDrawableSize)     \
  X(SDL_GL_MakeCurrent)         \
  X(SDL_GL_SetAttribute)        \
  X(SDL_GL_SetSwapInterval)     \
  X(SDL_GL_SwapWindow)          \
  X(SDL_GetCurrentVideoDriver)   \
  X(SDL_GetError)               \
  X(SDL_GetWindowSize)          \
  X(SDL_InitSubSystem)          \
  X(SDL_PollEvent)              \
  X(SDL_QuitSubSystem)          \
  X(SDL_SetHint)

struct SdlApi {
#define WINDOW_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  WINDOW_SDL_FUNCTIONS(WINDOW_SDL_MEMBER)
#undef WINDOW_SDL_MEMBER
  std::string error;  // why it could not be loaded; empty when every function was found
};

SdlApi LoadSdl() {
  SdlApi api;
  const std::string file = "libSDL2-2.0.so.0";
  void* handle = SharedLibrary::Open(file, api.error);
  if (!handle) return api;
#define WINDOW_SDL_FIND(name) \
  if (!SharedLibrary::Find(handle, file, #name, api.name, api.error)) return api;
  WINDOW_SDL_FUNCTIONS(WINDOW_SDL_FIND)
#undef WINDOW_SDL_FIND
  return api;  // the library stays loaded for the rest of the process
}

const SdlApi& Sdl() {
  static const SdlApi api = LoadSdl();
  return api;
}

// Events wait here between the window's pump and the input's poll at the start of the frame.
class EventQueue : public InputSource {
 public:
  void Push(const InputEvent& e) { events_.push_back(e); }
  std::vector<InputEvent> Poll() override { return std::exchange(events_, {}); }

 private:
  std::vector<InputEvent> events_;
};

class WindowSurface : public GlSurface {
 public:
  WindowSurface(SDL_Window* window, SDL_GLContext context, GlFlavour flavour)
      : window_(window), context_(context), flavour_(flavour) {}
  GlFlavour flavour() const override { return flavour_; }
  void MakeCurrent() override { Sdl().SDL_GL_MakeCurrent(window_, context_); }
  unsigned screenFramebuffer() const override { return 0; }
  int width() const override {
    int w = 0, h = 0;
    Sdl().SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
  }
  int height() const override {
    int w = 0, h = 0;
    Sdl().SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
  }
  void Present() override { Sdl().SDL_GL_SwapWindow(window_); }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  GlFlavour flavour_;
};

KeyCode keyOf(SDL_Keycode k) {
  if ((k >= 'a' && k <= 'z') || (k >= '0' && k <= '9') || k == ' ' || k == '\'' || k == ',' || k == '-' || k == '.' ||
      k == '/' || k == ';' || k == '=' || k == '[' || k == '\\' || k == ']' || k == '`')
    return static_cast<KeyCode>(k);
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    // Escape is also the phone's back key on the desktop.
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_MENU: return KeyCode::Menu;
    case SDLK_AC_BACK: return KeyCode::Back;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  return KeyCode::None;
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlFlavour flavour = GlFlavour::Desktop33;
  bool surfaceTaken = false;
  std::shared_ptr<EventQueue> events = std::make_shared<EventQueue>();
  bool minimised = false;

  ~Impl() {
    if (context) Sdl().SDL_GL_DeleteContext(context);
    if (window) Sdl().SDL_DestroyWindow(window);
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // Window pixels have y down; the engine's screen has y up from the bottom.
  glm::vec2 ToScreen(float x, float y) const {
    int w = 0, h = 0, dw = 0, dh = 0;
    Sdl().SDL_GetWindowSize(window, &w, &h);
    Sdl().SDL_GL_GetDrawableSize(window, &dw, &dh);
    float sx = w > 0 ? static_cast<float>(dw) / w : 1.0f, sy = h > 0 ? static_cast<float>(dh) / h : 1.0f;
    return {x * sx, static_cast<float>(dh) - y * sy};
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(int width, int height, const std::string& title, std::string* error) {
  if (!Sdl().error.empty()) {
    if (error) *error = "no window library: " + Sdl().error;
    return nullptr;
  }
  if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display: ") + Sdl().SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers that draw nowhere: a window nobody can see
  // would run the game blind, so it is refused like a missing display.
  const char* driver = Sdl().SDL_GetCurrentVideoDriver();
  const std::string driverName = driver ? driver : "";
  if (driverName.empty() || driverName == "offscreen" || driverName == "dummy" || driverName == "evdev") {
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (error) {
      *error = "no display: only SDL's \"" + driverName +
               "\" video driver is available, which shows nothing (set DISPLAY or WAYLAND_DISPLAY, "
               "or run under xvfb-run; --screenshot needs no display)";
    }
    return nullptr;
  }
  EngineLog::Info("Window: drawing through SDL's \"" + driverName + "\" video driver");
  auto impl = std::make_unique<Impl>();
  // Touches arrive as touches; the mouse is the mouse (no copies of one as the other).
  Sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  Sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  impl->window = Sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl->window) {
    if (error) *error = std::string("cannot open a window: ") + Sdl().SDL_GetError();
    return nullptr;
  }
  Sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Sdl().SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Desktop GL 3.3 core first, then OpenGL ES 3.0 (what a phone has).
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  impl->context = Sdl().SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    impl->context = Sdl().SDL_GL_CreateContext(impl->window);
    impl->flavour = GlFlavour::Es30;
  }
  if (!impl->context) {
    if (error) *error = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + Sdl().SDL_GetError();
    return nullptr;
  }
  Sdl().SDL_GL_SetSwapInterval(1);
  std::unique_ptr<Window> window(new Window(std::move(impl)));
  Screen::SetResolution(window->width(), window->height());
  return window;
}

std::unique_ptr<GlSurface> Window::TakeSurface() {
  if (impl_->surfaceTaken) return nullptr;
  impl_->surfaceTaken = true;
  return std::make_unique<WindowSurface>(impl_->window, impl_->context, impl_->flavour);
}

std::shared_ptr<InputSource> Window::inputSource() const { return impl_->events; }

int Window::width() const {
  int w = 0, h = 0;
  Sdl().SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  Sdl().SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void Window::PumpEvents(World& world) {
  SDL_Event e;
  auto& queue = *impl_->events;
  while (Sdl().SDL_PollEvent(&e)) {
    InputEvent in;
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        world.Quit(0);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: Screen::SetResolution(width(), height()); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: world.SendApplicationFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: world.SendApplicationFocus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED:
            if (!impl_->minimised) world.SendApplicationPause(true);
            impl_->minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            if (impl_->minimised) world.SendApplicationPause(false);
            impl_->minimised = false;
            break;
          case SDL_WINDOWEVENT_LEAVE: break;
          default: break;
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.kind = InputEvent::Kind::MouseMove;
        in.position = impl_->ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        queue.Push(in);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0) break;
        InputEvent move;
        move.kind = InputEvent::Kind::MouseMove;
        move.position = impl_->ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        queue.Push(move);
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
        in.button = button;
        in.position = move.position;
        queue.Push(in);
        break;
      }
      case SDL_MOUSEWHEEL:
        in.kind = InputEvent::Kind::Scroll;
        in.value = e.wheel.preciseY;
        queue.Push(in);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        in.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchDown
                : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp : InputEvent::Kind::TouchMove;
        // Fingers come with positions from 0 to 1 across the window.
        in.finger = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
        in.position = {e.tfinger.x * static_cast<float>(width()), (1.0f - e.tfinger.y) * static_cast<float>(height())};
        queue.Push(in);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;
        in.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        in.key = keyOf(e.key.keysym.sym);
        if (in.key != KeyCode::None) queue.Push(in);
        break;
      default: break;
    }
  }
}

}  // namespace engine
