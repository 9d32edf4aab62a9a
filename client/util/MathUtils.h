#pragma once
// Angle conversions and wrapping, the shared random source, 2D rotation and quadratic Bezier
// points. Angles are radians unless a name says degrees.
#include <cstdint>
#include <random>

#include <glm/glm.hpp>

class MathUtils {
 public:
  static constexpr float PI = 3.1415927f;
  static constexpr float TwoPI = 6.2831855f;
  static constexpr float DEG_TO_RAD = PI / 180.0f;
  static constexpr float RAD_TO_DEG = 180.0f / PI;

  static float RadToDeg(float r) { return r * RAD_TO_DEG; }
  static float DegToRad(float d) { return d * DEG_TO_RAD; }
  // One turn up, then one turn down: [-PI, PI) for inputs within one turn of it.
  static float ConstrainPI(float a);
  // Into [0, 2PI) for any finite input.
  static float Constrain2Pi(float a);
  static float ParseAngleToRadians(float degrees) { return ConstrainPI(DegToRad(degrees)); }

  // The shared generator every random operation draws from.
  static std::mt19937_64& random();
  static void Seed(uint64_t seed);
  static double NextDouble();  // [0, 1)

  static bool RandomBool(double p);
  static bool RandomBool() { return RandomBool(0.5); }
  static float Random(float max);
  static float Random(float min, float max);
  static int Random(int min, int max);  // min ... max - 1
  static int Random(int max);           // 0 ... max - 1

  // Compass degrees of a vector: 0 along +y, growing towards +x; (x, 0) gives 90 or -90.
  static float GetAngleVector2(float x, float y);
  // The counter-clockwise turn from the first direction to the second, in [0, 2PI).
  static float AngleFromTo(float x1, float y1, float x2, float y2);
  static float AngleFromTo(glm::vec2 from, glm::vec2 to) { return AngleFromTo(from.x, from.y, to.x, to.y); }
  static float AngleBetween(float x1, float y1, float x2, float y2);
  static float AngleBetween(glm::vec2 a, glm::vec2 b) { return AngleBetween(a.x, a.y, b.x, b.y); }
  static float AngleFromToInAbsPi(glm::vec2 a, glm::vec2 b);
  // Counter-clockwise rotation by angle radians.
  static glm::vec2 Rotate(float x, float y, float angle);
  static glm::vec2 Rotate(glm::vec2 v, float angle) { return Rotate(v.x, v.y, angle); }
  static glm::vec2 Bezier(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, float t);
  static glm::vec3 Bezier(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, float t);
};
