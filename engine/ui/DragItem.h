#pragma once
// An object the pointer can drag. While dragged it ignores the pointer (so the drop sees what
// lies under it), follows the pointer's movement in its UI camera's units, and on release it
// goes under the drop container found on the surface or its parents, or back under the parent
// it had before the drag. With `cloneOnDrag` a copy is dragged and the original stays; the
// copy is removed when its drag ends.
//
// Subclasses change what a drag does through the four steps OnDragDropStart, OnDragDropMove,
// OnDragDropRelease and OnDragDropEnd.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Widget;

class DragItem : public Behaviour, public PointerHandler {
 public:
  enum class Restriction { None, Horizontal, Vertical };

  std::string_view TypeName() const override { return "DragItem"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "DragItem" || Behaviour::IsA(typeName);
  }

  bool cloneOnDrag = false;
  bool interactable = true;
  Restriction restriction = Restriction::None;

  bool isDragging() const { return dragging_; }
  // This item is the copy made for a drag.
  bool isDragClone() const { return isClone_; }
  // The parent the item had when its drag started.
  Transform* parentBeforeDrag() const { return parentBeforeDrag_.Get(); }
  // The copy being dragged for this item, or null.
  DragItem* activeClone() const { return clone_.Get(); }

  void OnDragStart() override;
  void OnDrag(glm::vec2 delta) override;
  void OnDragEnd() override;

 protected:
  // The drag begins: remembers the parent and stops answering the pointer.
  virtual void OnDragDropStart();
  // The pointer moved by `delta` pixels.
  virtual void OnDragDropMove(glm::vec2 delta);
  // Released over `surface` (null over nothing): reparents into a container or back.
  virtual void OnDragDropRelease(GameObject* surface);
  // The last step: a drag copy removes itself.
  virtual void OnDragDropEnd();

  // Off: the item's widgets (its own and its children's) stop answering the pointer; on: those
  // switched off answer again.
  void SetInteraction(bool on);

 private:
  Ref<Transform> parentBeforeDrag_;
  Ref<DragItem> clone_;
  std::vector<Ref<Widget>> silenced_;
  bool dragging_ = false;
  bool isClone_ = false;
};

}  // namespace engine
