#pragma once
// Libraries opened when first needed rather than bound at program start, their functions found
// by name: a run that never needs one does not pay for loading it and all it depends on.
#include <dlfcn.h>

#include <string>

namespace engine::SharedLibrary {

// Opens `file` for the rest of the process; none, with why in `error`.
inline void* Open(const std::string& file, std::string& error) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load " + file + (why ? std::string(": ") + why : std::string());
  }
  return handle;
}

// Points `function` at the library's function `name`; false, with why in `error`, without one.
template <class Function>
bool Find(void* handle, const std::string& file, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!function) error = file + " has no " + name;
  return function != nullptr;
}

}  // namespace engine::SharedLibrary
