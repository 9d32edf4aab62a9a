/*
 * Keeps callback groups in a map for lookup by frame number and in two parallel vectors for
 * walking. AddCallback extends all three together, so frames[i] is always the number of descs[i].
 * TryCall fires the groups that are due, Call marks them, and NewLoop clears the marks.
 */
#include "client/util/FrameCallbacks.h"

#include <algorithm>

void FrameCallbacks::FrameCallbackDesc::AddCallBack(const CallBack& callback) {
  if (!callback) return;
  auto list = std::make_shared<List>(*_callBack);
  std::erase(*list, callback);
  list->push_back(callback);
  _callBack = std::move(list);
}

void FrameCallbacks::FrameCallbackDesc::RemoveCallBack(const CallBack& callback) {
  if (std::find(_callBack->begin(), _callBack->end(), callback) == _callBack->end()) return;
  auto list = std::make_shared<List>(*_callBack);
  std::erase(*list, callback);
  _callBack = std::move(list);
}

void FrameCallbacks::FrameCallbackDesc::Call() {
  if (_callBack->empty()) return;
  // Set before the callbacks run, so one that calls TryCall again does not fire this group twice.
  Called = true;
  // Keeps the old list alive; a callback removed during the walk still runs this time.
  std::shared_ptr<const List> invoking = _callBack;
  for (const CallBack& callback : *invoking) callback();
}

void FrameCallbacks::AddCallback(int frame, const CallBack& callback) {
  auto& slot = descsByFrame[frame];
  if (!slot) {
    slot = std::make_shared<FrameCallbackDesc>();
    frames.push_back(frame);
    descs.push_back(slot);
  }
  slot->AddCallBack(callback);
}

void FrameCallbacks::RemoveCallback(const CallBack& callback) {
  for (auto& desc : descs) desc->RemoveCallBack(callback);
}

void FrameCallbacks::NewLoop() {
  for (auto& desc : descs) desc->Called = false;
}

void FrameCallbacks::TryCall(int frame) {
  // Callbacks may register new groups; they are appended and reached in this same walk.
  for (size_t i = 0; i < descs.size(); ++i) {
    // Order is by registration, not number: with groups 10 and 5, TryCall(12) fires 10 first.
    if (frames[i] > frame) continue;
    std::shared_ptr<FrameCallbackDesc> desc = descs[i];
    if (desc->Called || !desc->HasCallBacks()) continue;
    desc->Call();
  }
}

FrameCallbacks::FrameCallbackDesc* FrameCallbacks::GetDesc(int frame) const {
  auto it = descsByFrame.find(frame);
  return it == descsByFrame.end() ? nullptr : it->second.get();
}
