/*
 * Opens an EGL display without a window, makes a GL context current and gives it a framebuffer
 * object to act as the screen. Create runs as a chain: display, API, config, context, framebuffer.
 * Handles are stored in the object as they are made, so a late failure drops the unique_ptr and
 * the destructor cleans up. GL calls act on the current context, so Resize and the destructor make
 * this one current first.
 */
#include "engine/gl/HeadlessSurface.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace engine {
namespace {

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// eglGetError also resets the stored error, so this must run once, straight after the failing
// call. When eglChooseConfig succeeds but matches nothing, the text shows 0x3000, which is
// EGL_SUCCESS.
std::string eglError(const char* step) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
  return std::string(step) + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<HeadlessSurface> HeadlessSurface::Create(int width, int height, GlFlavour flavour, std::string* error) {
  std::unique_ptr<HeadlessSurface> surface(new HeadlessSurface);
  surface->flavour_ = flavour;
  // A zero-sized attachment makes a framebuffer incomplete, so sizes are raised to at least 1: 0
  // by -5 becomes 1 by 1.
  surface->width_ = width < 1 ? 1 : width;
  surface->height_ = height < 1 ? 1 : height;

  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    fail(error, "EGL has no surfaceless platform (Mesa's EGL is needed)");
    return nullptr;
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    fail(error, eglError("eglInitialize"));
    return nullptr;
  }
  surface->display_ = display;
  const bool es = flavour == GlFlavour::Es30;
  // eglCreateContext makes a context for the API bound on this thread, so the binding has to come
  // first.
  if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    fail(error, eglError("eglBindAPI"));
    return nullptr;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
    // The surfaceless platform may offer configs without pbuffers; any will do without a surface.
    const EGLint anyConfig[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    if (!eglChooseConfig(display, anyConfig, &config, 1, &count) || count < 1) {
      fail(error, eglError("eglChooseConfig"));
      return nullptr;
    }
  }
  const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLint mobile[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? mobile : desktop);
  if (context == EGL_NO_CONTEXT) {
    fail(error, eglError("eglCreateContext"));
    return nullptr;
  }
  // Stored before the next steps can fail, since the destructor frees the context only if context_
  // is set.
  surface->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    fail(error, eglError("eglMakeCurrent"));
    return nullptr;
  }
  if (!surface->CreateTarget()) {
    fail(error, "the offscreen framebuffer is incomplete");
    return nullptr;
  }
  return surface;
}

// The GL objects go while their context is current; the context is then released, as EGL puts off
// destroying one that is still current. The thread ends with no current context, even if another
// surface's was current before.
HeadlessSurface::~HeadlessSurface() {
  if (context_) {
    MakeCurrent();
    DestroyTarget();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  // The display stays initialised: EGL hands the same one to every surface of the process, and
  // terminating it would unload the driver under whatever else still uses it.
}

void HeadlessSurface::MakeCurrent() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

// Leaves this context current. The framebuffer is made anew and its name may differ, so read
// screenFramebuffer() again afterwards.
void HeadlessSurface::Resize(int width, int height) {
  MakeCurrent();
  DestroyTarget();
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
  CreateTarget();
}

// Uses width_ and height_ as already set, and leaves the new framebuffer bound. One packed
// renderbuffer serves both depth and stencil.
bool HeadlessSurface::CreateTarget() {
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void HeadlessSurface::DestroyTarget() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
}

}  // namespace engine
