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
