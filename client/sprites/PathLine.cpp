/*
 * Builds a textured ribbon along a list of points and keeps it in a shared RectsGroup. Initiate,
 * InitiateByBytes and the sequence InitiatePrepare, InitiateAdd, InitiatePush each make a point
 * list for SetPath, which has Rebuild compute two edge vertices per point and then refreshes the
 * line's slots or joins the group anew. The Fill methods copy the stored data into the group's
 * arrays. Colour and speed are single values for the whole line and are sent without a rebuild.
 */
#include "client/sprites/PathLine.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

#include "client/sprites/LineManager.h"
#include "client/sprites/RectsGroup.h"
#include "client/util/Logger.h"

namespace HelpLuaCommon::Sprites {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The turn from one XZ direction to another, in [-pi, pi).
float Turn(const glm::vec2& from, const glm::vec2& to) {
  float a = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
  // From 170 to -170 degrees the raw difference is -340, and adding a full turn gives 20.
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  if (a >= kPi) a -= 2 * kPi;
  if (a < -kPi) a += 2 * kPi;
  return a;
}

// Yaw of `degrees` about the vertical axis.
glm::vec3 Yaw(const glm::vec3& v, float degrees) {
  const float r = degrees * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
  return glm::vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

bool SamePoint(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

}  // namespace

std::shared_ptr<PathLine> PathLine::Create(std::string_view materialAssetName, float width, float uRate, float vExtent) {
  return Create(LineManager::Instance().GroupFor(materialAssetName), width, uRate, vExtent);
}

std::shared_ptr<PathLine> PathLine::Create(RectsGroup* group, float width, float uRate, float vExtent) {
  return std::make_shared<PathLine>(group, width, uRate, vExtent);
}

std::shared_ptr<engine::Material> PathLine::GetMaterial(std::string_view materialAssetName) {
  return LineManager::Instance().GroupFor(materialAssetName)->Material();
}

PathLine::PathLine(RectsGroup* group, float width, float uRate, float vExtent)
    : Rects(group), width_(width), uRate_(uRate), vExtent_(vExtent) {
  std::string problem;
  if (!group) problem = "no group";
  else if (!group->hasUV() || !group->hasColor() || !group->hasUV2())
    problem = "its group must have texture coordinates, colours and second texture coordinates";
  else if (!(width > 0) || !std::isfinite(width))
    problem = "the width must be a positive number, not " + std::to_string(width);
  else if (!std::isfinite(uRate) || !std::isfinite(vExtent))
    problem = "uRate and vExtent must be finite numbers";
  if (problem.empty()) return;
  Logger::LogError("PathLine: " + problem);
  throw std::invalid_argument("PathLine: " + problem);
}

// One list serves all lines, so the calls from InitiatePrepare to InitiatePush for one line must
// finish before another line starts; InitiateByBytes overwrites it too.
std::vector<glm::vec3>& PathLine::scratch() {
  static std::vector<glm::vec3> points;
  return points;
}

// Cuts the way into pieces about step long: at width 1 and uRate 1024 step is 2, so length 10
// gives pieces 4.5, n 4 and six points 2 apart. A uRate of 0 makes step infinite and leaves just
// the two ends.
void PathLine::Initiate(const glm::vec3& from, const glm::vec3& to) {
  const double len = glm::length(glm::dvec3(to - from));
  const double step = static_cast<double>(width_) * 2048.0 / uRate_;
  const double pieces = len / step - 0.5;
  if (!std::isfinite(pieces) || pieces > kMaxPoints - 2) {
    Logger::LogError("PathLine.Initiate: a path of length " + std::to_string(len) + " at width " + std::to_string(width_) +
                     " would need more than " + std::to_string(kMaxPoints) + " points");
    return;
  }
  const int32_t n = pieces > 0 ? static_cast<int32_t>(pieces) : 0;
  std::vector<glm::vec3> points;
  points.reserve(static_cast<size_t>(n) + 2);
  points.push_back(from);
  for (int32_t i = 1; i <= n; ++i) points.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n + 1)));
  points.push_back(to);
  SetPath(points, 0);
}

void PathLine::InitiateByBytes(const engine::StringBytes& bytes, float uOffset) {
  auto& points = scratch();
  points.clear();
  const std::string& data = bytes.data;
  // Twelve bytes make a point, three little-endian floats; a shorter tail is ignored.
  for (size_t at = 0; at + 12 <= data.size(); at += 12) {
    float xyz[3];
    for (int c = 0; c < 3; ++c) {
      const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at + 4 * c);
      const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
      std::memcpy(&xyz[c], &bits, 4);
    }
    points.emplace_back(xyz[0], xyz[1], xyz[2]);
  }
  SetPath(points, uOffset);
}

void PathLine::InitiatePrepare() { scratch().clear(); }
void PathLine::InitiateAdd(float x, float y, float z) { scratch().emplace_back(x, y, z); }
void PathLine::InitiatePush() { SetPath(scratch(), 0); }

void PathLine::SetColor(const glm::vec4& colour) {
  const glm::vec4 d = colour - color_;
  if (glm::dot(d, d) < 1e-10f) return;
  color_ = colour;
  if (RectsGroup* g = group_.Get()) g->Update(this, false, false, true, false);
}

void PathLine::SetSpeed(float speed) {
  if (speed == speed_) return;
  speed_ = speed;
  if (RectsGroup* g = group_.Get()) g->Update(this, false, false, false, true);
}

void PathLine::SetPath(const std::vector<glm::vec3>& points, float uOffset) {
  if (points.size() < 2) {
    Logger::LogError("PathLine: a path needs at least two points, not " + std::to_string(points.size()));
    return;
  }
  uOffset_ = std::fmod(uOffset, 1.0f);
  RectsGroup* g = group_.Get();
  // As many points as before fit the slots already held, so they are rewritten in place. Another
  // count needs a block of another size, hence Remove and Add.
  if (g && InGroup() && static_cast<int32_t>(points.size()) == Segments() + 1) {
    Rebuild(points);
    g->Update(this, true, true, false, false);
    return;
  }
  if (g && InGroup()) g->Remove(this);
  Rebuild(points);
  if (g) g->Add(this);
}

void PathLine::Rebuild(const std::vector<glm::vec3>& points) {
  vertices_.clear();
  uvs_.clear();
  const size_t m = points.size();
  float u = uOffset_;
  const float hw = width_ / 2;
  glm::vec2 prev(0.0f);
  bool swapped = false;
  for (size_t k = 0; k < m; ++k) {
    const glm::vec3 p = points[k];
    glm::vec3 next;
    bool closing = false;
    if (k + 1 < m) {
      next = points[k + 1];
    } else if (SamePoint(p, points[0])) {
      next = points[1];
      closing = true;
    } else {
      // The end of an open path carries on in the last horizontal direction, so its turn is 0 and
      // its edge lies square across.
      next = p + glm::vec3(prev.x, 0.0f, prev.y);
    }
    uvs_.emplace_back(u, 0.0f);
    uvs_.emplace_back(u, vExtent_);
    const glm::vec3 d = next - p;
    const float len = glm::length(d);
    const glm::vec3 dir = d / len;
    float yaw = -90, l = hw;
    if (k > 0) {
      const bool swappedBefore = swapped;
      // Half the turn sets the mitre. A 90 degree turn gives t 45 and an offset of hw / cos 45,
      // about 1.41 hw. From 100 degrees on, that length would grow without limit, so the offset
      // lies along the mean direction instead: at 120 degrees hw / sin 60, about 1.15 hw.
      const float r = Turn(prev, glm::vec2(dir.x, dir.z)) / 2;
      const float t = r * 180.0f / kPi;
      if (std::fabs(t) < 50) {
        yaw = t - 90;
        l = hw / std::cos(r);
      } else {
        yaw = t;
        l = hw / std::sin(r);
        // Such an offset exchanges the ribbon's sides, so later points are turned by 180 degrees
        // until another sharp turn exchanges them back.
        swapped = !swapped;
      }
      if (swappedBefore) yaw += 180;
    }
    const glm::vec3 off = Yaw(dir, yaw) * l;
    prev = glm::vec2(dir.x, dir.z);
    vertices_.push_back(p + off);
    vertices_.push_back(p - off);
    if (closing) {
      // The first pair takes over the last pair's mitred corner so that the seam meets, crosswise
      // after an odd number of sharp turns.
      const size_t last = vertices_.size() - 1;
      vertices_[swapped ? 1 : 0] = vertices_[last - 1];
      vertices_[swapped ? 0 : 1] = vertices_[last];
    }
    // Length is measured in widths: width 2, uRate 1 and a piece of 6 add 3 to u.
    u += (len / width_) * uRate_;
  }
}

void PathLine::FillVertices(std::vector<glm::vec3>& vertices) {
  // The copy does not grow the array, which must already reach past the line's last slot; the
  // other Fill methods need the same.
  std::copy(vertices_.begin(), vertices_.end(), vertices.begin() + StartIndex());
}

void PathLine::FillUVs(std::vector<glm::vec2>& uvs) { std::copy(uvs_.begin(), uvs_.end(), uvs.begin() + StartIndex()); }

void PathLine::FillColor(std::vector<glm::vec4>& colors) {
  std::fill_n(colors.begin() + StartIndex(), vertices_.size(), color_);
}

void PathLine::FillUV2s(std::vector<glm::vec2>& uv2s) {
  // Speed travels as x of the second texture coordinates, so SetSpeed refreshes only those.
  std::fill_n(uv2s.begin() + StartIndex(), vertices_.size(), glm::vec2(speed_, 100.0f));
}

}  // namespace HelpLuaCommon::Sprites
