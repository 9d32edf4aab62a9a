#pragma once
// How a MySprite reaches what draws it: the batched renderer (a member of a shared mesh) or a
// mesh of its own.
namespace HelpLuaCommon::Sprites {

class RenderForSprite {
 public:
  virtual ~RenderForSprite() = default;
  virtual void ChangeGrid() = 0;
  virtual void Refresh() = 0;
  // Brings the sprite's vertices up to date; true when they changed.
  virtual bool UpdateVertices() = 0;
  virtual void UpdateLocalMatrix() = 0;
  virtual void UpdateMaterial() = 0;
  virtual void Destroy() = 0;
  virtual void Disable() = 0;
  // True when a frame without changes has nothing for it to do (the batched renderer has
  // joined its group); until then the sprite's per-frame update keeps running.
  virtual bool Settled() const { return true; }
};

}  // namespace HelpLuaCommon::Sprites
