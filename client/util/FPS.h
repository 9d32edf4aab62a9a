#pragma once
// Records when it started; it has no per-frame behaviour.
#include <memory>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture2D.h"

class FPS : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "FPS"; }
  bool IsA(std::string_view typeName) const override { return typeName == "FPS" || Behaviour::IsA(typeName); }

  double startTime() const { return startTime_; }  // real time since start-up when it started
  int frameCount() const { return frameCount_; }
  // A texture the counter may show; released when the component is destroyed.
  const std::shared_ptr<engine::Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<engine::Texture2D> texture) { texture_ = std::move(texture); }

 protected:
  void Start() override;
  void OnDestroy() override { texture_.reset(); }

 private:
  double startTime_ = 0;
  int frameCount_ = 0;
  std::shared_ptr<engine::Texture2D> texture_;
};
