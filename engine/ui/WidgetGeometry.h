#pragma once
// The quads one widget draws, in the widget's own plane (pixels around its pivot, the same
// space as localRect): four corners per quad in the order bottom-left, top-left, top-right,
// bottom-right, each with a texture coordinate (0..1, v up from the texture's bottom row) and a
// colour, and the texture and material they draw with. The panel turns these into its draw
// list; a widget only says what it looks like.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Material;
class Texture;

class WidgetGeometry {
 public:
  std::vector<glm::vec3> positions;
  std::vector<glm::vec2> uvs;
  std::vector<glm::u8vec4> colors;
  // What the quads sample (none: plain colour) and their material (none: the panel's default UI
  // material). Not owned: the widget or what it draws from holds them; the panel takes its own
  // hold when it makes a draw call of them.
  Texture* texture = nullptr;
  Material* material = nullptr;

  // An axis-aligned quad: rect and uvRect are (left, bottom, right, top).
  void AddQuad(const glm::vec4& rect, const glm::vec4& uvRect, glm::u8vec4 colour);
  // Any four corners (a triangle repeats its last corner).
  void AddQuad(const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4], glm::u8vec4 colour);

  size_t vertexCount() const { return positions.size(); }
  size_t quadCount() const { return positions.size() / 4; }
  bool empty() const { return positions.empty(); }
  // Drops the quads and the texture and material.
  void Clear();

  // A widget colour (0..1 floats) with an alpha factor, as vertex bytes.
  static glm::u8vec4 ToBytes(const glm::vec4& colour, float alphaFactor = 1.0f);
};

}  // namespace engine
