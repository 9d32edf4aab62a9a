/*
 * Keeps two process-wide pairs of byte meters and turns a snapshot of one meter into display text.
 * Plan adds a task's fetch and unpack bytes to the stage its required flag selects, and Line fills
 * a text template from figures the caller has already sampled. Reset also zeroes the totals, so it
 * has to run before the first Plan of a run.
 */
#include "client/update/UpdateProgress.h"

#include <cmath>
#include <cstdio>

#include "client/update/UpdateEnvironment.h"

namespace {

// Replaces the first occurrence alone; a text without the placeholder stays as it is.
void Replace(std::string& text, std::string_view placeholder, const std::string& value) {
  if (const auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

UpdateProgress::Stage& UpdateProgress::Required() {
  static Stage stage;
  return stage;
}

UpdateProgress::Stage& UpdateProgress::Background() {
  static Stage stage;
  return stage;
}

void UpdateProgress::Reset() {
  for (Stage* stage : {&Required(), &Background()}) {
    stage->download.Reset();
    stage->unpack.Reset();
  }
}

void UpdateProgress::Plan(const UpdateSpace::Task& task) {
  Stage& stage = For(task.required);
  stage.download.AddTotal(task.fetch);
  stage.unpack.AddTotal(task.unpack);
}

std::string UpdateProgress::FormatBytes(uint64_t bytes) {
  char text[32];
  const double value = static_cast<double>(bytes);
  // Rounds up, so a single byte shows as 1K and only zero bytes show as 0K.
  if (bytes < (1ull << 20)) std::snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>((bytes + 1023) / 1024));
  else if (bytes < (1ull << 30)) std::snprintf(text, sizeof text, "%.1fM", value / (1 << 20));
  else std::snprintf(text, sizeof text, "%.2fG", value / (1 << 30));
  return text;
}

std::string UpdateProgress::FormatSeconds(std::optional<double> seconds) {
  // NaN and infinity must be turned away here, before the cast to an integer below. Longer times
  // are capped at 359999 seconds, which prints as 99:59:59.
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return "--:--";
  // Rounded up: "0:00" only once nothing is left.
  const auto whole = static_cast<unsigned long long>(std::min(std::ceil(*seconds), 359999.0));
  char text[32];
  if (whole >= 3600) std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
  else std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
  return text;
}

std::string UpdateProgress::Line(UpdateEnvironment& env, std::string_view key, const ByteMeter::Figures& figures) {
  if (figures.total == 0) return {};
  std::string text = env.Text(key);
  Replace(text, "{0}", FormatBytes(figures.done));
  Replace(text, "{1}", FormatBytes(figures.total));
  Replace(text, "{2}", FormatBytes(static_cast<uint64_t>(std::llround(figures.rate))));
  Replace(text, "{3}", FormatSeconds(figures.secondsLeft));
  return text;
}
