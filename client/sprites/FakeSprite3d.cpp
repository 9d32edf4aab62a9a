/*
 * Shows one of several images depending on how high the object stands in the main camera's
 * viewport. Initiate fetches the images, and Update picks one through ViewFor; the first image
 * belongs to the top of the range.
 */
#include "client/sprites/FakeSprite3d.h"

#include <algorithm>
#include <cmath>

#include "client/sprites/MySprite.h"
#include "client/util/Logger.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace HelpLuaCommon::Sprites {

void FakeSprite3d::RegisterComponentType() {
  engine::ComponentRegistry::Instance().Register<FakeSprite3d>("FakeSprite3d");
}

void FakeSprite3d::Initiate(MySprite* sprite, const std::vector<std::string>& names) {
  views_ = AssetsRes::ImageRes::Get(names);
  for (size_t i = 0; i < names.size(); ++i)
    if (!views_[i]) Logger::LogWarning("ImageRes doesn't exist: " + names[i]);
  sprite_ = sprite;
  if (sprite && !views_.empty()) sprite->SetRes(views_[0]);
}

// Rounds to the nearest step and counts from the top. With a range of 0 to 1 and n = 4 a step is
// 0.25: y = 0 gives view 3, y = 0.5 gives view 1, and y = 1 is clamped to view 0.
int FakeSprite3d::ViewFor(float viewportY, float lowY, float highY, int n) {
  if (n <= 0) return -1;
  const double slice = (static_cast<double>(highY) - lowY) / n;
  const double at = (static_cast<double>(viewportY) - lowY) / slice + 0.5;
  int i;
  // A range with equal ends has no steps: below it the last view is taken, otherwise the first.
  // Clamping before the cast keeps a huge value within int.
  if (slice != 0 && std::isfinite(at)) i = static_cast<int>(std::clamp(at, 0.0, static_cast<double>(n - 1)));
  else i = viewportY < lowY ? 0 : n - 1;
  return n - 1 - i;
}

void FakeSprite3d::Update() {
  MySprite* sprite = sprite_.Get();
  if (!sprite || views_.empty()) return;
  if (!camera_) camera_ = engine::Camera::main();
  engine::Camera* camera = camera_.Get();
  if (!camera) return;
  const float y = camera->WorldToViewportPoint(transform()->position()).y;
  const int view = ViewFor(y, lowY_, highY_, static_cast<int>(views_.size()));
  // A view without image was reported by Initiate; the sprite keeps what it shows.
  if (const auto& image = views_[static_cast<size_t>(view)]) sprite->SetRes(image);
}

}  // namespace HelpLuaCommon::Sprites
