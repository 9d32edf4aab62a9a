#pragma once
// The base of everything the UI draws: a rectangle of width x height around its pivot in the
// object's local XY plane, a colour, and a depth that orders it among the widgets of its panel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/ui/PanelDrawList.h"

namespace engine {

class WidgetPanel;
class WidgetGeometry;
struct PlacedRange;

class Widget : public Behaviour {
 public:
  enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

  std::string_view TypeName() const override { return "Widget"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "Widget" || Behaviour::IsA(typeName);
  }

  // Higher depth draws above lower depth inside the same panel.
  int depth() const { return depth_; }
  void SetDepth(int depth);

  int width() const { return width_; }
  int height() const { return height_; }
  void SetWidth(int width);    // below 2 becomes 2
  void SetHeight(int height);  // below 2 becomes 2
  void SetDimensions(int width, int height);

  Pivot pivot() const { return pivot_; }
  void SetPivot(Pivot pivot);
  // Where the pivot lies inside the rectangle: (0, 0) bottom-left to (1, 1) top-right.
  glm::vec2 pivotOffset() const {
    // In the order of Pivot; an unknown value counts as the centre.
    static constexpr float kX[] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
    static constexpr float kY[] = {1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f};
    const auto i = static_cast<unsigned>(pivot_);
    return i < 9 ? glm::vec2(kX[i], kY[i]) : glm::vec2(0.5f);
  }

  const glm::vec4& color() const { return color_; }
  void SetColor(const glm::vec4& color);
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha);
  // The widget's alpha times its panel's.
  float finalAlpha() const;

  // Whether the UI cameras' pointer tests may hit this widget.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // The nearest panel among the object and its parents, or null.
  WidgetPanel* panel() const;
  // Active, enabled and not fully transparent.
  bool isVisible() const;

  // Local rectangle (left, bottom, right, top) and its four corners in world space
  // (bottom-left, top-left, top-right, bottom-right).
  glm::vec4 localRect() const {
    const glm::vec2 po = pivotOffset();
    const float left = -po.x * width_, bottom = -po.y * height_;
    return {left, bottom, left + width_, bottom + height_};
  }
  std::array<glm::vec3, 4> worldCorners() const;
  // Whether a world-space point lies inside the rectangle (in its XY extent).
  bool ContainsWorldPoint(const glm::vec3& point) const;

  // Anything that changes what is drawn bumps the version, so a renderer can tell. MarkAsChanged
  // says the geometry may have changed (the widget is filled again); a change of the colour alone
  // bumps the version but not the geometry version, and the panel then asks only for colours.
  void MarkAsChanged() {
    ++geometryVersion_;
    Notify();
  }
  unsigned version() const { return version_; }
  unsigned geometryVersion() const { return geometryVersion_; }
  // Grows with every change of the size or the pivot (what a layout inside the rectangle reads),
  // not with a colour, depth or MarkAsChanged alone.
  unsigned shapeVersion() const { return shapeVersion_; }
  // The colour as vertex bytes (see WidgetGeometry::ToBytes), kept with the colour.
  glm::u8vec4 colorBytes() const { return colorBytes_; }

  // Drawing. A widget appends its quads in its own plane (see WidgetGeometry) with its own
  // colour and alpha, and names the texture they sample and the material (shader and states)
  // they draw with; the panel places them, multiplies in the panel's alpha, clips them and
  // batches widgets that draw with the same material and texture into one draw call. The panel
  // calls FillGeometry again only after the geometry version moved (MarkAsChanged) or what
  // widgets draw from changed (SourcesChanged); after a change of the colour alone it asks for
  // FillColors, and a widget that only moved is placed again from what it filled.
  virtual void FillGeometry(WidgetGeometry& out) const;
  // After a change of the colour alone: the colours of the `count` vertices the last
  // FillGeometry made, in its order, with the colour as it is now. False when the widget cannot
  // tell them apart from its geometry (the panel then fills it again), as a plain widget does.
  virtual bool FillColors(glm::u8vec4* colors, size_t count) const;
  // Instead of FillGeometry, when the widget lies in its panel by its position alone, unfaded
  // and uncut: writes the quads FillGeometry would make straight over its range of the panel's
  // mesh (PlacedRange::Write), and names their texture and material there. False, with nothing
  // written, when they are not as many as the range holds or the widget cannot (the panel then
  // asks FillGeometry), as a plain widget does.
  virtual bool FillInPlace(PlacedRange& range) const;

  // Changes whenever a widget or panel is enabled or disabled or a transform is moved in the
  // hierarchy: a panel's list of widgets is stale when it moved.
  static uint64_t hierarchyStamp();
  // Marks every panel's widget list stale.
  static void HierarchyChanged();
  // Grows with every widget change and every change of what widgets draw from (an atlas's
  // texture, material or sprites): a panel that sees neither this nor any transform move has
  // nothing to look at.
  static uint64_t changeStamp() { return changes_; }
  // What widgets draw from changed (an atlas): panels ask every widget again for its texture
  // and material.
  static void SourcesChanged() {
    ++sources_;
    ++changes_;
  }
  static uint64_t sourcesStamp() { return sources_; }

  // Drawing order of two widgets: panel depth first, then widget depth. Negative, 0, positive.
  static int CompareDepth(const Widget* a, const Widget* b);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PanelDrawList;
  // Bumps the version and tells the panel's draw list. (Inline: a panel's widgets may all be
  // marked in one frame.)
  void Notify() {
    ++version_;
    ++changes_;
    // The draw list holding the widget hears of it directly; one that does not hold it yet sees
    // the change in its panel's subtree count, without looking at each widget.
    if (drawList_) drawList_->WidgetChanged(drawSlot_);
    else NotifySubtree();
  }
  void NotifySubtree();
  int depth_ = 0;
  int width_ = 100;
  int height_ = 100;
  Pivot pivot_ = Pivot::Center;
  glm::vec4 color_{1.0f};
  bool raycastTarget_ = false;
  unsigned version_ = 0;
  unsigned geometryVersion_ = 0;
  unsigned shapeVersion_ = 0;
  glm::u8vec4 colorBytes_{255};
  // The draw list that holds this widget and its place there, told of every change (side by
  // side with the versions a change bumps: one cache line).
  uint32_t drawSlot_ = 0;
  PanelDrawList* drawList_ = nullptr;
  static inline uint64_t changes_ = 1;
  static inline uint64_t sources_ = 1;
};

}  // namespace engine
