#pragma once
// GLSL programs of shaders, compiled on first use for each pass with the version line of the
// context's flavour, and the uniforms each program declares (so a draw sets only those).
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/gl/GlSurface.h"

namespace engine {

class Shader;

struct GlUniform {
  std::string name;
  unsigned type = 0;  // GL type enum
  int location = -1;
};

struct GlProgram {
  unsigned id = 0;
  int model = -1;
  int viewProj = -1;
  std::vector<GlUniform> uniforms;  // everything else the program declares
};

class GlPrograms {
 public:
  explicit GlPrograms(GlFlavour flavour) : flavour_(flavour) {}
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // The program of the shader's pass (none: the built-in sprite program). A shader whose
  // sources fail to compile draws with the built-in program of its name, or the sprite one;
  // the compiler's words go to the engine log once.
  const GlProgram& Get(const Shader* shader, int pass);
  // The program that copies a texture (blits without a material).
  const GlProgram& Copy();
  // Drops programs of shaders that are gone.
  void Sweep();

  // The version line and precision statements the flavour's GLSL starts with.
  std::string Prelude(bool fragment, int pass) const;
  // The built-in sources of a shader name; false when there are none.
  static bool BuiltinSources(const std::string& name, std::string* vertex, std::string* fragment);

  int linkedCount() const { return linked_; }

 private:
  struct Entry {
    Handle owner;
    GlProgram program;
  };
  GlProgram Build(const std::string& name, const std::string& vertex, const std::string& fragment, int pass);

  GlFlavour flavour_;
  std::unordered_map<long long, Entry> programs_;  // instance id * 16 + pass
  std::unordered_map<std::string, GlProgram> builtins_;
  int linked_ = 0;
};

}  // namespace engine
