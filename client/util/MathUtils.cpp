/*
 * Wraps and measures angles, draws random numbers, and evaluates rotations and quadratic curves.
 * All the random methods draw from one shared generator through NextDouble, so Seed makes the
 * draws after it repeatable. The angle methods take differences of atan2 and pass them to the two
 * wrapping helpers.
 */
#include "client/util/MathUtils.h"

#include <cmath>

// Shifts by one turn at most, so the input must lie within -3 PI to 3 PI to land in [-PI, PI).
float MathUtils::ConstrainPI(float a) {
  if (a < -PI) a += TwoPI;
  if (a >= PI) a -= TwoPI;
  return a;
}

float MathUtils::Constrain2Pi(float a) {
  // For -7 this adds two turns, giving about 5.57. Exactly -TwoPI becomes TwoPI, which the next
  // test brings back to 0.
  if (a < 0) a += TwoPI * (std::trunc(-a / TwoPI) + 1);
  if (a >= TwoPI) a -= TwoPI * std::trunc(a / TwoPI);
  return a;
}

std::mt19937_64& MathUtils::random() {
  static std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

void MathUtils::Seed(uint64_t seed) { random().seed(seed); }

double MathUtils::NextDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(random()); }

bool MathUtils::RandomBool(double p) { return NextDouble() < p; }

float MathUtils::Random(float max) { return static_cast<float>(NextDouble() * max); }

float MathUtils::Random(float min, float max) { return static_cast<float>((max - min) * NextDouble() + min); }

int MathUtils::Random(int min, int max) {
  // Worked in double: in float a draw just below 1 can round up and reach max. The whole sum is
  // truncated toward zero, so a range across zero gives 0 twice as often and min only for a 0 draw.
  double span = static_cast<double>(max) - static_cast<double>(min);
  return static_cast<int>(std::trunc(static_cast<double>(min) + span * NextDouble()));
}

int MathUtils::Random(int max) { return static_cast<int>(std::trunc(max * NextDouble())); }

float MathUtils::GetAngleVector2(float x, float y) {
  if (y == 0) return x > 0 ? 90.0f : -90.0f;
  // The quadrant is restored from the signs below: (1, 1) gives 45, (1, -1) 135, (-1, -1) 225 and
  // (-1, 1) 315.
  float a = RadToDeg(std::atan(std::fabs(x / y)));
  if (x >= 0) return y > 0 ? a : 180.0f - a;
  return y >= 0 ? 360.0f - a : 180.0f + a;
}

float MathUtils::AngleFromTo(float x1, float y1, float x2, float y2) {
  return Constrain2Pi(std::atan2(y2, x2) - std::atan2(y1, x1));
}

float MathUtils::AngleBetween(float x1, float y1, float x2, float y2) {
  // Above half a turn the wrap goes negative, so 270 degrees apart becomes 90.
  return std::fabs(ConstrainPI(AngleFromTo(x1, y1, x2, y2)));
}

float MathUtils::AngleFromToInAbsPi(glm::vec2 a, glm::vec2 b) {
  return std::fabs(ConstrainPI(std::atan2(b.y, b.x) - std::atan2(a.y, a.x)));
}

glm::vec2 MathUtils::Rotate(float x, float y, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {x * c - y * s, y * c + x * s};
}

glm::vec2 MathUtils::Bezier(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, float t) {
  float u = 1 - t;
  // Blends the two blended legs: at t = 0.5 the points weigh 0.25, 0.5 and 0.25.
  return (u * p0 + t * p1) * u + (u * p1 + t * p2) * t;
}

glm::vec3 MathUtils::Bezier(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, float t) {
  float u = 1 - t;
  return (u * p0 + t * p1) * u + (u * p1 + t * p2) * t;
}
