/*
 * Builds the client's command line from a ClientRun, runs it with both output streams merged into
 * NAME.out, and parses that file into a ClientOutcome. RunClient calls StartClient, waits, and
 * only then reads the lines and hands them to ReadTerminal, since the file can still grow while
 * the child runs. Line indexes tie the results together: a Prompt's `line` is an index into
 * `lines`, so Count(text, prompt.line) counts what was written before that prompt.
 */
#include "ClientRun.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "ChildProcess.h"
#include "E2eConfig.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  // A file that cannot be opened gives no lines. Empty lines inside the output are kept, so an
  // index here is also the position in the file.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string JoinUrls(const std::vector<std::string>& urls) {
  std::string out;
  for (const auto& u : urls) out += (out.empty() ? "" : ";") + u;
  return out;
}

bool IsLogLine(const std::string& line) {
  static const std::regex stamp(R"(^\d\d:\d\d:\d\d\.\d\d\d )");
  return std::regex_search(line, stamp);
}

}  // namespace

size_t ClientOutcome::Count(const std::string& text, size_t before) const {
  size_t n = 0;
  // Adds 0 or 1 per line, so a line holding `text` twice counts once; line `before` itself is left
  // out.
  for (size_t i = 0; i < lines.size() && i < before; ++i) n += lines[i].find(text) != std::string::npos;
  return n;
}

size_t ClientOutcome::Find(const std::string& text) const {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return SIZE_MAX;
}

bool ClientOutcome::GameStarted() const { return Has("Game awake"); }

std::vector<std::string> ClientOutcome::StatusTexts() const {
  std::vector<std::string> texts;
  for (const auto& line : lines) {
    // A bar of 30 marks between brackets, then the percentage.
    if (line.size() < 34 || line[0] != '[' || line[31] != ']') continue;
    // The first character after '[' that is no bar mark has to be the bracket at 31, which rejects
    // other lines that happen to have brackets in those two places.
    if (line.find_first_not_of("#.", 1) != 31) continue;
    // In "[...] 42% TEXT" the '%' is at 35, so the text starts at 37.
    const size_t percent = line.find("% ", 32);
    if (percent == std::string::npos) continue;
    // The bytes line follows the status text after " | ".
    std::string text = line.substr(percent + 2);
    // Without " | " find gives npos and the whole text is kept.
    texts.push_back(text.substr(0, text.find(" | ")));
  }
  return texts;
}

std::string ClientOutcome::Tail(size_t count) const {
  std::string out = "exit " + (exitCode ? std::to_string(*exitCode) : std::string("none (killed)")) + "; output:\n";
  // The comparison keeps the unsigned subtraction from wrapping: 100 lines with count 40 start at
  // 60, 10 lines start at 0.
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

void ReadTerminal(ClientOutcome& outcome) {
  static const std::regex button(R"(^  (\d+)\) (.*)$)");
  static const std::regex answer(R"(^\[answer\] (\d+)$)");
  // The prompt that following lines still belong to, or null. It points into outcome.prompts,
  // which push_back may reallocate, so it is set anew after each push.
  Prompt* open = nullptr;
  for (size_t i = 0; i < outcome.lines.size(); ++i) {
    std::string line = outcome.lines[i];
    // A prompt without answers ends in "press a number: ", which the next line continues.
    if (line.starts_with("  press a number: ")) line = line.substr(18);
    std::smatch m;
    if (line.starts_with("[prompt] ")) {
      outcome.prompts.push_back({line.substr(9), std::nullopt, {}, std::nullopt, i});
      open = &outcome.prompts.back();
    } else if (line.starts_with("[toast] ")) {
      outcome.toasts.push_back(line.substr(8));
    } else if (std::regex_match(line, m, answer)) {
      // An answer goes to the latest prompt still without one; with two waiting, the later is
      // answered first and the next answer reaches the earlier.
      for (auto it = outcome.prompts.rbegin(); it != outcome.prompts.rend(); ++it)
        if (!it->answer) {
          it->answer = std::stoi(m[1]);
          break;
        }
      open = nullptr;
    } else if (open && line.starts_with("  countdown ")) {
      open->countdown = line.substr(12);
    } else if (open && std::regex_match(line, m, button)) {
      open->buttons.push_back(m[2]);
    } else if (open && open->buttons.empty() && !open->countdown && !line.starts_with("[") && !IsLogLine(line)) {
      // Only before the first button or countdown; after those, an unindented line closes the
      // prompt instead.
      open->text += "\n" + line;  // a text over several lines
    } else if (!line.empty() && !line.starts_with("  ")) {
      open = nullptr;
    }
  }
}

bool StartClient(const ClientRun& run, const std::string& dataFolder, const std::string& logFolder,
                 const std::string& name, ChildProcess& process, std::string* error) {
  const std::string content = e2e::ContentRoot();
  SpawnOptions spawn;
  spawn.args = {"--data", dataFolder,
                "--package", run.package.empty() ? content + "/v1/package" : run.package,
                "--resources", run.resources.empty() ? content + "/v1/resources" : run.resources,
                "--log", "info", "--log-file", logFolder + "/" + name + ".log"};
  // An option is passed only when its field is set, so an empty string or a `virtualDt` of 0
  // leaves it out, while 0 `frames` is still passed.
  if (!run.ssoUrls.empty()) spawn.args.insert(spawn.args.end(), {"--sso", JoinUrls(run.ssoUrls)});
  if (!run.answers.empty()) spawn.args.insert(spawn.args.end(), {"--answer", run.answers});
  if (!run.until.empty()) spawn.args.insert(spawn.args.end(), {"--until", run.until});
  if (run.virtualDt > 0) spawn.args.insert(spawn.args.end(), {"--virtual-dt", std::to_string(run.virtualDt)});
  if (run.frames >= 0) spawn.args.insert(spawn.args.end(), {"--frames", std::to_string(run.frames)});
  spawn.args.insert(spawn.args.end(), run.extraArgs.begin(), run.extraArgs.end());
  spawn.env = run.env;
  spawn.stdinOpen = run.stdinOpen;
  spawn.stdoutPath = logFolder + "/" + name + ".out";
  spawn.stderrPath = spawn.stdoutPath;
  return process.Start(e2e::ClientProgram(), spawn, error);
}

ClientOutcome RunClient(const ClientRun& run, const std::string& dataFolder, const std::string& logFolder,
                        const std::string& name) {
  ClientOutcome outcome;
  ChildProcess process;
  std::string error;
  if (!StartClient(run, dataFolder, logFolder, name, process, &error)) {
    // The reason takes the place of the output, so Tail shows it; exitCode stays none.
    outcome.lines.push_back(error);
    return outcome;
  }
  outcome.exitCode = process.Wait(run.limit);
  outcome.lines = ReadLines(logFolder + "/" + name + ".out");
  ReadTerminal(outcome);
  return outcome;
}
