#pragma once
// Copies of object trees: of an existing object (with every component and field, references
// inside the tree pointing into the copy) or of a prefab.
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"

namespace engine {

// The copy is named like the original with "(Clone)" appended and lands under parent (or at the
// root of the current scene), keeping the original's local position, rotation and scale.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

}  // namespace engine
