#pragma once
// Base of the end-to-end tests: a temporary folder per test with the client's data folder and
// the logs of every program the test starts; the folder stays on disk when the test fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <set>
#include <memory>
#include <string>

#include "ClientRun.h"
#include "DevServerProcess.h"
#include "SampleContent.h"
#include "tests/support/TestFolder.h"

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "logs");
    data = (root / "data").string();
    logs = (root / "logs").string();
    // A client started without --data keeps its data folder in the user's data directory:
    // here the test's own, never the real home.
    setenv("XDG_DATA_HOME", (root / "xdg-data").c_str(), 1);
  }

  // A devserver serving content version `version` (1 or 2); the test fails when it cannot start.
  std::unique_ptr<DevServerProcess> Serve(int version, const std::vector<std::string>& args = {},
                                          const std::string& name = "devserver") {
    auto server = std::make_unique<DevServerProcess>(sample.Folder(version), args, logs, name);
    EXPECT_TRUE(server->ok()) << server->error();
    return server;
  }

  ClientOutcome Run(const ClientRun& run, const std::string& name = "client") {
    ClientOutcome outcome = RunClient(run, data, logs, name);
    EXPECT_TRUE(outcome.exitCode.has_value()) << "the client did not end within " << run.limit.count()
                                              << " s and was killed\n" << outcome.Tail();
    return outcome;
  }

  // The text a prompt shows for a localisation key.
  std::string T(const std::string& key) const { return sample.Text(key); }

  std::string Stored(const std::string& name) const { return data + "/" + name; }

  // A copy of the version 1 package that ships only `names` (the first scene needs the login
  // bundles, "text" and "shaders"): every other required bundle then comes from the content server.
  std::string PartialPackage(const std::set<std::string>& names) {
    const auto folder = root / "partial-package";
    std::filesystem::create_directories(folder);
    const std::string from = sample.Folder(1) + "/package/";
    std::ifstream in(from + "manifest_in");
    std::ofstream out(folder / "manifest_in");
    std::string line;
    while (std::getline(in, line)) {
      const std::string name = line.substr(0, line.find('='));
      if (!line.starts_with("I:") && !names.count(name)) continue;
      out << line << "\n";
      if (!line.starts_with("I:")) std::filesystem::copy_file(from + name, folder / name);
    }
    return folder.string();
  }
  static std::set<std::string> LoginBundles() { return {"login", "global_p", "text", "shaders"}; }

  const SampleContent& sample = SampleContent::Get();
  TestFolder root{"e2e"};
  std::string data;
  std::string logs;
};
