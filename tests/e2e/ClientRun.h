#pragma once
// One run of the `client` program against a data folder, bounded by a real-time limit, with its
// terminal output read back as prompts, answers and toasts.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"

// How a client run ends besides 0 (the game quit or --until was met), as the README lists them.
inline constexpr int kExitPlayerLeft = 5;  // the player chose to leave the game at a prompt
inline constexpr int kExitUnanswered = 6;  // a prompt waited, no --answer, standard input at its end

struct ClientRun {
  std::vector<std::string> ssoUrls;
  std::string answers;                     // "--answer" list; empty: no answers
  bool stdinOpen = false;                  // standard input stays open, nothing typed (a player
                                           // who never answers); else it is at its end at once
  std::string until = "idle";              // "--until"; empty: none
  double virtualDt = 0.1;                  // seconds of game time per frame; 0: the real clock
  long long frames = -1;                   // "--frames" cap; negative: none
  std::string package;                     // empty: the version 1 package
  std::string resources;                   // empty: the version 1 built-in resources
  std::vector<std::string> extraArgs;
  std::map<std::string, std::string> env;
  std::chrono::seconds limit{60};          // real time before the client is killed
};

struct Prompt {
  std::string text;
  std::optional<std::string> countdown;    // "hh:mm:ss"
  std::vector<std::string> buttons;
  std::optional<int> answer;
  size_t line = 0;                         // where it starts in the output
};

struct ClientOutcome {
  std::optional<int> exitCode;             // none: killed at the real-time limit
  std::vector<std::string> lines;          // standard output and error, in the order written
  std::vector<Prompt> prompts;
  std::vector<std::string> toasts;

  // Output lines containing `text`, optionally only those before line `before`.
  size_t Count(const std::string& text, size_t before = SIZE_MAX) const;
  bool Has(const std::string& text) const { return Count(text) > 0; }
  // The first line containing `text`, or SIZE_MAX.
  size_t Find(const std::string& text) const;
  bool GameStarted() const;
  // The progress screen's status texts, from its lines "[###...] 42% TEXT", in order.
  std::vector<std::string> StatusTexts() const;
  // The end of the output, for failure messages.
  std::string Tail(size_t count = 40) const;
};

ClientOutcome RunClient(const ClientRun& run, const std::string& dataFolder, const std::string& logFolder,
                        const std::string& name = "client");
// The same run started and left running (its output in logFolder/NAME.out and NAME.log); false
// with `error` set when it cannot start.
bool StartClient(const ClientRun& run, const std::string& dataFolder, const std::string& logFolder,
                 const std::string& name, ChildProcess& process, std::string* error);

// Prompts, answers and toasts as the terminal screen writes them.
void ReadTerminal(ClientOutcome& outcome);
