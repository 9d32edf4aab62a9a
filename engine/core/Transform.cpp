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

glm::vec3 Transform::ToEuler(const glm::quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; the rotation is Ry * Rx * Rz.
  float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
  return {normaliseDegrees(d.x), normaliseDegrees(d.y), normaliseDegrees(d.z)};
}

namespace {

// Fixed-size slots handed out from chunks that are never given back; freed slots are reused
// first. Under the address sanitizer every transform is its own heap block, so it still sees
// a use after free.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

class TransformPool {
 public:
  // Slots start on cache lines, so the fields a move touches share one line.
  static constexpr size_t kLine = 64;
  static constexpr size_t kSlot = (sizeof(Transform) + kLine - 1) / kLine * kLine;
  static constexpr size_t kChunkSlots = 1024;

  void* Take() {
    std::lock_guard guard(lock_);
    if (free_.empty()) {
      chunks_.push_back(std::make_unique<Slot[]>(kChunkSlots));
      Slot* chunk = chunks_.back().get();
      free_.reserve(free_.size() + kChunkSlots);
      for (size_t i = kChunkSlots; i-- > 0;) free_.push_back(&chunk[i]);  // handed out in address order
    }
    void* p = free_.back();
    free_.pop_back();
    return p;
  }
  void Give(void* p) {
    std::lock_guard guard(lock_);
    free_.push_back(static_cast<Slot*>(p));
  }

 private:
  struct alignas(kLine) Slot {
    unsigned char bytes[kSlot];
  };
  std::mutex lock_;
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::vector<Slot*> free_;
};

TransformPool& pool() {
  static TransformPool* instance = new TransformPool();  // never destroyed: transforms may outlive statics
  return *instance;
}

}  // namespace

void* Transform::operator new(std::size_t size) {
  if (!kPooled || size != sizeof(Transform)) return ::operator new(size);
  return pool().Take();
}

void Transform::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size != sizeof(Transform)) return ::operator delete(p);
  pool().Give(p);
}

Transform::Slots::Chunk* Transform::Slots::table_[Transform::Slots::kMaxChunks] = {};

namespace {

// Slots are handed out lowest first, so a scene's transforms fill the chunks from the front
// and a pass over them walks forward through memory.
struct SlotAllocator {
  std::mutex lock;
  uint32_t next = 0;
  std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> free;
};

SlotAllocator& slotAllocator() {
  static auto* instance = new SlotAllocator();  // never destroyed: transforms may outlive statics
  return *instance;
}

}  // namespace

Transform::Transform() {
  SlotAllocator& a = slotAllocator();
  {
    std::lock_guard guard(a.lock);
    if (!a.free.empty()) {
      slot_ = a.free.top();
      a.free.pop();
    } else {
      const uint32_t chunk = a.next >> Slots::kChunkShift;
      if (chunk >= Slots::kMaxChunks) throw std::bad_alloc();
      if (!Slots::table_[chunk]) Slots::table_[chunk] = new Slots::Chunk;
      slot_ = a.next++;
    }
  }
  const Slots::Ref s = Slots::At(slot_);
  s.position() = glm::vec3(0.0f);
  s.rotation() = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  s.scale() = glm::vec3(1.0f);
  s.world() = glm::mat4(1.0f);
  s.subtreeChanges() = s.subtreeMoves() = 0;
  s.flags() = Slots::kChanged | Slots::kDirty;
}

Transform::~Transform() {
  SlotAllocator& a = slotAllocator();
  std::lock_guard guard(a.lock);
  a.free.push(slot_);
}

namespace {
std::atomic<uint64_t> hierarchyCounter{1};
}  // namespace

uint64_t Transform::hierarchyVersion() { return hierarchyCounter.load(std::memory_order_relaxed); }
std::atomic<uint64_t> Transform::changeCounter_{1};

uint64_t Transform::changeCount() { return changeCounter_.load(std::memory_order_relaxed); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  hierarchyCounter.fetch_add(1, std::memory_order_relaxed);
  if (parent && (parent == this || parent->IsChildOf(this))) {
    EngineLog::Error("SetParent: a transform cannot become a child of itself or of its own child");
    return;
  }
  glm::vec3 pos = position();
  glm::quat rot = rotation();
  glm::vec3 scale = lossyScale();
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  const Slots::Ref s = Slots::At(slot_);
  s.flags() = parent_ ? s.flags() | Slots::kParented : s.flags() & ~Slots::kParented;
  if (worldPositionStays) {
    s.position() = parent_ ? parent_->InverseTransformPoint(pos) : pos;
    StoreRotation(parent_ ? glm::inverse(parent_->rotation()) * rot : rot);
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    s.scale() = glm::vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0, ps.z != 0 ? scale.z / ps.z : 0);
  }
  Moved();
  gameObject()->RefreshActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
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
  list.erase(std::find(list.begin(), list.end(), this));
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
  auto children = children_;
  for (Transform* child : children) child->SetParent(nullptr, true);
}

void Transform::Changed() {
  changeCounter_.store(changeCounter_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  Slots::At(slot_).flags() |= Slots::kChanged | Slots::kDirty;
  for (Transform* child : children_) child->Changed();
}

void Transform::MovedAround() {
  for (Transform* child : children_) child->Changed();
  for (Transform* t = parent_; t; t = t->parent_) {
    const Slots::Ref above = Slots::At(t->slot_);
    ++above.subtreeChanges();
    ++above.subtreeMoves();
  }
}

void Transform::MarkSubtreeChanged() {
  for (Transform* t = this; t; t = t->parent_) ++Slots::At(t->slot_).subtreeChanges();
}

void Transform::StoreRotation(const glm::quat& q) {
  const Slots::Ref s = Slots::At(slot_);
  s.rotation() = q;
  const bool turned = q.w != 1.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f;
  s.flags() = turned ? s.flags() | Slots::kTurned : s.flags() & ~Slots::kTurned;
}

void Transform::SetLocalRotation(const glm::quat& q) {
  StoreRotation(glm::normalize(q));
  Moved();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  Slots::At(slot_).scale() = s;
  Moved();
}
glm::vec3 Transform::localEulerAngles() const { return ToEuler(localRotation()); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(FromEuler(degrees)); }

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
glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation() : localRotation(); }
void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale() : localScale(); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
  glm::quat q = FromEuler(eulerDegrees);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(localRotation() * q);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(worldUp, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace engine
