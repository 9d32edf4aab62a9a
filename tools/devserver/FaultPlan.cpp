/*
 * Picks the fault for each content request by running it through a fixed sequence of checks.
 * Outright failures come first and return at once; an early close and one kind of bad body can
 * then combine in a single decision.
 */
#include "tools/devserver/FaultPlan.h"

#include <algorithm>

namespace devserver {

// The seed is read from faults_, not the moved-from parameter, so faults_ must stay declared
// before rng_.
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
  // Counts are per path and shared by the mirrors; a request to a failing mirror returns earlier
  // and uses none up.
  const int count = ++counts_[path];
  if (faults_.failFirst > 0 && Matches({faults_.failFirstMatch}, name) && count <= faults_.failFirst) return fail;
  if (faults_.failRate > 0) {
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    if (draw(rng_) < faults_.failRate) return fail;
  }
  FaultDecision decision;
  auto cutAfter = faults_.cutAfter.find(name);
  if (cutAfter == faults_.cutAfter.end()) cutAfter = faults_.cutAfter.find("*");
  // With times 1, count 1 is cut and count 2 is not.
  if (cutAfter != faults_.cutAfter.end() && (cutAfter->second.times == 0 || count <= cutAfter->second.times))
    decision.cutAfter = cutAfter->second.bytes;
  if (faults_.badManifest2 && name == "manifest2") decision.kind = FaultKind::BadManifest;
  else if (Matches(faults_.corrupt, name)) decision.kind = FaultKind::Corrupt;
  else if (Matches(faults_.cut, name)) decision.kind = FaultKind::Cut;
  else if (Matches(faults_.stall, name)) decision.kind = FaultKind::Stall;
  return decision;
}

}  // namespace devserver
