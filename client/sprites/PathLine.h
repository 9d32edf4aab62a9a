#pragma once
// A textured ribbon of constant width along a path of points on the ground (XZ plane, y up):
// mitred joints, a side swap at sharp turns, texture u running along the path, one colour and
// a speed handed to the shader through the second texture coordinates. Lines of one material
// share one group (LineManager).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "client/sprites/Rects.h"
#include "engine/lua/StringBytes.h"

namespace engine {
class Material;
}

namespace HelpLuaCommon::Sprites {

class PathLine final : public Rects {
 public:
  // A straight path is never cut into more points than this: a width near 0 would otherwise
  // ask for an unbounded number of them.
  static constexpr int32_t kMaxPoints = 1 << 16;

  // Width must be a positive finite number and the group must have texture coordinates,
  // colours and second texture coordinates; otherwise std::invalid_argument.
  static std::shared_ptr<PathLine> Create(std::string_view materialAssetName, float width, float uRate, float vExtent);
  static std::shared_ptr<PathLine> Create(RectsGroup* group, float width, float uRate, float vExtent);
  static std::shared_ptr<engine::Material> GetMaterial(std::string_view materialAssetName);

  PathLine(RectsGroup* group, float width, float uRate, float vExtent);

  // --- script-visible ---
  void Initiate(const glm::vec3& from, const glm::vec3& to);
  void InitiateByBytes(const engine::StringBytes& bytes, float uOffset);
  void InitiatePrepare();
  void InitiateAdd(float x, float y, float z);
  void InitiatePush();
  bool active() const { return InGroup(); }
  void SetActive(bool on) { SetMembership(on); }
  glm::vec4 Color() const { return color_; }
  void SetColor(const glm::vec4& colour);
  float Speed() const { return speed_; }
  void SetSpeed(float speed);
  RectsGroup* Group() const { return group_.Get(); }

  // Sets the path (at least two points; fewer are refused with an error in the log).
  void SetPath(const std::vector<glm::vec3>& points, float uOffset);
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<glm::vec2>& uvs() const { return uvs_; }
  float uOffset() const { return uOffset_; }
  static const std::vector<glm::vec3>& scratchPoints() { return scratch(); }

  int32_t Segments() const override { return static_cast<int32_t>(vertices_.size() / 2) - 1; }
  void FillVertices(std::vector<glm::vec3>& vertices) override;
  void FillUVs(std::vector<glm::vec2>& uvs) override;
  void FillColor(std::vector<glm::vec4>& colors) override;
  void FillUV2s(std::vector<glm::vec2>& uv2s) override;

 private:
  static std::vector<glm::vec3>& scratch();
  void Rebuild(const std::vector<glm::vec3>& points);

  float speed_ = 1;
  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec2> uvs_;
  glm::vec4 color_{1.0f};
  float uOffset_ = 0;
  float width_;
  float uRate_;
  float vExtent_;
};

}  // namespace HelpLuaCommon::Sprites
