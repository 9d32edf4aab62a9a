#include "client/sprites/Rects.h"

#include "client/sprites/RectsGroup.h"

namespace HelpLuaCommon::Sprites {

Rects::~Rects() {
  if (startIndex_ < 0) return;
  if (RectsGroup* g = group_.Get()) g->Remove(this);
}

std::shared_ptr<void> Rects::KeepAlive() {
  // A member made on the stack or owned by value has no shared owner to keep.
  return weak_from_this().lock();
}

void Rects::AddTriangles(std::vector<int>& triangles) {
  int b = startIndex_;
  for (int32_t s = 0; s < Segments(); ++s, b += 2) triangles.insert(triangles.end(), {b, b + 2, b + 1, b + 1, b + 2, b + 3});
}

void Rects::SetMembership(bool on) {
  RectsGroup* group = group_.Get();
  if (on == InGroup() || !group) return;
  if (on) group->Add(this);
  else group->Remove(this);
}

}  // namespace HelpLuaCommon::Sprites
