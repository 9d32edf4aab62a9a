// The client drawing offscreen: pictures of the moments a person would look at, and the last frame.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "E2eTest.h"
#include "engine/render/Texture2D.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<engine::Texture2D> load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::Texture2D::Decode(bytes);
}

// Pixels near a colour (the sample's orange of the progress bar and the prompt's buttons).
int countNear(const engine::Texture2D& t, engine::Color32 colour) {
  int n = 0;
  for (const auto& p : t.GetPixels32())
    if (std::abs(p.r - colour.r) < 12 && std::abs(p.g - colour.g) < 12 && std::abs(p.b - colour.b) < 12) ++n;
  return n;
}

fs::path findShot(const fs::path& dir, const std::string& part) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(part) != std::string::npos) return e.path();
  return {};
}

class Screenshots : public E2eTest {};

TEST_F(Screenshots, EachMomentIsAPictureOfWhatWasDrawn) {
  auto server = Serve(2);
  const fs::path shots = root / "shots";
  const fs::path last = root / "last.png";
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "2";  // "confirm" the download size
  run.until = "game";
  // On the real clock, as a person runs it: the prompt then opens between frames, after the
  // picture on the screen was drawn.
  run.virtualDt = 0;
  run.env = {{"CLIENT_REACHABILITY", "carrier"}};
  run.extraArgs = {"--set", "download.tip_carrier_kib=1", "--screenshots", shots.string(), "--screenshot",
                   last.string(), "--screen", "270x480"};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();

  for (const char* moment : {"scene-initial", "scene-login", "progress-1", "prompt-", "game-started", "end"})
    EXPECT_FALSE(findShot(shots, moment).empty()) << moment << " missing; " << out.Tail();
  for (const auto& line : out.lines) {
    if (!line.starts_with("[screenshot] ")) continue;
    EXPECT_TRUE(fs::exists(line.substr(13))) << line;
  }

  // The prompt shows its two buttons in the sample's orange over the dimmed login screen.
  auto prompt = load(findShot(shots, "prompt-"));
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->width(), 270);
  EXPECT_EQ(prompt->height(), 480);
  EXPECT_GT(countNear(*prompt, {242, 140, 38, 255}), 2 * 60 * 20);
  // The last frame shows the login screen's bar, filled.
  auto end = load(last);
  ASSERT_TRUE(end);
  EXPECT_GT(countNear(*end, {255, 158, 41, 255}), 150);
}

TEST_F(Screenshots, WithoutADrawingOptionNothingIsDrawn) {
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.until = "game";
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_EQ(out.Count("[screenshot]"), 0u);
}

}  // namespace
