#include "tools/devserver/FaultPlan.h"

#include <algorithm>

namespace devserver {

FaultPlan::FaultPlan(ContentFaults faults) : faults_(std::move(faults)), rng_(faults_.seed) {}

bool FaultPlan::Matches(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return n == "*" || n == name; });
}

FaultDecision FaultPlan::Decide(const std::string& path, int mirror) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::lock_guard lock(mutex_);
  const FaultDecision fail{FaultKind::Fail, faults_.failStatus};
  if (std::find(faults_.failMirrors.begin(), faults_.failMirrors.end(), mirror) != faults_.failMirrors.end()) return fail;
  const int count = ++counts_[path];
  if (faults_.failFirst > 0 && Matches({faults_.failFirstMatch}, name) && count <= faults_.failFirst) return fail;
  if (faults_.failRate > 0) {
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    if (draw(rng_) < faults_.failRate) return fail;
  }
  if (faults_.badManifest2 && name == "manifest2") return {FaultKind::BadManifest, 200};
  if (Matches(faults_.corrupt, name)) return {FaultKind::Corrupt, 200};
  if (Matches(faults_.cut, name)) return {FaultKind::Cut, 200};
  if (Matches(faults_.stall, name)) return {FaultKind::Stall, 200};
  return {};
}

}  // namespace devserver
