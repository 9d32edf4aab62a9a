// bundletool: the content pipeline (bundle files, LZMA-alone packing, patches, manifests and
// whole content builds).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/bundletool/BundleTool.h"
#include "tools/bundletool/ContentBuilder.h"

namespace {

int usage() {
  std::cerr << "usage: bundletool pack DIR OUT | list BUNDLE | compress IN OUT | unpack IN OUT\n"
               "       | patch OLD PATCH NEW | diff OLD NEW PATCH | manifest FILE\n"
               "       | build CONTENT OUT [--previous EARLIER_OUT]\n";
  return 2;
}

int report(const std::optional<std::string>& error) {
  if (!error) return 0;
  std::cerr << "bundletool: " << *error << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  const std::string& cmd = args[0];
  auto n = args.size() - 1;
  if (cmd == "pack" && n == 2) return report(BundleTool::Pack(args[1], args[2]));
  if (cmd == "list" && n == 1) return report(BundleTool::List(args[1], std::cout));
  if (cmd == "compress" && n == 2) return report(BundleTool::Compress(args[1], args[2]));
  if (cmd == "unpack" && n == 2) return report(BundleTool::Unpack(args[1], args[2]));
  if (cmd == "patch" && n == 3) return report(BundleTool::Patch(args[1], args[2], args[3]));
  if (cmd == "diff" && n == 3) return report(BundleTool::Diff(args[1], args[2], args[3]));
  if (cmd == "manifest" && n == 1) return report(BundleTool::Manifest(args[1], std::cout));
  if (cmd == "build" && (n == 2 || (n == 4 && args[3] == "--previous"))) {
    ContentBuilder::Options options{args[1], args[2], n == 4 ? args[4] : std::string()};
    return report(ContentBuilder::Build(options, std::cout));
  }
  return usage();
}
