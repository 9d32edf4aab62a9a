#pragma once
// The quads one widget draws, in the widget's own plane (pixels around its pivot, the same
// space as localRect): four corners per quad in the order bottom-left, top-left, top-right,
// bottom-right, each with a texture coordinate (0..1, v up from the texture's bottom row) and a
// colour, and the texture and material they draw with. The panel turns these into its draw
// list; a widget only says what it looks like.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <glm/glm.hpp>

#include "engine/ui/VertexArray.h"

namespace engine {

class Material;
class Texture;

class WidgetGeometry {
 public:
  VertexArray<glm::vec3> positions;
  VertexArray<glm::vec2> uvs;
  VertexArray<glm::u8vec4> colors;
  // What the quads sample (none: plain colour) and their material (none: the panel's default UI
  // material). Not owned: the widget or what it draws from holds them; the panel takes its own
  // hold when it makes a draw call of them.
  Texture* texture = nullptr;
  Material* material = nullptr;

  // Room for n more quads (four vertices each) in all three arrays, for the caller to write.
  struct QuadsAt {
    glm::vec3* positions;
    glm::vec2* uvs;
    glm::u8vec4* colors;
  };
  QuadsAt AppendQuads(size_t n) { return {positions.Append(4 * n), uvs.Append(4 * n), colors.Append(4 * n)}; }

  // An axis-aligned quad: rect and uvRect are (left, bottom, right, top). Inline: a panel's
  // rebuild makes one per sprite.
  void AddQuad(const glm::vec4& rect, const glm::vec4& uvRect, glm::u8vec4 colour) {
    const QuadsAt at = AppendQuads(1);
    glm::vec3* p = at.positions;
    p[0] = {rect.x, rect.y, 0.0f};
    p[1] = {rect.x, rect.w, 0.0f};
    p[2] = {rect.z, rect.w, 0.0f};
    p[3] = {rect.z, rect.y, 0.0f};
    glm::vec2* t = at.uvs;
    t[0] = {uvRect.x, uvRect.y};
    t[1] = {uvRect.x, uvRect.w};
    t[2] = {uvRect.z, uvRect.w};
    t[3] = {uvRect.z, uvRect.y};
    glm::u8vec4* c = at.colors;
    c[0] = c[1] = c[2] = c[3] = colour;
  }
  // Any four corners (a triangle repeats its last corner), written at `at` (see AppendQuads).
  static void WriteQuad(const QuadsAt& at, const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4],
                        glm::u8vec4 colour) {
    at.positions[0] = glm::vec3(corners[0], 0.0f);
    at.positions[1] = glm::vec3(corners[1], 0.0f);
    at.positions[2] = glm::vec3(corners[2], 0.0f);
    at.positions[3] = glm::vec3(corners[3], 0.0f);
    std::memcpy(at.uvs, uv, sizeof uv);
    at.colors[0] = at.colors[1] = at.colors[2] = at.colors[3] = colour;
  }
  void AddQuad(const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4], glm::u8vec4 colour) {
    WriteQuad(AppendQuads(1), corners, uv, colour);
  }

  // `n` colours of one value, a quad (16 bytes) at a time while four or more are left.
  static void FillColor(glm::u8vec4* at, size_t n, glm::u8vec4 colour) {
    const glm::u8vec4 quad[4] = {colour, colour, colour, colour};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(at + i, quad, sizeof quad);
    for (; i < n; ++i) at[i] = colour;
  }

  size_t vertexCount() const { return positions.size(); }
  size_t quadCount() const { return positions.size() / 4; }
  bool empty() const { return positions.empty(); }
  // Drops the quads and the texture and material.
  void Clear();

  // A widget colour (0..1 floats) with an alpha factor, as vertex bytes (out of range and NaN
  // clamped).
  static glm::u8vec4 ToBytes(const glm::vec4& colour, float alphaFactor = 1.0f) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f); };
    return {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a * alphaFactor)};
  }
};

// A widget's range of its panel's mesh, for a widget that lies in its panel by its position
// alone, neither faded nor cut (see Widget::FillInPlace): its quads, as FillGeometry would make
// them, go straight in, moved by `offset` into the panel's space, their positions as made kept at
// `local` as well (for later moves), unless the widget makes them again as cheaply as they are
// copied (a label, from its layout) and says so (`localKept`).
struct PlacedRange {
  using Lanes = float __attribute__((vector_size(16)));
  Lanes offset;  // x y z in the first three lanes
  glm::vec3* positions;
  glm::vec2* uvs;
  glm::u8vec4* colors;
  glm::vec3* local;
  size_t count;  // vertices the range holds
  // What the quads sample and draw with, as FillGeometry would name them.
  Texture* texture = nullptr;
  Material* material = nullptr;
  bool localKept = true;

  using Words = uint32_t __attribute__((vector_size(16)));
  // Quad `q`'s vertices stored from the arrays' starts `to`, `tt` and `cc`: three lanes of
  // positions, two of texture coordinates, one of colours (what every writer below ends with).
  template <class UV>
  [[gnu::always_inline]] static void StoreQuad(float* to, float* tt, char* cc, size_t q, Lanes p0, Lanes p1, Lanes p2,
                                               UV t0, UV t1, Words colour) {
    std::memcpy(to + 12 * q, &p0, sizeof p0);
    std::memcpy(to + 12 * q + 4, &p1, sizeof p1);
    std::memcpy(to + 12 * q + 8, &p2, sizeof p2);
    std::memcpy(tt + 8 * q, &t0, sizeof t0);
    std::memcpy(tt + 8 * q + 4, &t1, sizeof t1);
    std::memcpy(cc + 16 * q, &colour, sizeof colour);
  }

  // `n` vertices (whole quads, as every widget makes) written from the range's start, a quad at
  // a time: the positions moved, each coordinate by one add (the sums a move of the kept
  // positions makes), the texture coordinates as they are and one colour on each.
  void Write(const glm::vec3* from, const glm::vec2* uv, size_t n, glm::u8vec4 colour) const {
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float) && sizeof(glm::vec2) == 2 * sizeof(float));
    const Lanes o = offset;
    const Lanes m0 = __builtin_shufflevector(o, o, 0, 1, 2, 0), m1 = __builtin_shufflevector(o, o, 1, 2, 0, 1),
                m2 = __builtin_shufflevector(o, o, 2, 0, 1, 2);
    uint32_t c;
    std::memcpy(&c, &colour, sizeof c);
    const Words cs = {c, c, c, c};
    const float* p = &from->x;
    const float* t = &uv->x;
    float* to = &positions->x;
    float* kept = &local->x;
    float* tt = &uvs->x;
    char* cc = reinterpret_cast<char*>(colors);
#pragma GCC unroll 2
    for (size_t q = 0; q < n / 4; ++q) {
      Lanes a, b, d, u0, u1;
      std::memcpy(&a, p + 12 * q, sizeof a);
      std::memcpy(&b, p + 12 * q + 4, sizeof b);
      std::memcpy(&d, p + 12 * q + 8, sizeof d);
      std::memcpy(&u0, t + 8 * q, sizeof u0);
      std::memcpy(&u1, t + 8 * q + 4, sizeof u1);
      std::memcpy(kept + 12 * q, &a, sizeof a);
      std::memcpy(kept + 12 * q + 4, &b, sizeof b);
      std::memcpy(kept + 12 * q + 8, &d, sizeof d);
      StoreQuad(to, tt, cc, q, a + m0, b + m1, d + m2, u0, u1, cs);
    }
  }
  // What WriteFlat adds and stores: the offset's x y twice, its z in every lane (0 + z, as a move
  // sums it) and the colour in every word.
  struct FlatLanes {
    Lanes xy, z;
    Words colour;
  };
  FlatLanes Flat(glm::u8vec4 colour) const {
    const Lanes o = offset;
    uint32_t c;
    std::memcpy(&c, &colour, sizeof c);
    return {__builtin_shufflevector(o, o, 0, 1, 0, 1), Lanes{} + __builtin_shufflevector(o, o, 2, 2, 2, 2), Words{c, c, c, c}};
  }
  // The same for corners in the widget's plane (z 0), kept nowhere: four bytes fewer a vertex
  // to read (a label, whose corners its layout holds). z is 0 + the offset's z, as a move sums it.
  void WriteFlat(const glm::vec2* corners, const glm::vec2* uv, size_t n, glm::u8vec4 colour) const {
    const auto [xy, z, cs] = Flat(colour);
    const float* p = &corners->x;
    const float* t = &uv->x;
    float* to = &positions->x;
    float* tt = &uvs->x;
    char* cc = reinterpret_cast<char*>(colors);
#pragma GCC unroll 2
    for (size_t q = 0; q < n / 4; ++q) {
      Lanes a, b, u0, u1;
      std::memcpy(&a, p + 8 * q, sizeof a);
      std::memcpy(&b, p + 8 * q + 4, sizeof b);
      std::memcpy(&u0, t + 8 * q, sizeof u0);
      std::memcpy(&u1, t + 8 * q + 4, sizeof u1);
      a += xy;  // x0 y0 x1 y1
      b += xy;  // x2 y2 x3 y3
      // Three lanes of x y z, x0 y0 z x1 | y1 z x2 y2 | z x3 y3 z, two floats from each of two
      // lanes at a step (one shuffle instruction each).
      const Lanes x1z = __builtin_shufflevector(a, z, 2, 2, 4, 4), y1z = __builtin_shufflevector(a, z, 3, 3, 4, 4);
      const Lanes zx3 = __builtin_shufflevector(z, b, 0, 0, 6, 7), y3z = __builtin_shufflevector(b, z, 3, 3, 4, 4);
      const Lanes r0 = __builtin_shufflevector(a, x1z, 0, 1, 6, 4);
      const Lanes r1 = __builtin_shufflevector(y1z, b, 0, 2, 4, 5);
      const Lanes r2 = __builtin_shufflevector(zx3, y3z, 1, 2, 4, 6);
      StoreQuad(to, tt, cc, q, r0, r1, r2, u0, u1, cs);
    }
  }
  // `quads` axis-aligned quads, each given as its rectangle and its UV rectangle side by side
  // (left, bottom, right, top), kept nowhere: the vertices WriteQuad writes, a quad at a time.
  void WriteRects(const glm::vec4* rects, size_t quads, glm::u8vec4 colour) const {
    const Lanes o = offset;
    const Lanes m0 = __builtin_shufflevector(o, o, 0, 1, 2, 0), m1 = __builtin_shufflevector(o, o, 1, 2, 0, 1),
                m2 = __builtin_shufflevector(o, o, 2, 0, 1, 2);
    // Corners (l b 0) (l t 0) (r t 0) (r b 0) as three lanes, l b 0 l | t 0 r t | 0 r b 0: each a
    // shuffle of the rectangle's own words with its zeros masked in, then moved by the offset.
    const Words keep0{~0u, ~0u, 0u, ~0u}, keep1{~0u, 0u, ~0u, ~0u}, keep2{0u, ~0u, ~0u, 0u};
    uint32_t c;
    std::memcpy(&c, &colour, sizeof c);
    const Words cs = {c, c, c, c};
    const float* from = &rects->x;
    float* to = &positions->x;
    float* tt = &uvs->x;
    char* cc = reinterpret_cast<char*>(colors);
#pragma GCC unroll 2
    for (size_t q = 0; q < quads; ++q) {
      Words r, u;
      std::memcpy(&r, from + 8 * q, sizeof r);
      std::memcpy(&u, from + 8 * q + 4, sizeof u);
      const Lanes a = Lanes(__builtin_shufflevector(r, r, 0, 1, 0, 0) & keep0) + m0;
      const Lanes b = Lanes(__builtin_shufflevector(r, r, 3, 3, 2, 3) & keep1) + m1;
      const Lanes d = Lanes(__builtin_shufflevector(r, r, 2, 2, 1, 1) & keep2) + m2;
      // Texture coordinates (ul ub) (ul ut) (ur ut) (ur ub).
      const Words t0 = __builtin_shufflevector(u, u, 0, 1, 0, 3), t1 = __builtin_shufflevector(u, u, 2, 3, 2, 1);
      StoreQuad(to, tt, cc, q, a, b, d, t0, t1, cs);
    }
  }
  // One axis-aligned quad, as WidgetGeometry::AddQuad makes it, in a range of four vertices:
  // the same stores as Write, its lanes shuffled out of the two rectangles in registers (corners
  // written to the stack as floats and read back as lanes would stall every quad).
  void WriteQuad(const glm::vec4& rect, const glm::vec4& uvRect, glm::u8vec4 colour) const {
    const Lanes r{rect.x, rect.y, rect.z, rect.w}, u{uvRect.x, uvRect.y, uvRect.z, uvRect.w}, zero{};
    const Lanes o = offset;
    // Corners (l b 0) (l t 0) (r t 0) (r b 0) as three lanes: l b 0 l | t 0 r t | 0 r b 0.
    const Lanes a = __builtin_shufflevector(r, zero, 0, 1, 4, 0), b = __builtin_shufflevector(r, zero, 3, 4, 2, 3),
                d = __builtin_shufflevector(r, zero, 4, 2, 1, 4);
    std::memcpy(&local->x, &a, sizeof a);
    std::memcpy(&local->x + 4, &b, sizeof b);
    std::memcpy(&local->x + 8, &d, sizeof d);
    const Lanes pa = a + __builtin_shufflevector(o, o, 0, 1, 2, 0), pb = b + __builtin_shufflevector(o, o, 1, 2, 0, 1),
                pd = d + __builtin_shufflevector(o, o, 2, 0, 1, 2);
    // Texture coordinates (ul ub) (ul ut) (ur ut) (ur ub).
    const Lanes t0 = __builtin_shufflevector(u, u, 0, 1, 0, 3), t1 = __builtin_shufflevector(u, u, 2, 3, 2, 1);
    uint32_t c;
    std::memcpy(&c, &colour, sizeof c);
    StoreQuad(&positions->x, &uvs->x, reinterpret_cast<char*>(colors), 0, pa, pb, pd, t0, t1, Words{c, c, c, c});
  }
};

}  // namespace engine
