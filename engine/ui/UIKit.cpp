#include "engine/ui/UIKit.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void UIKit::RegisterComponentTypes() {
  auto& r = ComponentRegistry::Instance();
  r.Register<UILabel>("UILabel");
  r.Register<UISprite>("UISprite");
  r.Register<UIAtlas>("UIAtlas");
  r.Register<UIPanel>("UIPanel");
  r.Register<UIButton>("UIButton");
  r.Register<UIEventListener>("UIEventListener");
  r.Register<TweenScale>("TweenScale");
  r.Register<UICamera>("UICamera");
}

}  // namespace engine
