// What the game sounded like: the client writes its sound to a WAV file (--audio-out) while the
// demo input taps, and sox, the reference tool, measures the file: silence before the tap, the
// tap's sound where the script says it began.
#include <fstream>
#include <regex>
#include <sstream>

#include "E2eTest.h"

namespace {

class SoundOutput : public E2eTest {
 protected:
  // The RMS amplitude (0 to 1) sox measures over `length` seconds from `start`; negative when sox fails.
  double Loudness(const std::string& wav, double start, double length) {
    const std::string report = logs + "/sox-" + std::to_string(soxRuns++) + ".txt";
    ChildProcess sox;
    SpawnOptions options;
    options.args = {wav, "-n", "trim", std::to_string(start), std::to_string(length), "stat"};
    options.stdoutPath = options.stderrPath = report;
    std::string error;
    if (!sox.Start("/usr/bin/sox", options, &error)) {
      ADD_FAILURE() << "cannot run sox: " << error;
      return -1;
    }
    if (sox.Wait(std::chrono::seconds(60)) != 0) return -1;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    const std::string all = text.str();
    if (!std::regex_search(all, match, std::regex(R"(RMS\s+amplitude:\s+([0-9.]+))"))) return -1;
    return std::stod(match[1]);
  }
  int soxRuns = 0;
};

TEST_F(SoundOutput, TheTapSoundsWhereItWasAndSilencePrecedesIt) {
  auto server = Serve(2);
  // The player turned the music off, so only the tap may sound.
  std::ofstream(data + "/prefs.json") << R"({"version": 1, "keys": {"MusicOn": {"int": 0}}})";
  const std::string wav = (root / "heard.wav").string();
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.until = "game";
  run.virtualDt = 0;  // the wave writer keeps real time
  run.extraArgs = {"--demo-input", "--linger", "3", "--audio-out", wav};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();

  const size_t line = out.Find("tap sound at ");
  ASSERT_NE(line, SIZE_MAX) << out.Tail();
  const double tapAt = std::stod(out.lines[line].substr(out.lines[line].find("tap sound at ") + 13));
  ASSERT_GT(tapAt, 0.1) << "the tap came before any sound was put out";

  const double before = Loudness(wav, 0, tapAt - 0.05);
  const double during = Loudness(wav, tapAt, 0.25);
  const double after = Loudness(wav, tapAt + 0.45, 1.0);
  EXPECT_GE(before, 0);
  EXPECT_LT(before, 0.002) << "sound before the tap at " << tapAt;
  EXPECT_GT(during, 0.05) << "no tap sound at " << tapAt;
  EXPECT_GE(after, 0);
  EXPECT_LT(after, 0.002) << "sound went on after the tap";
}

}  // namespace
