/*
 * Turns setter calls into grid data and hands it to a renderer. Size, flip, image and grid changes
 * go through ApplySize, which scales the unit grid into local vertices at once, while texture
 * coordinates, colours and material are only marked dirty. Wake then queues the sprite in the
 * world's SpritePass, and FrameUpdate settles material, billboard and texture coordinates before
 * Refresh pushes them on. Setters may run before an image or sizing rule exists: ApplySize then
 * returns early.
 */
#include "client/sprites/MySprite.h"

#include <cmath>

#include "client/assets/ResManager.h"
#include "client/sprites/BatchForSprite.h"
#include "client/sprites/MeshForSprite.h"
#include "client/sprites/SpritePass.h"
#include "client/util/Logger.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace HelpLuaCommon::Sprites {
namespace {

// Bottom-left, bottom-right, top-left, top-right.
const std::vector<glm::vec3> kUnitQuad = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};

}  // namespace

// Fills in what the sizing type leaves open, then derives scale from the result. For a 200 x 100
// image, type 1 with scale.x 0.5 gives 100 x 50; type 3 with width 50 gives height 25 and a scale
// of 0.25 on both axes; type 5 keeps both sizes. A type outside 1 to 5 or an image without size
// returns false and changes nothing.
bool SizeSetter::Compute(const AssetsRes::ImageRes& image) {
  if (type < 1 || type > 5) return false;
  const float ow = static_cast<float>(image.OriginWidth());
  const float oh = static_cast<float>(image.OriginHeight());
  if (!(ow > 0) || !(oh > 0)) {
    Logger::LogError("Image has no size: " + image.resName + " (" + std::to_string(image.OriginWidth()) + " x " +
                     std::to_string(image.OriginHeight()) + ")");
    return false;
  }
  switch (type) {
    case 1: width = scale.x * ow, height = scale.x * oh; break;
    case 2: width = scale.y * ow, height = scale.y * oh; break;
    case 3: height = width * oh / ow; break;
    case 4: width = height * ow / oh; break;
    default: break;
  }
  scale.x = width / ow;
  scale.y = height / oh;
  return true;
}

MySprite::MySprite() {
  // Must come first, because SetGrids calls the renderer.
  renderer_ = std::make_unique<BatchForSprite>(*this);
  SetGrids(1, 1);
  SetAngle(0);
}

MySprite::~MySprite() {
  ending_ = true;
  // A component that never woke gets no OnDestroy; its renderer must still leave its group.
  if (renderer_ && !usesMesh_) renderer_->Destroy();
  if (passIndex_ != SpritePass::kNotQueued)
    if (engine::World* w = world()) SpritePass::For(*w).Unqueue(this);
}

// Does nothing while already queued, so several changes in one frame cost one update. An inactive
// sprite keeps its dirty flags and is queued from OnEnable.
void MySprite::Wake() {
  if (ending_ || passIndex_ != SpritePass::kNotQueued) return;
  engine::World* w = world();
  if (!w || !isActiveAndEnabled()) return;  // enabling queues it
  SpritePass::For(*w).Queue(this);
}

void MySprite::RegisterComponentType() { engine::ComponentRegistry::Instance().Register<MySprite>("MySprite"); }

void MySprite::SetGrids(int32_t x, int32_t y) {
  if (x == gridX_ && y == gridY_) return;
  // Multiplied in 64 bits, since the product of two large 32-bit counts could overflow before the
  // comparison.
  if (x < 1 || y < 1 || (int64_t{x} + 1) * (int64_t{y} + 1) > kMaxGridPoints) {
    Logger::LogError("SetGrids: a grid needs 1 to " + std::to_string(kMaxGridPoints) + " points and at least one column and row, not " +
                     std::to_string(x) + " x " + std::to_string(y));
    return;
  }
  gridX_ = x;
  gridY_ = y;
  segments_ = x * y;
  const size_t points = static_cast<size_t>(x + 1) * static_cast<size_t>(y + 1);
  if (segments_ == 1) {
    unitVertices_ = kUnitQuad;
  } else {
    unitVertices_.resize(points);
    for (int32_t i = 0; i <= y; ++i)
      for (int32_t j = 0; j <= x; ++j)
        unitVertices_[j + i * (x + 1)] = glm::vec3(static_cast<float>(j) / x - 0.5f, static_cast<float>(i) / y - 0.5f, 0.0f);
  }
  vertices_.assign(points, glm::vec3(0));
  uvs_.assign(points, glm::vec2(0));
  uvDirty_ = true;
  // Read before the array is refilled, because Color() returns its first element.
  const glm::vec4 colour = Color();
  colors_.assign(points, glm::vec4(0));
  SetColor(colour);
  renderer_->ChangeGrid();
  ApplySize();
  Wake();
}

void MySprite::UseOwnLocalVertices() {
  localIsVertices_ = false;
  localVertices_.assign(vertices_.size(), glm::vec3(0));
}

// A 1 x 1 grid at start 0 gives 0, 2, 1 and 1, 2, 3; another start shifts all six.
void MySprite::AddGridTriangles(std::vector<int>& triangles, int32_t start) const {
  for (int32_t i = 0; i < gridY_; ++i)
    for (int32_t j = 0; j < gridX_; ++j) {
      const int a = start + j + i * (gridX_ + 1);
      const int b = a + gridX_ + 1;
      triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

void MySprite::SetBillboard(engine::Transform* camera) {
  billboardCamera_ = camera;
  if (camera) UpdateBillboard(camera), Wake();
}

// Aims along the camera's forward direction rather than at its position, so the quad stays
// parallel to the view plane. billboardUp_ carries the angle from SetAngle.
void MySprite::UpdateBillboard(engine::Transform* camera) {
  if (!camera) return;
  engine::Transform* t = transform();
  t->LookAt(t->position() + camera->forward(), camera->rotation() * billboardUp_);
}

void MySprite::SetRes(std::string_view name) {
  ResManager* resources = ResManager::Instance();
  std::shared_ptr<ImageRes> image = resources ? resources->GetImageRes(name) : nullptr;
  if (!image) Logger::LogWarning("ImageRes doesn't exist: " + std::string(name));
  SetRes(image);
}

void MySprite::SetRes(const std::shared_ptr<ImageRes>& image) {
  if (image == res_ && image) return;
  if (!image) {
    Logger::LogError("Null res!");
    return;
  }
  // A new image on the same texture needs only new coordinates, so the material is left alone.
  if (!res_ || image->textureId != res_->textureId) materialDirty_ = true;
  uvDirty_ = true;
  res_ = image;
  ApplySize();
  Wake();
}

SpriteBounds MySprite::GetBounds() {
  // Lets the renderer bring vertices_ up to date first. With a mesh of its own the box is in local
  // space, as vertices_ then holds the local points.
  renderer_->UpdateVertices();
  if (vertices_.empty()) return {};
  glm::vec3 lo = vertices_.front(), hi = vertices_.front();
  for (const auto& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  return {(lo + hi) * 0.5f, hi - lo};
}

void MySprite::SetPixelRateX(float rate) { sizeSetter_.SetPixelRateX(rate), ApplySize(); }
void MySprite::SetPixelRateY(float rate) { sizeSetter_.SetPixelRateY(rate), ApplySize(); }
void MySprite::SetWidthConstrain(float width) { sizeSetter_.WidthConstrain(width), ApplySize(); }
void MySprite::SetHeightConstrain(float height) { sizeSetter_.HeightConstrain(height), ApplySize(); }
void MySprite::SetSize(float width, float height) { sizeSetter_.WidthHeight(width, height), ApplySize(); }

void MySprite::FlipX(bool on) {
  if (on == flipX_) return;
  flipX_ = on;
  uvDirty_ = true;
  ApplySize();
  Wake();
}

void MySprite::FlipY(bool on) {
  if (on == flipY_) return;
  flipY_ = on;
  uvDirty_ = true;
  ApplySize();
  Wake();
}

void MySprite::ChangeToMesh(bool useUV2) {
  if (usesMesh_) return;
  renderer_->Destroy();
  renderer_ = std::make_unique<MeshForSprite>(*this, useUV2);
  usesMesh_ = true;
  // Makes vertices_ the local array, so ApplySize has to come after it to write there. The mesh
  // has been cleared, hence all three dirty flags.
  renderer_->ChangeGrid();
  ApplySize();
  uvDirty_ = colorDirty_ = materialDirty_ = true;
  Wake();
}

void MySprite::SetAngle(float radians) {
  angle_ = radians;
  billboardUp_ = glm::vec3(std::sin(radians), std::cos(radians), 0.0f);
}

void MySprite::SetQueueOffset(int32_t offset) {
  if (offset < 0) {
    Logger::LogError("QueueOffset must not be negative: " + std::to_string(offset));
    return;
  }
  if (offset == queueOffset_) return;
  queueOffset_ = offset;
  materialDirty_ = true;
  Wake();
}

void MySprite::SetShaderName(std::optional<std::string> name) {
  if (name == shaderName_) return;
  shaderName_ = std::move(name);
  materialDirty_ = true;
  Wake();
}

void MySprite::SetColor(const glm::vec4& colour) {
  if (!colors_.empty() && SameColor(colour, colors_.front())) return;
  for (auto& c : colors_) c = colour;
  colorDirty_ = true;
  Wake();
}

// Each local point is its unit point times the sized image, plus the image's offset at the same
// scale. A flip mirrors the offset too, so the picture is mirrored about the object's origin and
// not about its own centre.
void MySprite::ApplySize() {
  if (!res_ || !sizeSetter_.Compute(*res_)) return;
  const glm::vec3 s = sizeSetter_.scale;
  const float ox = flipX_ ? -res_->OffsetX() : res_->OffsetX();
  const float oy = flipY_ ? -res_->OffsetY() : res_->OffsetY();
  const glm::vec3 scale(s.x * static_cast<float>(res_->width()), s.y * static_cast<float>(res_->height()), s.z);
  const glm::vec3 offset(s.x * ox, s.y * oy, 0.0f);
  auto& local = localVertices();
  for (size_t i = 0; i < local.size() && i < unitVertices_.size(); ++i) local[i] = unitVertices_[i] * scale + offset;
  renderer_->UpdateLocalMatrix();
  // The points moved although the transform did not, so the change is marked by hand.
  transform()->SetHasChanged(true);
  Wake();
}

// A subdivided grid spreads the corners evenly, taking u from the bottom pair and v from the left
// pair.
void MySprite::ComputeUVs() {
  const auto& corners = res_->GetUV(flipX_, flipY_);
  if (segments_ == 1) {
    uvs_.assign(corners.begin(), corners.end());
    return;
  }
  const float uLeft = corners[0].x, uRight = corners[1].x, vBottom = corners[0].y, vTop = corners[2].y;
  for (int32_t i = 0; i <= gridY_; ++i)
    for (int32_t j = 0; j <= gridX_; ++j)
      uvs_[j + i * (gridX_ + 1)] = glm::vec2(uLeft + (uRight - uLeft) * static_cast<float>(j) / gridX_,
                                             vBottom + (vTop - vBottom) * static_cast<float>(i) / gridY_);
}

void MySprite::HandleMaterial() {
  // The default follows the first image's transparency and then stays for later images;
  // SetShaderName with no name lets it be chosen again.
  if (!shaderName_) shaderName_ = res_->isTransparent ? "Custom/SpriteTransparent" : "Unlit/Texture";
  renderer_->UpdateMaterial();
}

bool MySprite::FrameUpdate() {
  if (!res_ || !sizeSetter_.IsReady()) return true;
  if (materialDirty_) {
    HandleMaterial();
    materialDirty_ = false;
  }
  engine::Transform* camera = billboardCamera_.Get();
  if (camera) UpdateBillboard(camera);
  if (uvDirty_) ComputeUVs();
  renderer_->Refresh();
  // Cleared only now, because MeshForSprite reads both flags in Refresh.
  uvDirty_ = colorDirty_ = false;
  return camera || !renderer_->Settled();
}

void MySprite::OnEnable() { Wake(); }

void MySprite::OnDisable() { renderer_->Disable(); }

void MySprite::OnDestroy() {
  ending_ = true;
  renderer_->Destroy();
  if (engine::World* w = world()) SpritePass::For(*w).Unqueue(this);
}

}  // namespace HelpLuaCommon::Sprites
