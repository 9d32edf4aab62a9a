/*
 * Compiles and links GLSL programs and caches them with their uniform locations. Get tries a
 * shader's own sources, then the built-in sources of the same name, then the sprite program, and
 * stores the outcome under shader and pass so that a failed build is not repeated. Programs that
 * belong to no shader sit in a second map, which Sweep leaves alone. Building and deleting need
 * the GL context to be current, and a successful build leaves the new program in use.
 */
#include "engine/gl/GlPrograms.h"

#include <epoxy/gl.h>

#include "engine/log/EngineLog.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

// Every program reads the same vertex attributes; a mesh without one gets a constant.
const char* kVertexCommon = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_normal;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_normal = mat3(u_model) * a_normal;
  gl_Position = u_viewProj * u_model * vec4(a_position, 1.0);
}
)";

// Declares the inputs under the names kVertexCommon writes, so the two strings have to change
// together.
const char* kFragmentHead = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_normal;
layout(location = 0) out vec4 fragColor;
)";

struct Builtin {
  const char* name;
  const char* fragment;
};

// Names are matched exactly. The Diffuse light runs from 0.35 on faces turned away to 1.0 on faces
// square to it. BlurOnce picks its branch through the PASS define that Prelude adds, and its
// weights sum to 1 (0.324 + 2 * (0.232 + 0.0855 + 0.0205)), so the blur itself keeps the
// brightness.
const Builtin kBuiltins[] = {
    {"Unlit/Texture", R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
// Sprites of opaque images are tinted through their vertex colours, and a tint on the material
// (white unless set) fades them when the material blends.
void main() { fragColor = texture(_MainTex, v_uv) * v_color * _Color; }
)"},
    {"Custom/SpriteTransparent", R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() { fragColor = texture(_MainTex, v_uv) * v_color * _Color; }
)"},
    {"Mobile/Diffuse", R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() {
  // One light from over the viewer's shoulder, so lit faces read without a light setup.
  vec3 toLight = normalize(vec3(0.3, 0.5, -1.0));
  float lit = 0.35 + 0.65 * max(dot(normalize(v_normal), toLight), 0.0);
  vec4 c = texture(_MainTex, v_uv) * _Color * v_color;
  fragColor = vec4(c.rgb * lit, c.a);
}
)"},
    {"Custom/BlurOnce", R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Parameter;
uniform float _Light;
void main() {
  vec2 texel = _MainTex_TexelSize.xy;
#if PASS == 0
  // Down-sample: four taps around the pixel.
  vec2 o = texel * (0.5 + _Parameter);
  vec4 c = texture(_MainTex, v_uv + vec2(o.x, o.y)) + texture(_MainTex, v_uv + vec2(-o.x, o.y)) +
           texture(_MainTex, v_uv + vec2(o.x, -o.y)) + texture(_MainTex, v_uv + vec2(-o.x, -o.y));
  fragColor = c * 0.25;
#else
  // A seven-tap Gaussian along one axis: pass 1 across, pass 2 down (where the light applies).
  vec2 step = (PASS == 1 ? vec2(texel.x, 0.0) : vec2(0.0, texel.y)) * (1.0 + _Parameter);
  float w[4] = float[4](0.324, 0.232, 0.0855, 0.0205);
  vec4 c = texture(_MainTex, v_uv) * w[0];
  for (int i = 1; i < 4; ++i) {
    c += texture(_MainTex, v_uv + step * float(i)) * w[i];
    c += texture(_MainTex, v_uv - step * float(i)) * w[i];
  }
  fragColor = PASS == 2 ? vec4(c.rgb * _Light, c.a) : c;
#endif
}
)"},
};

// Tied to a position in kBuiltins: moving Custom/SpriteTransparent from index 1 changes the
// fallback program.
const char* kSpriteFragment = kBuiltins[1].fragment;
const char* kCopyFragment = R"(
uniform sampler2D _MainTex;
void main() { fragColor = texture(_MainTex, v_uv); }
)";

// Returns 0 on failure, after adding the compiler's message to log (cut at 2047 characters) and
// deleting the shader object. The caller therefore owns only a non-zero id.
unsigned compile(unsigned stage, const std::string& text, std::string* log) {
  unsigned id = glCreateShader(stage);
  const char* source = text.c_str();
  glShaderSource(id, 1, &source, nullptr);
  glCompileShader(id);
  GLint ok = 0;
  glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[2048] = {};
    glGetShaderInfoLog(id, sizeof buffer, nullptr, buffer);
    *log += buffer;
    glDeleteShader(id);
    return 0;
  }
  return id;
}

}  // namespace

// The context that made the programs must be current. Failed builds are stored with id 0, which
// glDeleteProgram ignores.
GlPrograms::~GlPrograms() {
  for (auto& [key, entry] : programs_) glDeleteProgram(entry.program.id);
  for (auto& [name, program] : builtins_) glDeleteProgram(program.id);
}

std::string GlPrograms::Prelude(bool fragment, int pass) const {
  std::string text = flavour_ == GlFlavour::Es30 ? "#version 300 es\nprecision highp float;\nprecision mediump int;\n"
                                                 : "#version 330 core\n";
  (void)fragment;
  // GLSL wants #version ahead of everything but blanks and comments, so the define follows it.
  // Pass 1 on desktop gives "#version 330 core" and then "#define PASS 1".
  return text + "#define PASS " + std::to_string(pass) + "\n";
}

bool GlPrograms::BuiltinSources(const std::string& name, std::string* vertex, std::string* fragment) {
  for (const Builtin& b : kBuiltins)
    if (name == b.name) {
      *vertex = kVertexCommon;
      *fragment = std::string(kFragmentHead) + b.fragment;
      return true;
    }
  // Both outputs are left as they were, so Get can go on to its next fallback.
  return false;
}

GlProgram GlPrograms::Build(const std::string& name, const std::string& vertex, const std::string& fragment, int pass) {
  std::string log;
  unsigned vs = compile(GL_VERTEX_SHADER, Prelude(false, pass) + vertex, &log);
  // The fragment stage is not compiled once the vertex stage has failed, so the log then holds the
  // vertex errors alone.
  unsigned fs = vs ? compile(GL_FRAGMENT_SHADER, Prelude(true, pass) + fragment, &log) : 0;
  GlProgram program;
  if (vs && fs) {
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buffer[2048] = {};
      glGetProgramInfoLog(program.id, sizeof buffer, nullptr, buffer);
      log += buffer;
      glDeleteProgram(program.id);
      program.id = 0;
    }
  }
  // A linked program no longer needs its stage objects; GL frees those still attached when the
  // program goes.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program.id) {
    EngineLog::Warning("Shader " + name + " (pass " + std::to_string(pass) + ") does not build: " + log);
    return program;
  }
  ++linked_;
  program.model = glGetUniformLocation(program.id, "u_model");
  program.viewProj = glGetUniformLocation(program.id, "u_viewProj");
  GLint count = 0;
  glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
  // glUniform1i writes to the program in use, so this has to come before the sampler units are
  // assigned.
  glUseProgram(program.id);
  // The render backend counts units the same way over the same uniform list, so both loops must
  // keep the same order.
  int unit = 0;
  for (GLint i = 0; i < count; ++i) {
    char uniformName[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program.id, static_cast<GLuint>(i), sizeof uniformName, nullptr, &size, &type, uniformName);
    std::string n = uniformName;
    // The two matrices have their own fields and are set directly by each draw.
    if (n == "u_model" || n == "u_viewProj") continue;
    GlUniform u{n, type, glGetUniformLocation(program.id, uniformName)};
    // Samplers get fixed texture units, in the order the program lists them.
    if (type == GL_SAMPLER_2D) glUniform1i(u.location, unit++);
    program.uniforms.push_back(std::move(u));
  }
  return program;
}

const GlProgram& GlPrograms::Get(const Shader* shader, int pass) {
  if (!shader) {
    auto it = builtins_.find("sprite");
    if (it == builtins_.end())
      it = builtins_.emplace("sprite", Build("sprite", kVertexCommon, std::string(kFragmentHead) + kSpriteFragment, 0)).first;
    return it->second;
  }
  // Out-of-range passes are clamped: with three passes, -1 becomes 0 and 7 becomes 2.
  pass = pass < 0 ? 0 : pass >= shader->passCount() ? shader->passCount() - 1 : pass;
  // Sixteen slots per instance id keep the key unique for passes 0 to 15; id 5 with pass 2 gives
  // 82.
  long long key = static_cast<long long>(shader->GetInstanceID()) * 16 + pass;
  if (auto it = programs_.find(key); it != programs_.end()) return it->second.program;

  std::string vertex, fragment;
  GlProgram program;
  auto& sources = shader->sources();
  auto vs = sources.find("vertex");
  auto fs = sources.find("fragment");
  if (fs != sources.end()) {
    // A shader of ours may give only its fragment stage; it then reads the common varyings.
    vertex = vs != sources.end() ? vs->second : kVertexCommon;
    fragment = fs->second;
    // A source that declares "out vec4 fragColor;" itself contains this text and is left alone,
    // while an assignment such as "fragColor = c;" does not match and gets the common head.
    if (fragment.find("fragColor;") == std::string::npos) fragment = kFragmentHead + fragment;
    program = Build(shader->name(), vertex, fragment, pass);
  }
  if (!program.id && BuiltinSources(shader->name(), &vertex, &fragment))
    program = Build(shader->name(), vertex, fragment, pass);
  // Built anew rather than taken from builtins_, because Sweep deletes an entry's program along
  // with its shader and would take the shared one away.
  if (!program.id) program = Build("sprite", kVertexCommon, std::string(kFragmentHead) + kSpriteFragment, 0);
  // Stored even with id 0, which callers must check for. The returned reference survives later
  // insertions and ends when Sweep erases the entry.
  auto& entry = programs_[key];
  entry = Entry{shader->GetHandle(), program};
  return entry.program;
}

const GlProgram& GlPrograms::Copy() {
  auto it = builtins_.find("copy");
  if (it == builtins_.end())
    it = builtins_.emplace("copy", Build("copy", kVertexCommon, std::string(kFragmentHead) + kCopyFragment, 0)).first;
  return it->second;
}

// Deletes GL objects, so the context must be current. Advancing through erase's return value keeps
// the iterator valid.
void GlPrograms::Sweep() {
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (Object::Resolve(it->second.owner)) {
      ++it;
      continue;
    }
    glDeleteProgram(it->second.program.id);
    it = programs_.erase(it);
  }
}

}  // namespace engine
