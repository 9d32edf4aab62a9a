#pragma once
// Bytes of the running update: what is downloaded and what is unpacked, for the required bundles
// (the progress screen's) and for the background ones, each against the total the plan expects.
//
// Transfers and decodes count into the meters from their threads; the progress screen samples the
// required ones once a frame. A download resumed from bytes already on disk counts those bytes
// with For(required).download.AddResumed(bytes) when it starts, and Discard(bytes) when they turn
// out unusable: they are then done without being counted as speed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/update/UpdateSpace.h"
#include "client/util/ByteMeter.h"

class UpdateEnvironment;

class UpdateProgress {
 public:
  struct Stage {
    ByteMeter download;
    ByteMeter unpack;
  };

  static Stage& Required();
  static Stage& Background();
  static Stage& For(bool required) { return required ? Required() : Background(); }

  // A new run: every meter back to nothing.
  static void Reset();
  // Adds a planned task's bytes to the totals of its stage.
  static void Plan(const UpdateSpace::Task& task);

  // "512K", "1.5M", "2.25G" (binary units).
  static std::string FormatBytes(uint64_t bytes);
  // "0:07", "12:34", "1:02:03"; "--:--" when unknown.
  static std::string FormatSeconds(std::optional<double> seconds);
  // The text of `key` ({0} done, {1} total, {2} rate, {3} time left) for one meter; empty when
  // the meter has nothing to do and nothing done.
  static std::string Line(UpdateEnvironment& env, std::string_view key, const ByteMeter::Figures& figures);
};
