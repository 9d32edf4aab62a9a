#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

bool Mesh::SetTriangles(std::vector<int> indices) {
  const int count = vertexCount();
  if (indices.size() % 3 != 0) return false;
  for (int i : indices)
    if (i < 0 || i >= count) return false;
  triangles_ = std::move(indices);
  Bump();
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  uv_.clear();
  uv2_.clear();
  colors_.clear();
  normals_.clear();
  triangles_.clear();
  boundsCenter_ = boundsSize_ = glm::vec3(0);
  Bump();
}

void Mesh::SetColors(std::span<const glm::vec4> v) {
  colors_.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    colors_[i] = glm::u8vec4(glm::clamp(v[i], glm::vec4(0.0f), glm::vec4(1.0f)) * 255.0f + 0.5f);
  Bump();
}

void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), glm::vec3(0.0f));
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    const glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += n, normals_[b] += n, normals_[c] += n;
  }
  for (auto& n : normals_) {
    const float len = glm::length(n);
    n = len > 0 ? n / len : glm::vec3(0, 0, -1);
  }
  Bump();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    boundsCenter_ = boundsSize_ = glm::vec3(0);
    return;
  }
  glm::vec3 lo = vertices_.front(), hi = vertices_.front();
  for (const auto& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  boundsCenter_ = (lo + hi) * 0.5f;
  boundsSize_ = hi - lo;
}

}  // namespace engine
