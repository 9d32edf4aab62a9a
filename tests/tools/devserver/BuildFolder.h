/*
 * Builds a throwaway content folder for the devserver tests. The constructor writes the files, and
 * the public strings keep the unpacked text, so that a test can unpack what was served and
 * compare.
 */
#pragma once
// A small content build on disk: the server bundle list, one packed bundle and a manifest2.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestFolder.h"
#include "tools/devserver/LzmaAlone.h"

class BuildFolder {
 public:
  BuildFolder() {
    std::filesystem::create_directories(root_ / "cdn" / "android");
    std::filesystem::create_directories(root_ / "package");
    Write("serverlist", serverList);
    // 4 + 3000 + 13 = 3017 bytes, with distinct ends around a long run, so a lost start or tail
    // shows up in a comparison.
    bundle = std::string("EBDL") + std::string(3000, 'u') + "end of bundle";
    Write("cdn/android/ui", *devserver::LzmaAlone::Pack(bundle));
    Write("cdn/android/manifest2", *devserver::LzmaAlone::Pack(manifest));
    Write("package/ui", "in the package");
  }
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  // The parent directory must exist already.
  void Write(const std::string& rel, const std::string& data) {
    std::ofstream(root_ / rel, std::ios::binary) << data;
  }
  std::string path() const { return root_.string(); }

  const std::string serverList = "ui=0=2=h2=9F2B00000000000000000000000000AA\nfont=20=1=h2=00000000000000000000000000000B0B\n";
  const std::string manifest =
      "ui=Assets/HotRes/ui/=0=a,b==2=h2=.png=9F2B00000000000000000000000000AA\n"
      "font=Assets/HotRes/font/=20=f==1=h2=.ttf=00000000000000000000000000000B0B\n"
      "I:EmojiAtlas.png,1024,1024,1,1\n";
  std::string bundle;

 private:
  TestFolder root_{"devserver"};
};
