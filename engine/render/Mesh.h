#pragma once
// Triangles with per-vertex positions, texture coordinates and colours. A backend re-uploads
// a mesh whose version changed since its last upload.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class Mesh : public Object {
 public:
  explicit Mesh(std::string name = {}) : Object(std::move(name)) {}

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  void SetVertices(std::vector<glm::vec3> v) { vertices_ = std::move(v); Bump(kPositions); }
  const std::vector<glm::vec2>& uv() const { return uv_; }
  void SetUV(std::vector<glm::vec2> v) { uv_ = std::move(v); Bump(kUV); }
  const std::vector<glm::vec2>& uv2() const { return uv2_; }
  void SetUV2(std::vector<glm::vec2> v) { uv2_ = std::move(v); Bump(kUV2); }
  const std::vector<glm::u8vec4>& colors32() const { return colors_; }
  void SetColors32(std::vector<glm::u8vec4> v) { colors_ = std::move(v); Bump(kColors); }
  const std::vector<glm::vec3>& normals() const { return normals_; }
  void SetNormals(std::vector<glm::vec3> v) { normals_ = std::move(v); Bump(kNormals); }
  // Copies into the arrays already held, so a mesh refilled every frame keeps its storage.
  void SetVertices(std::span<const glm::vec3> v) { vertices_.assign(v.begin(), v.end()); Bump(kPositions); }
  void SetUV(std::span<const glm::vec2> v) { uv_.assign(v.begin(), v.end()); Bump(kUV); }
  void SetUV2(std::span<const glm::vec2> v) { uv2_.assign(v.begin(), v.end()); Bump(kUV2); }
  // The vertex array itself, for a writer that refills it in place every frame (a shared
  // batched mesh): no copy at hand-over. Call MarkChanged after writing.
  std::vector<glm::vec3>& vertexStorage() { return vertices_; }
  void MarkChanged(unsigned parts = kAll) { Bump(parts); }
  // Colours as floats in 0..1, stored as 8-bit channels (rounded, clamped).
  void SetColors(std::span<const glm::vec4> v);
  // The arrays as they are, to be rewritten in place by a mesh refilled every frame: their sizes
  // stay, and the mesh counts as changed.
  std::span<glm::vec3> EditVertices() { Bump(kPositions); return vertices_; }
  std::span<glm::vec2> EditUV() { Bump(kUV); return uv_; }
  std::span<glm::u8vec4> EditColors32() { Bump(kColors); return colors_; }
  const std::vector<int>& triangles() const { return triangles_; }
  // Indices must lie below the vertex count; false (and nothing changed) otherwise.
  bool SetTriangles(std::vector<int> indices);

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
  // Drops every array.
  void Clear();
  // Axis-aligned bounds of the vertices (centre and size).
  glm::vec3 boundsCenter() const { return boundsCenter_; }
  glm::vec3 boundsSize() const { return boundsSize_; }
  void RecalculateBounds();
  // Bounds already known to the writer (it placed every vertex in use this frame).
  void SetBounds(const glm::vec3& min, const glm::vec3& max) {
    boundsCenter_ = (min + max) * 0.5f;
    boundsSize_ = max - min;
  }
  // Per-vertex normals: the normalised sum of the faces around each vertex.
  void RecalculateNormals();
  // Asks for a fast path for meshes that change every frame; a hint only.
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }
  uint64_t version() const { return version_; }
  // Which arrays a change touched, so a backend re-sends only those.
  enum Part : unsigned { kPositions = 1, kUV = 2, kUV2 = 4, kColors = 8, kNormals = 16, kTriangles = 32, kAll = 63 };
  static constexpr int kParts = 6;
  // The version at the last change of one array (index: bit number of its Part).
  uint64_t partVersion(int index) const { return partVersions_[index]; }

 private:
  void Bump(unsigned parts = kAll) {
    ++version_;
    for (int i = 0; i < kParts; ++i)
      if (parts & (1u << i)) partVersions_[i] = version_;
  }
  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec2> uv_;
  std::vector<glm::vec2> uv2_;
  std::vector<glm::u8vec4> colors_;
  std::vector<glm::vec3> normals_;
  std::vector<int> triangles_;
  glm::vec3 boundsCenter_{0.0f};
  glm::vec3 boundsSize_{0.0f};
  bool dynamic_ = false;
  uint64_t version_ = 1;
  uint64_t partVersions_[kParts] = {1, 1, 1, 1, 1, 1};
};

}  // namespace engine
