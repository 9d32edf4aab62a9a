#pragma once
// The OpenGL backend (OpenGL 3.3 core or OpenGL ES 3.0, one code path). GPU copies of meshes,
// textures and render targets live in tables keyed by the engine object's instance id; each
// remembers the version it was made from, so an unchanged object is never uploaded again, and
// goes when its engine object does (checked at the end of each frame).
#include <memory>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/gl/GlPrograms.h"
#include "engine/gl/GlSurface.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class GlRenderBackend : public RenderBackend {
 public:
  struct Counters {
    long long frames = 0;
    long long drawCalls = 0;
    long long blits = 0;
    long long meshUploads = 0;
    long long meshBytesUploaded = 0;  // vertex and index bytes sent
    long long textureUploads = 0;
    long long targetsMade = 0;
    long long lastFrameDrawCalls = 0;  // draws of the last finished frame
  };

  explicit GlRenderBackend(std::unique_ptr<GlSurface> surface);
  ~GlRenderBackend() override;

  GlSurface& surface() { return *surface_; }
  const Counters& counters() const { return counters_; }
  // Counts since the last reset.
  void ResetCounters() { counters_ = {}; }
  // How many GPU objects the tables hold (meshes, textures, render targets).
  size_t residentCount() const { return meshes_.size() + textures_.size() + targets_.size(); }

  void BeginFrame() override;
  void EndFrame() override;
  void BeginCamera(const Camera& camera, RenderTexture* target) override;
  void EndCamera(const Camera& camera) override;
  void Clear(RenderTexture* target, bool colour, bool depth, const glm::vec4& clearColour) override;
  void DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, int pass) override;
  void Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) override;
  using RenderBackend::CopyTarget;
  void CopyTarget(RenderTexture* source, RenderTexture* destination, const glm::vec4& sourceArea,
                  const glm::vec4& destinationArea) override;
  std::vector<Color32> ReadPixels(RenderTexture* target, int x, int y, int width, int height) override;

  // Drops GPU copies whose engine objects are gone (EndFrame does this too).
  void Sweep();

 private:
  struct GpuMesh {
    Handle owner;
    uint64_t version = 0;
    unsigned vao = 0, vbo = 0, ibo = 0;
    size_t vboBytes = 0, iboBytes = 0;
    int indexCount = 0;
    bool hasUV = false, hasColour = false, hasNormal = false;
    size_t vertexCount = 0;
    uint64_t parts[Mesh::kParts] = {};  // the mesh's array versions last sent
  };
  struct GpuTexture {
    Handle owner;
    uint64_t version = 0;
    unsigned id = 0;
    int width = 0, height = 0;
  };
  struct GpuTarget {
    Handle owner;
    unsigned fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
  };

  GpuMesh& Upload(const Mesh& mesh);
  unsigned TextureId(Texture* texture);
  GpuTarget& Target(RenderTexture& texture);
  void BindTarget(RenderTexture* target);
  void ApplyStates(const ShaderStates& states);
  void SetUniforms(const GlProgram& program, const Material* material, Texture* mainTexture);

  std::unique_ptr<GlSurface> surface_;
  GlPrograms programs_;
  std::unordered_map<int, GpuMesh> meshes_;
  std::unordered_map<int, GpuTexture> textures_;
  std::unordered_map<int, GpuTarget> targets_;
  unsigned white_ = 0;
  unsigned quadVao_ = 0, quadVbo_ = 0;
  glm::mat4 viewProj_{1.0f};
  glm::ivec4 viewport_{0};
  RenderTexture* cameraTarget_ = nullptr;
  bool inCamera_ = false;
  ShaderStates lastStates_;
  bool statesKnown_ = false;
  Counters counters_;
  long long drawCallsAtFrameStart_ = 0;
};

}  // namespace engine
