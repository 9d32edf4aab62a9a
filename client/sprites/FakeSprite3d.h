#pragma once
// Gives a flat sprite a pseudo-3D look: of a list of pre-drawn views (the first seen from
// highest on screen) it shows the one matching the object's height on the screen, each view
// covering an equal slice of the band from LowY to HighY.
#include <memory>
#include <string>
#include <vector>

#include "client/assets/ImageRes.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

namespace HelpLuaCommon::Sprites {

class MySprite;

class FakeSprite3d : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "FakeSprite3d"; }
  bool IsA(std::string_view typeName) const override { return typeName == "FakeSprite3d" || Behaviour::IsA(typeName); }
  static void RegisterComponentType();

  void Initiate(MySprite* sprite, const std::vector<std::string>& names);
  void Clear() { views_.clear(); }
  float LowY() const { return lowY_; }
  void SetLowY(float y) { lowY_ = y; }
  float HighY() const { return highY_; }
  void SetHighY(float y) { highY_ = y; }

  // The view shown for a viewport height, of n views. A band of no height (LowY = HighY) or a
  // height that is not a number shows the last view below the band and the first otherwise.
  static int ViewFor(float viewportY, float lowY, float highY, int n);

  void Update() override;

 private:
  float lowY_ = 0.1f;
  float highY_ = 0.9f;
  std::vector<std::shared_ptr<AssetsRes::ImageRes>> views_;
  engine::Ref<MySprite> sprite_;
  engine::Ref<engine::Camera> camera_;
};

}  // namespace HelpLuaCommon::Sprites
