#include "engine/render/Mesh.h"

#include <algorithm>
#include <cstring>

namespace engine {

bool Mesh::SetTriangles(std::vector<int> indices) {
  const int count = vertexCount();
  if (indices.size() % 3 != 0) return false;
  for (int i : indices)
    if (i < 0 || i >= count) return false;
  triangles_ = std::move(indices);
  Bump(kTriangles);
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
  Bump(kColors);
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
  Bump(kNormals);
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    boundsCenter_ = boundsSize_ = glm::vec3(0);
    return;
  }
  // Four vertices (twelve floats, three 4-lane registers) at a time; the lanes are folded back
  // into x, y and z at the end. Large shared meshes are refilled and bounded every frame.
  using Lanes = float __attribute__((vector_size(16)));
  static_assert(sizeof(glm::vec3) == 3 * sizeof(float));
  const float* p = &vertices_.front().x;
  const size_t blocks = vertices_.size() / 4;
  auto load = [](const float* at) {
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  Lanes lo0 = load(p), lo1 = load(p), lo2 = load(p);
  if (blocks > 0) lo0 = load(p), lo1 = load(p + 4), lo2 = load(p + 8);
  Lanes hi0 = lo0, hi1 = lo1, hi2 = lo2;
  for (size_t b = 1; b < blocks; ++b) {
    const float* q = p + 12 * b;
    const Lanes a = load(q), c = load(q + 4), d = load(q + 8);
    lo0 = a < lo0 ? a : lo0, lo1 = c < lo1 ? c : lo1, lo2 = d < lo2 ? d : lo2;
    hi0 = hi0 < a ? a : hi0, hi1 = hi1 < c ? c : hi1, hi2 = hi2 < d ? d : hi2;
  }
  glm::vec3 min = vertices_.front(), max = vertices_.front();
  if (blocks > 0) {
    float lo[12], hi[12];
    std::memcpy(lo, &lo0, 16), std::memcpy(lo + 4, &lo1, 16), std::memcpy(lo + 8, &lo2, 16);
    std::memcpy(hi, &hi0, 16), std::memcpy(hi + 4, &hi1, 16), std::memcpy(hi + 8, &hi2, 16);
    for (int k = 0; k < 12; ++k) {
      min[k % 3] = std::min(min[k % 3], lo[k]);
      max[k % 3] = std::max(max[k % 3], hi[k]);
    }
  }
  for (size_t i = blocks * 4; i < vertices_.size(); ++i) {
    min = glm::min(min, vertices_[i]);
    max = glm::max(max, vertices_[i]);
  }
  boundsCenter_ = (min + max) * 0.5f;
  boundsSize_ = max - min;
}

}  // namespace engine
