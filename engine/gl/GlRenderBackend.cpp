/*
 * Draws meshes, blits images and reads pixels through OpenGL, keeping GPU copies of meshes,
 * textures and render targets keyed by instance id. Each copy remembers its owner's handle along
 * with a version or a size, so it is renewed on use when stale and freed by Sweep once the owner
 * is gone. A frame runs BeginFrame, then BeginCamera, draws and EndCamera for each camera, then
 * EndFrame. Work on another target within a camera puts the camera's target back afterwards.
 */
#include "engine/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// These must match the layout locations in the common vertex shader of the GL programs.
constexpr GLuint kPosition = 0, kUV = 1, kColour = 2, kNormal = 3;

// Mipmaps apply only when minifying; GL accepts no mipmap filter for magnifying, so Trilinear
// becomes plain linear there.
GLenum filterOf(FilterMode mode, bool minifying) {
  switch (mode) {
    case FilterMode::Point: return GL_NEAREST;
    case FilterMode::Bilinear: return GL_LINEAR;
    case FilterMode::Trilinear: return minifying ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  }
  return GL_LINEAR;
}

GLenum factorOf(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

// An area given as fractions of a target (x, y, width, height), in whole pixels of a w x h target.
glm::ivec4 pixelsOf(const glm::vec4& area, int w, int h) {
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Both edges are rounded and the size is their difference, so areas that touch share an edge
  // without gap or overlap. On a width of 101, the left half spans 0 to 51 and the right half 51
  // to 101, giving 51 and 50 pixels.
  const int x0 = static_cast<int>(std::clamp(area.x, 0.0f, 1.0f) * fw + 0.5f);
  const int y0 = static_cast<int>(std::clamp(area.y, 0.0f, 1.0f) * fh + 0.5f);
  const int x1 = static_cast<int>(std::clamp(area.x + area.z, 0.0f, 1.0f) * fw + 0.5f);
  const int y1 = static_cast<int>(std::clamp(area.y + area.w, 0.0f, 1.0f) * fh + 0.5f);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void deleteTexture(unsigned id) {
  if (id) glDeleteTextures(1, &id);
}

}  // namespace

// programs_ is initialised from surface_, so surface_ must be declared before it in the class.
// Destruction then runs the other way, and the programs are deleted while the surface still
// exists.
GlRenderBackend::GlRenderBackend(std::unique_ptr<GlSurface> surface)
    : surface_(std::move(surface)), programs_(surface_->flavour()) {
  surface_->MakeCurrent();
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps, and this texture has only level 0; without a
  // plain filter it would count as incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The quad blits draw: positions across the whole target, texture coordinates 0..1.
  const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
  glEnableVertexAttribArray(kUV);
  // Each vertex is five floats, three for position and two for texture coordinates, so the stride
  // is 20 bytes and the coordinates start at byte 12. Colour and normal stay disabled here, which
  // lets Blit supply them as constants.
  glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

GlRenderBackend::~GlRenderBackend() {
  // Deletions act on the current context, so this one is selected first. It also serves programs_,
  // whose destructor runs after this body.
  surface_->MakeCurrent();
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) deleteTexture(t.id);
  for (auto& [id, t] : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    deleteTexture(t.colour);
    glDeleteRenderbuffers(1, &t.depth);
  }
  deleteTexture(white_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteBuffers(1, &quadVbo_);
}

void GlRenderBackend::BeginFrame() {
  surface_->MakeCurrent();
  ++counters_.frames;
  // drawCalls keeps running across frames, so EndFrame gets the frame's share by subtraction: 1200
  // now less 1150 at the start is 50. Blits have their own counter.
  drawCallsAtFrameStart_ = counters_.drawCalls;
}

void GlRenderBackend::EndFrame() {
  counters_.lastFrameDrawCalls = counters_.drawCalls - drawCallsAtFrameStart_;
  Sweep();
  surface_->Present();
}

// Frees the GPU copies whose owner's handle no longer resolves. The maps hold handles, so they do
// not keep the owners alive. The context must be current, as it is after BeginFrame.
void GlRenderBackend::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (Object::Resolve(it->second.owner)) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    it = meshes_.erase(it);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (Object::Resolve(it->second.owner)) {
      ++it;
      continue;
    }
    deleteTexture(it->second.id);
    it = textures_.erase(it);
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (Object::Resolve(it->second.owner)) {
      ++it;
      continue;
    }
    glDeleteFramebuffers(1, &it->second.fbo);
    deleteTexture(it->second.colour);
    glDeleteRenderbuffers(1, &it->second.depth);
    it = targets_.erase(it);
  }
  programs_.Sweep();
}

// Returns the mesh's GPU copy, sending data only when the owner or version differs from the last
// upload. It leaves no vertex array bound, so callers bind m.vao themselves before drawing.
GlRenderBackend::GpuMesh& GlRenderBackend::Upload(const Mesh& mesh) {
  GpuMesh& m = meshes_[mesh.GetInstanceID()];
  if (m.vao && m.owner == mesh.GetHandle() && m.version == mesh.version()) return m;
  // The handle is compared as well as the id, so an entry left by another mesh under the same id
  // is refilled. Its GL objects are reused.
  const bool fresh = !m.vao || m.owner != mesh.GetHandle();
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
  }
  m.owner = mesh.GetHandle();
  m.version = mesh.version();
  ++counters_.meshUploads;

  const size_t n = mesh.vertices().size();
  // An optional array counts only when it has exactly one element per vertex; otherwise the mesh
  // is treated as lacking it.
  const bool hasUV = mesh.uv().size() == n && n > 0;
  const bool hasColour = mesh.colors32().size() == n && n > 0;
  const bool hasNormal = mesh.normals().size() == n && n > 0;
  const size_t posBytes = n * sizeof(glm::vec3);
  const size_t uvBytes = hasUV ? n * sizeof(glm::vec2) : 0;
  const size_t colourBytes = hasColour ? n * sizeof(glm::u8vec4) : 0;
  const size_t normalBytes = hasNormal ? n * sizeof(glm::vec3) : 0;
  // The arrays lie one after another, not interleaved. Four vertices with texture coordinates and
  // colours take 48 + 32 + 16 = 96 bytes, with the coordinates at byte 48 and the colours at 80.
  const size_t total = posBytes + uvBytes + colourBytes + normalBytes;
  const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // While the layout (which arrays, how many vertices) stands, only the arrays that changed are
  // sent again: a shared batch whose sprites only moved sends its positions alone.
  const bool relayout = fresh || total != m.vboBytes || n != m.vertexCount || hasUV != m.hasUV ||
                        hasColour != m.hasColour || hasNormal != m.hasNormal;
  // Has to follow the relayout test, which compares against the previous values of these fields.
  m.hasUV = hasUV, m.hasColour = hasColour, m.hasNormal = hasNormal;
  m.vertexCount = n;

  // The vertex array records the attribute pointers and the index buffer binding, so it must be
  // bound before any of them is set.
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  // Same size: the buffer is rewritten in place rather than made anew.
  if (total != m.vboBytes) {
    // New storage starts with undefined contents. That is fine because a changed total also makes
    // relayout true, so every present array is sent below.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, usage);
    m.vboBytes = total;
  }
  size_t offset = 0;
  // Sends one array if it changed and moves offset past it, sent or not, so the next array finds
  // its place. The calls below must therefore keep their order. A missing array takes no space,
  // and its attribute is switched off so that the draw's constant is read.
  auto block = [&](GLuint attribute, bool present, const void* data, size_t bytes, GLint size, GLenum type,
                   GLboolean normalise, int part) {
    if (!present) {
      if (relayout) glDisableVertexAttribArray(attribute);
      return;
    }
    if (relayout || m.parts[part] != mesh.partVersion(part)) {
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
      counters_.meshBytesUploaded += static_cast<long long>(bytes);
    }
    if (relayout) {
      glEnableVertexAttribArray(attribute);
      glVertexAttribPointer(attribute, size, type, normalise, 0, reinterpret_cast<void*>(offset));
    }
    offset += bytes;
  };
  block(kPosition, n > 0, mesh.vertices().data(), posBytes, 3, GL_FLOAT, GL_FALSE, 0);
  block(kUV, hasUV, mesh.uv().data(), uvBytes, 2, GL_FLOAT, GL_FALSE, 1);
  // GL_TRUE maps colour bytes 0..255 to 0..1 for the shader. The last argument is the mesh's own
  // part number, which is not the attribute location.
  block(kColour, hasColour, mesh.colors32().data(), colourBytes, 4, GL_UNSIGNED_BYTE, GL_TRUE, 3);
  block(kNormal, hasNormal, mesh.normals().data(), normalBytes, 3, GL_FLOAT, GL_FALSE, 4);

  const auto& indices = mesh.triangles();
  const size_t indexBytes = indices.size() * sizeof(uint32_t);
  constexpr int kIndexPart = 5;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  // A changed size needs new storage, filled in the same call. At the same size the indices are
  // sent only for a new owner or a changed index part.
  if (indexBytes != m.iboBytes) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices.data(), usage);
    m.iboBytes = indexBytes;
    counters_.meshBytesUploaded += static_cast<long long>(indexBytes);
  } else if (indexBytes && (fresh || m.parts[kIndexPart] != mesh.partVersion(kIndexPart))) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices.data());
    counters_.meshBytesUploaded += static_cast<long long>(indexBytes);
  }
  // Done last, because the tests above compare against the versions of the previous upload.
  for (int i = 0; i < Mesh::kParts; ++i) m.parts[i] = mesh.partVersion(i);
  m.indexCount = static_cast<int>(indices.size());
  glBindVertexArray(0);
  return m;
}

// Gives the GL texture to sample, uploading it first if it is stale. Null, a texture of another
// kind, and pixels that are empty or do not fit the size all give the white texture, which leaves
// a tint unchanged. An upload binds to whichever texture unit is active.
unsigned GlRenderBackend::TextureId(Texture* texture) {
  if (!texture) return white_;
  if (auto* rt = dynamic_cast<RenderTexture*>(texture)) return Target(*rt).colour;
  auto* t2d = dynamic_cast<Texture2D*>(texture);
  if (!t2d) return white_;
  GpuTexture& t = textures_[t2d->GetInstanceID()];
  if (t.id && t.owner == t2d->GetHandle() && t.version == t2d->version()) return t.id;
  const auto& pixels = t2d->GetPixels32();
  if (pixels.size() != static_cast<size_t>(t2d->width()) * t2d->height() || pixels.empty()) return white_;
  if (!t.id) glGenTextures(1, &t.id);
  t.owner = t2d->GetHandle();
  // Recorded only once the pixels have passed the size test, so a texture that gave white is tried
  // again on its next use.
  t.version = t2d->version();
  ++counters_.textureUploads;
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Rows are kept bottom-up, as GL reads them.
  if (t.width == t2d->width() && t.height == t2d->height())
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2d->width(), t2d->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  t.width = t2d->width();
  t.height = t2d->height();
  const FilterMode filter = t2d->filterMode();
  // The calls above write level 0 only, so the smaller levels must be made again after each
  // upload.
  if (filter == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
  // Filter and wrap are set only on this upload path, so a change to them shows once version() or
  // the owner differs.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filterOf(filter, true)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filterOf(filter, false)));
  const GLint wrap = t2d->wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return t.id;
}

// Returns the target's GL objects, making them anew when the owner or the size differs. The new
// images start with undefined contents, so a clear or a full draw has to come before they are
// read.
GlRenderBackend::GpuTarget& GlRenderBackend::Target(RenderTexture& texture) {
  GpuTarget& t = targets_[texture.GetInstanceID()];
  if (t.fbo && t.owner == texture.GetHandle() && t.width == texture.width() && t.height == texture.height())
    return t;
  if (t.fbo) {
    glDeleteFramebuffers(1, &t.fbo);
    deleteTexture(t.colour);
    glDeleteRenderbuffers(1, &t.depth);
  }
  ++counters_.targetsMade;
  t.owner = texture.GetHandle();
  t.width = texture.width();
  t.height = texture.height();
  GLint previous = 0;
  // Sampling a render texture can lead here in the middle of a draw, so the current framebuffer is
  // restored at the end. It is read after the old one is deleted: deleting a bound framebuffer
  // resets the binding to 0, so no dead name is restored.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenTextures(1, &t.colour);
  glBindTexture(GL_TEXTURE_2D, t.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const GLint filter = texture.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
  // Every target gets a depth buffer: a camera drawing into it may test depth.
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return t;
}

// Null stands for the screen, here and in the other methods that take a target. Target may create
// objects, but it restores the earlier binding, so this bind is the one that holds.
void GlRenderBackend::BindTarget(RenderTexture* target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target ? Target(*target).fbo : surface_->screenFramebuffer());
  if (target) target->MarkDrawn();
}

// Stays in force until EndCamera, and target is kept as a plain pointer, so it must outlive that
// span. The camera's rect is applied on the screen only; a render texture is used whole.
void GlRenderBackend::BeginCamera(const Camera& camera, RenderTexture* target) {
  BindTarget(target);
  cameraTarget_ = target;
  inCamera_ = true;
  if (target) {
    viewport_ = {0, 0, target->width(), target->height()};
  } else {
    viewport_ = pixelsOf(camera.rect(), surface_->width(), surface_->height());
  }
  glViewport(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
  // Clears reach only the camera's part of the target.
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
  // Read right to left: world to camera, then camera to clip space.
  viewProj_ = camera.projectionMatrix() * camera.worldToCameraMatrix();
}

void GlRenderBackend::EndCamera(const Camera&) {
  glDisable(GL_SCISSOR_TEST);
  inCamera_ = false;
  cameraTarget_ = nullptr;
}

void GlRenderBackend::Clear(RenderTexture* target, bool colour, bool depth, const glm::vec4& clearColour) {
  // Within a camera, its own target is already bound with the scissor set, so the clear stays
  // inside the camera's area. Any other target is bound here and cleared whole.
  if (!inCamera_ || target != cameraTarget_) {
    BindTarget(target);
    glDisable(GL_SCISSOR_TEST);
  }
  GLbitfield bits = 0;
  if (colour) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clearColour.r, clearColour.g, clearColour.b, clearColour.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    // glClear obeys the write masks, and an earlier draw may have left depth writes off.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  }
  // The masks may no longer match lastStates_, so the next ApplyStates must set everything again.
  statesKnown_ = false;
  if (bits) glClear(bits);
  // The scissor box itself was not changed, so binding the target and enabling the test is enough
  // to go back.
  if (inCamera_ && target != cameraTarget_) {
    BindTarget(cameraTarget_);
    glEnable(GL_SCISSOR_TEST);
  }
}

// Skips the GL calls when the states equal the last ones applied. Code that changes blending,
// depth, culling or write masks elsewhere must reset statesKnown_, or the next draw may keep the
// wrong state.
void GlRenderBackend::ApplyStates(const ShaderStates& s) {
  if (statesKnown_ && s == lastStates_) return;
  statesKnown_ = true;
  lastStates_ = s;
  switch (s.blend) {
    case BlendMode::Off: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha of the target builds up as coverage, so a drawn-into texture composes again.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // Adds colour scaled by source alpha and keeps the target's alpha as it is.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case BlendMode::Premultiplied:
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Factors:
      glEnable(GL_BLEND);
      glBlendFunc(factorOf(s.srcFactor), factorOf(s.dstFactor));
      break;
  }
  // Disabling the depth test in GL also stops depth writes, so Always with writing keeps the test
  // on and uses GL_ALWAYS.
  if (s.depthTest == DepthTest::Always && !s.depthWrite) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(s.depthTest == DepthTest::Always ? GL_ALWAYS : s.depthTest == DepthTest::Less ? GL_LESS : GL_LEQUAL);
  }
  glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  if (s.cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
  }
}

// Fills the uniforms of the program in use, so glUseProgram must come first. A material's value
// goes before the global of the same name, and mainTexture, when given, replaces the material's
// _MainTex.
void GlRenderBackend::SetUniforms(const GlProgram& program, const Material* material, Texture* mainTexture) {
  auto textureOf = [&](const std::string& name) -> std::shared_ptr<Texture> {
    if (material && material->HasProperty(name)) return material->GetTexture(name);
    return Shader::GetGlobalTexture(name);
  };
  int unit = 0;
  for (const GlUniform& u : program.uniforms) {
    switch (u.type) {
      case GL_SAMPLER_2D: {
        // Units are counted as they were at link time, one for each sampler in list order. The
        // unit is made active before TextureId runs, so an upload binds here and not over another
        // sampler's texture.
        glActiveTexture(GL_TEXTURE0 + unit++);
        if (u.name == "_MainTex" && mainTexture) {
          glBindTexture(GL_TEXTURE_2D, TextureId(mainTexture));
        } else {
          auto t = textureOf(u.name);
          glBindTexture(GL_TEXTURE_2D, TextureId(t.get()));
        }
        break;
      }
      case GL_FLOAT: {
        float v = material && material->HasProperty(u.name) ? material->GetFloat(u.name) : Shader::GetGlobalFloat(u.name);
        glUniform1f(u.location, v);
        break;
      }
      case GL_INT: glUniform1i(u.location, material ? material->GetInt(u.name) : 0); break;
      case GL_FLOAT_VEC2:
      case GL_FLOAT_VEC3:
      case GL_FLOAT_VEC4: {
        // Starts as all ones, so a _Color that nobody has set leaves the image untinted.
        glm::vec4 v(1.0f);
        constexpr std::string_view kTexel = "_TexelSize";
        if (u.name.size() > kTexel.size() && u.name.ends_with(kTexel)) {
          std::string base = u.name.substr(0, u.name.size() - kTexel.size());
          Texture* t = base == "_MainTex" && mainTexture ? mainTexture : textureOf(base).get();
          float w = t ? static_cast<float>(std::max(t->width(), 1)) : 1.0f;
          float h = t ? static_cast<float>(std::max(t->height(), 1)) : 1.0f;
          // A 256 x 128 texture gives (1/256, 1/128, 256, 128), so xy is the step to the next
          // texel; with no texture every component is 1.
          v = {1.0f / w, 1.0f / h, w, h};
        } else if (material && material->colors().count(u.name)) {
          v = material->GetColor(u.name);
        } else if (material && material->HasProperty(u.name)) {
          const ShaderProperty* p = material->shader() ? material->shader()->FindProperty(u.name) : nullptr;
          // The property's declared type decides which getter is used; without a shader or a
          // declaration it is read as a vector.
          v = p && p->type == ShaderPropertyType::Color ? material->GetColor(u.name) : material->GetVector(u.name);
        } else if (u.name != "_Color") {
          v = Shader::GetGlobalVector(u.name);
        }
        if (u.type == GL_FLOAT_VEC4) glUniform4fv(u.location, 1, glm::value_ptr(v));
        else if (u.type == GL_FLOAT_VEC3) glUniform3fv(u.location, 1, glm::value_ptr(v));
        else glUniform2fv(u.location, 1, glm::value_ptr(v));
        break;
      }
      default: break;
    }
  }
  // TextureId and Target bind to the active unit, so later uploads expect to start from unit 0.
  glActiveTexture(GL_TEXTURE0);
}

// Within a camera the mesh uses that camera's matrix and viewport. Outside one, an identity matrix
// takes its place, so model maps the vertices straight to clip space. Empty meshes return before
// any GL state is touched.
void GlRenderBackend::DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, int pass) {
  if (mesh.vertices().empty() || mesh.triangles().empty()) return;
  const bool outside = !inCamera_;
  if (outside) {
    // Drawn now, outside a camera: into the active render texture, in its own clip space.
    RenderTexture* target = RenderTexture::active().get();
    BindTarget(target);
    glViewport(0, 0, target ? target->width() : surface_->width(), target ? target->height() : surface_->height());
  }
  GpuMesh& m = Upload(mesh);
  const Shader* shader = material.shader().get();
  const GlProgram& program = programs_.Get(shader, pass);
  // Id 0 means that even the fallback failed to build, so there is nothing to draw with.
  if (!program.id) return;
  glUseProgram(program.id);
  ApplyStates(material.renderStates());
  const glm::mat4 viewProj = outside ? glm::mat4(1.0f) : viewProj_;
  glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  SetUniforms(program, &material, nullptr);
  glBindVertexArray(m.vao);
  // Attributes a mesh lacks read these constants.
  if (!m.hasUV) glVertexAttrib2f(kUV, 0.0f, 0.0f);
  // Constant attribute values belong to the context and not to the vertex array, so they are set
  // again for each draw that needs them. White leaves the shader's colour unchanged.
  if (!m.hasColour) glVertexAttrib4f(kColour, 1.0f, 1.0f, 1.0f, 1.0f);
  if (!m.hasNormal) glVertexAttrib3f(kNormal, 0.0f, 0.0f, -1.0f);
  // The null pointer is byte offset 0 into the index buffer recorded in m.vao.
  glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  ++counters_.drawCalls;
}

// Draws source over the whole destination, through the material's pass or as a plain copy when
// there is no material. Outside a camera the destination stays bound afterwards.
void GlRenderBackend::Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) {
  if (source && source == destination) return;  // reading and writing one image is undefined
  ++counters_.blits;
  const GlProgram& program = material ? programs_.Get(material->shader().get(), pass) : programs_.Copy();
  if (!program.id) return;
  // Bound textures first: making a render target's copy may bind framebuffers.
  if (source) TextureId(source);
  BindTarget(destination);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, destination ? destination->width() : surface_->width(),
             destination ? destination->height() : surface_->height());
  glUseProgram(program.id);
  // Going through ApplyStates keeps lastStates_ true to GL, so the next mesh draw sets its own
  // states again where they differ.
  ApplyStates({BlendMode::Off, DepthTest::Always, false, CullMode::Off});
  const glm::mat4 identity(1.0f);
  glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(identity));
  glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, glm::value_ptr(identity));
  SetUniforms(program, material, source);
  glBindVertexArray(quadVao_);
  glVertexAttrib4f(kColour, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib3f(kNormal, 0.0f, 0.0f, -1.0f);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  // The viewport needs restoring too, because it was set to the size of the destination.
  if (inCamera_) {
    BindTarget(cameraTarget_);
    glViewport(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
    glEnable(GL_SCISSOR_TEST);
  }
}

// Copies colour only, from one area to another, each given as fractions of its own target.
// Different sizes stretch the image. Two nulls mean the screen on both sides and return at once.
void GlRenderBackend::CopyTarget(RenderTexture* source, RenderTexture* destination, const glm::vec4& sourceArea,
                                 const glm::vec4& destinationArea) {
  if (source == destination) return;
  ++counters_.blits;
  // Both framebuffers are looked up before either is bound, since making a target rebinds
  // GL_FRAMEBUFFER, which covers the read and the draw side.
  const unsigned from = source ? Target(*source).fbo : surface_->screenFramebuffer();
  const unsigned to = destination ? Target(*destination).fbo : surface_->screenFramebuffer();
  const glm::ivec4 s = pixelsOf(sourceArea, source ? source->width() : surface_->width(),
                                source ? source->height() : surface_->height());
  const glm::ivec4 d = pixelsOf(destinationArea, destination ? destination->width() : surface_->width(),
                                destination ? destination->height() : surface_->height());
  // A framebuffer blit obeys the scissor test, so the camera's box would cut off the copy.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  // GL takes corners here, not sizes, hence the sums. Equal sizes copy pixel for pixel; others are
  // smoothed.
  glBlitFramebuffer(s.x, s.y, s.x + s.z, s.y + s.w, d.x, d.y, d.x + d.z, d.y + d.w, GL_COLOR_BUFFER_BIT,
                    s.z == d.z && s.w == d.w ? GL_NEAREST : GL_LINEAR);
  if (destination) destination->MarkDrawn();
  if (inCamera_) {
    BindTarget(cameraTarget_);
    glEnable(GL_SCISSOR_TEST);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, to);
  }
}

// Returns width * height pixels row by row from the bottom, and negative sizes count as 0. The
// framebuffer bound before the call is bound again afterwards.
std::vector<Color32> GlRenderBackend::ReadPixels(RenderTexture* target, int x, int y, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<Color32> out(static_cast<size_t>(width) * height, Color32(0, 0, 0, 0));
  const int tw = target ? target->width() : surface_->width();
  const int th = target ? target->height() : surface_->height();
  // Only the part inside the target is read; the rest stays transparent black.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, tw), y1 = std::min(y + height, th);
  if (x1 <= x0 || y1 <= y0) return out;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, target ? Target(*target).fbo : surface_->screenFramebuffer());
  std::vector<Color32> part(static_cast<size_t>(x1 - x0) * (y1 - y0));
  glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, part.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // Each row is placed by its offset from the requested corner. With x = -2 and width 4, columns 0
  // and 1 of the target land in entries 2 and 3 of the row, and entries 0 and 1 stay transparent.
  for (int row = y0; row < y1; ++row)
    std::copy_n(part.begin() + static_cast<std::ptrdiff_t>(row - y0) * (x1 - x0), x1 - x0,
                out.begin() + static_cast<std::ptrdiff_t>(row - y) * width + (x0 - x));
  return out;
}

}  // namespace engine
