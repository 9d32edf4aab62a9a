/*
 * Gives each transform a numbered slot in chunked arrays and derives its world values from local
 * ones along the parent chain. A setter writes the slot, then Moved flags the transform and its
 * descendants as changed and dirty and stamps its ancestors; a world matrix is rebuilt when next
 * read. Reparenting reads the world values first, relinks, then solves for the local values that
 * reproduce them. Changes of parent or sibling order also raise a hierarchy version that caches of
 * tree walks can compare.
 */
#include "engine/core/Transform.h"

#include <atomic>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <queue>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace {
// Maps an angle into [0, 360): -90 becomes 270. Values within about 0.0001 of a full turn become
// 0, so rounding noise such as a tiny negative angle does not show up as 360.
float normaliseDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 359.9999f) d = 0;
  return d;
}
}  // namespace

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Reads the angles back out of the matrix that FromEuler's order produces, so the two must change
// together. In that product m[2][1] is -sin(x), and the clamp keeps rounding from pushing asin
// outside its domain.
glm::vec3 Transform::ToEuler(const glm::quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; the rotation is Ry * Rx * Rz.
  float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // At x near 90 or -90 degrees, Y and Z turn about the same axis and only their combination is
    // known. Z is set to 0 and Y takes the whole turn: x 90, y 30, z 10 reads back as x 90, y 20,
    // z 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
  return {normaliseDegrees(d.x), normaliseDegrees(d.y), normaliseDegrees(d.z)};
}

Transform::Slots::Chunk* Transform::Slots::table_[Transform::Slots::kMaxChunks] = {};

// Slots are handed out lowest first, so a scene's transforms fill the chunks from the front
// and a pass over them walks forward through memory. Pooled, object chunk k holds the objects
// of slot chunk k, one object block per slot; its first block is the header naming the slot
// chunk, so that slot is never handed out. Under the address sanitizer every transform is its
// own heap block, so it still sees a use after free, and slots are numbered apart.
struct TransformSlotAllocator {
  // Guards the fields below; Take expects the caller to hold it.
  std::mutex lock;
  uint32_t next = 0;  // the lowest slot not handed out yet
  // std::greater turns the queue into a min-heap, so the lowest freed slot is reused first.
  std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> free;
  std::vector<unsigned char*> objectChunks;

  // Reuses a freed slot if there is one, else takes the next new one, making a chunk whenever next
  // reaches a multiple of 4096. The first call makes chunk 0, skips slot 0 and returns 1; when
  // next is 4096 it makes chunk 1 and returns 4097. Throws std::bad_alloc once the chunk table is
  // full.
  uint32_t Take() {
    if (!free.empty()) {
      const uint32_t slot = free.top();
      free.pop();
      return slot;
    }
    const uint32_t chunk = next >> Transform::Slots::kChunkShift;
    if ((next & (Transform::Slots::kChunkSize - 1)) == 0) {
      if (chunk >= Transform::Slots::kMaxChunks) throw std::bad_alloc();
      auto* slots = new Transform::Slots::Chunk;
      Transform::Slots::table_[chunk] = slots;
      slots->flags[0] = 0;  // the header's slot (pooled), and kNone in the first chunk
      if (!Transform::kPooled) ++next;  // no chunk's first slot is handed out, pooled or not
      if constexpr (Transform::kPooled) {
        // Aligned to its own size, so masking the low bits of any object's address gives the
        // chunk's header. Here and SlotOfObject depend on this.
        auto* objects = static_cast<unsigned char*>(
            ::operator new(Transform::kPoolChunkBytes, std::align_val_t(Transform::kPoolChunkBytes)));
        new (objects) Transform::PoolHeader{slots, chunk};
        objectChunks.push_back(objects);
        ++next;  // the header's slot
      }
    }
    return next++;
  }
};

namespace {

TransformSlotAllocator& slotAllocator() {
  static auto* instance = new TransformSlotAllocator();  // never destroyed: transforms may outlive statics
  return *instance;
}

}  // namespace

// Pooled, the slot is chosen here, before the constructor runs, and fixes the address: slot 4098
// is chunk 1, index 2, so 256 bytes into that chunk. Otherwise the constructor takes the slot.
void* Transform::operator new(std::size_t size) {
  static_assert(sizeof(Transform) <= kObjectBytes);
  if constexpr (!kPooled) return ::operator new(size);
  TransformSlotAllocator& a = slotAllocator();
  std::lock_guard guard(a.lock);
  const uint32_t slot = a.Take();
  return a.objectChunks[slot >> Slots::kChunkShift] + (slot & (Slots::kChunkSize - 1)) * kObjectBytes;
}

void Transform::operator delete(void* p) noexcept {
  if (!p) return;
  if constexpr (!kPooled) return ::operator delete(p);
  TransformSlotAllocator& a = slotAllocator();
  std::lock_guard guard(a.lock);
  // The slot number comes from the address alone, since the object is already destroyed by now.
  // The block stays in its chunk for the next transform that takes the slot.
  a.free.push(SlotOfObject(p));
}

Transform::Transform() {
  if constexpr (kPooled) {
    slot_ = SlotOfObject(this);
  } else {
    TransformSlotAllocator& a = slotAllocator();
    std::lock_guard guard(a.lock);
    slot_ = a.Take();
  }
  // A reused slot still holds its last owner's values, so each array entry is reset. Assigning the
  // flags outright also drops old parent, child and watched bits, which Moved would otherwise act
  // on.
  const Slots::Ref s = Slots::At(slot_);
  s.position() = glm::vec3(0.0f);
  s.rotation() = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  s.scale() = glm::vec3(1.0f);
  s.world() = glm::mat4(1.0f);
  s.moveStamp() = s.markStamp() = 0;
  s.parent() = Slots::kNone;
  s.flags() = Slots::kChanged | Slots::kDirty;
}

Transform::~Transform() {
  // Pooled, operator delete returns the slot instead; doing it here as well would hand it out
  // twice.
  if constexpr (!kPooled) {
    TransformSlotAllocator& a = slotAllocator();
    std::lock_guard guard(a.lock);
    a.free.push(slot_);
  }
}

// Works for any block in a pooled chunk: an object 384 bytes into chunk 2 gives 2 * 4096 + 3 =
// 8195.
uint32_t Transform::SlotOfObject(const void* p) {
  const auto at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t base = at & ~(uintptr_t{kPoolChunkBytes} - 1);
  return (reinterpret_cast<const PoolHeader*>(base)->index << Slots::kChunkShift) |
         static_cast<uint32_t>((at - base) / kObjectBytes);
}

namespace {
std::atomic<uint64_t> hierarchyCounter{1};
}  // namespace

uint64_t Transform::hierarchyVersion() { return hierarchyCounter.load(std::memory_order_relaxed); }
std::atomic<uint64_t> Transform::clock_{1};


// Does nothing if the parent is unchanged, and refuses a parent inside this transform's own
// subtree, which would make the parent chain a loop. A null parent makes it a root. Without
// worldPositionStays the local values stand and the world values follow the new parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  hierarchyCounter.fetch_add(1, std::memory_order_relaxed);
  if (parent && (parent == this || parent->IsChildOf(this))) {
    EngineLog::Error("SetParent: a transform cannot become a child of itself or of its own child");
    return;
  }
  // Read before relinking, because all three are computed through parent_.
  glm::vec3 pos = position();
  glm::quat rot = rotation();
  glm::vec3 scale = lossyScale();
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    Slots::At(parent_->slot_).flags() |= Slots::kHasChildren;
  }
  const Slots::Ref s = Slots::At(slot_);
  // The slot's parent flag and number mirror parent_, since Moved climbs the ancestors through
  // slots alone. They must be up to date before Moved is called below.
  s.flags() = parent_ ? s.flags() | Slots::kParented : s.flags() & ~Slots::kParented;
  s.parent() = parent_ ? parent_->slot_ : Slots::kNone;
  if (worldPositionStays) {
    s.position() = parent_ ? parent_->InverseTransformPoint(pos) : pos;
    StoreRotation(parent_ ? glm::inverse(parent_->rotation()) * rot : rot);
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    // Divides per axis: a world scale of 6 under a parent scale of 3 gives a local 2. A zero
    // parent axis gives 0 rather than a division by zero.
    StoreScale(glm::vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0, ps.z != 0 ? scale.z / ps.z : 0));
  }
  Moved();
  gameObject()->RefreshActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

// Unlinks one side only: the child's parent_ and parent slot stay as they were, and the caller
// deals with them. The remaining children keep their order.
void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  if (children_.empty()) Slots::At(slot_).flags() &= ~Slots::kHasChildren;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Walks one level per name, taking the first child that matches, active or not; if a later name is
// missing below it, same-named siblings are not tried. An empty path gives null, and a trailing
// slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : at->children_)
      if (child->gameObject()->name() == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

// A transform counts as its own child here, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& list = parent_->children_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  hierarchyCounter.fetch_add(1, std::memory_order_relaxed);
  auto& list = parent_->children_;
  // Taken out before the index is applied, so the index is the final position: in A, B, C, moving
  // A to 2 gives B, C, A. The clamp follows the erase because the list is then one shorter.
  list.erase(std::find(list.begin(), list.end(), this));
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
  // Iterates over a copy, because each SetParent erases the child from children_.
  auto children = children_;
  for (Transform* child : children) child->SetParent(nullptr, true);
}

// Recurses through the whole subtree without stopping at transforms already dirty: their kChanged
// flag may have been cleared since and has to be set again.
void Transform::Changed() {
  Slots::At(slot_).flags() |= Slots::kChanged | Slots::kDirty;
  ChildrenChanged();
}

void Transform::ChildrenChanged() {
  for (Transform* child : children_) child->Changed();
}

// Stamps this transform and its ancestors without dirtying any matrix. With the clock at 7 it
// writes 7; a reader takes 7 and advances the clock to 8, so the next mark differs from what was
// read.
void Transform::MarkSubtreeChanged() {
  const uint64_t stamp = clock_.load(std::memory_order_relaxed);
  for (Transform* t = this; t; t = t->parent_) Slots::At(t->slot_).markStamp() = stamp;
}

// Keeps kTurned in step with the value, since ComputeLocalToWorldMatrix skips the rotation when
// the flag is clear. It marks nothing as moved, so callers follow it with Moved.
void Transform::StoreRotation(const glm::quat& q) {
  const Slots::Ref s = Slots::At(slot_);
  s.rotation() = q;
  const bool turned = q.w != 1.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f;
  s.flags() = turned ? s.flags() | Slots::kTurned : s.flags() & ~Slots::kTurned;
}

void Transform::StoreScale(const glm::vec3& scale) {
  const Slots::Ref s = Slots::At(slot_);
  s.scale() = scale;
  s.flags() = scale != glm::vec3(1.0f) ? s.flags() | Slots::kScaled : s.flags() & ~Slots::kScaled;
}

void Transform::SetLocalRotation(const glm::quat& q) {
  StoreRotation(glm::normalize(q));
  Moved();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  StoreScale(s);
  Moved();
}
glm::vec3 Transform::localEulerAngles() const { return ToEuler(localRotation()); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(FromEuler(degrees)); }

// A clean cache can be returned as it is, because a change to any ancestor marks its descendants
// dirty. This transform's cache is not written, but a dirty parent's is, through
// localToWorldMatrix.
glm::mat4 Transform::ComputeLocalToWorldMatrix() const {
  if (!(Slots::At(slot_).flags() & Slots::kDirty)) return Slots::At(slot_).world();
  // Translation * rotation * scale, composed directly: the rotation's columns scaled, the
  // position as the last column (the same matrix without two full 4 x 4 products).
  const Slots::Ref s = Slots::At(slot_);
  // An unturned transform (most 2D objects): the identity that the cast would give exactly.
  const glm::mat3 r = (s.flags() & Slots::kTurned) ? glm::mat3_cast(s.rotation()) : glm::mat3(1.0f);
  const glm::vec3& scale = s.scale();
  const glm::mat4 local(glm::vec4(r[0] * scale.x, 0.0f), glm::vec4(r[1] * scale.y, 0.0f),
                        glm::vec4(r[2] * scale.z, 0.0f), glm::vec4(s.position(), 1.0f));
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// Despite being const, this may write the cached matrix and flags of this slot and its ancestors.
// The returned reference shows the new matrix once a later read recomputes it, so copy it to keep
// an old value.
const glm::mat4& Transform::localToWorldMatrix() const {
  const Slots::Ref s = Slots::At(slot_);
  if (s.flags() & Slots::kDirty) {
    s.world() = ComputeLocalToWorldMatrix();
    s.flags() &= ~Slots::kDirty;
  }
  return s.world();
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
void Transform::SetPosition(const glm::vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
// Multiplied up the parent chain on each call, not taken from the matrix, whose columns also carry
// scale.
glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation() : localRotation(); }
void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
// A per-axis product that ignores rotation: scale (2, 1, 1) above (3, 1, 1) gives (6, 1, 1). Under
// rotated, unevenly scaled parents it differs from the true world matrix.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale() : localScale(); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
// Inverts the matrix on each call; for many points, fetch worldToLocalMatrix once.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
  // A local delta is rotated but not scaled, so a length of 1 moves one world unit whatever the
  // scale.
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
  glm::quat q = FromEuler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the transform's own.
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(localRotation() * q);
}

// Builds right, up and forward axes and uses them as the rotation's columns. A target closer than
// 1e-6 leaves the rotation alone, as it gives no direction.
void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(worldUp, f);
  // With worldUp parallel to the view direction the cross product vanishes, so the Z axis stands
  // in; if the view runs along Z as well, X is taken as right.
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace engine
