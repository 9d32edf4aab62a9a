// bundletool: the content pipeline (bundle files, LZMA-alone packing, patches, manifests and
// whole content builds).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/bundletool/BundleTool.h"
#include "tools/bundletool/ContentBuilder.h"

namespace {

const char kHelp[] =
    "usage: bundletool COMMAND ARGS\n"
    "  pack DIR OUT            write the files under DIR as one bundle file OUT\n"
    "  list BUNDLE             the assets of a bundle file: path, kind, size\n"
    "  compress IN OUT         pack IN as LZMA-alone (as the content servers hold files)\n"
    "  unpack IN OUT           unpack an LZMA-alone file\n"
    "  patch OLD PATCH NEW     apply a BSDIFF40 patch\n"
    "  diff OLD NEW PATCH      make a BSDIFF40 patch (runs Debian's bsdiff)\n"
    "  manifest FILE           show a full manifest or a server bundle list (unpacked)\n"
    "  build CONTENT OUT [--previous EARLIER_OUT] [--sign KEY]\n"
    "                          build a content version (content/README.md); with --sign the\n"
    "                          server bundle list and manifest2 carry an Ed25519 signature\n"
    "  keygen KEY              make a signing key pair: KEY (secret, mode 0600) and KEY.pub\n"
    "  verify FILE KEY.pub     check the signature of an unpacked serverlist or manifest\n"
    "  --help                  this text\n";

int help() {
  std::cout << kHelp;
  return 0;
}

// Usage errors go to the error stream with exit status 2, so a script can tell a mistyped command
// line from a command that ran and failed, which gives 1.
int usage(const std::string& problem) {
  std::cerr << "bundletool: " << problem << "; see 'bundletool --help'\n";
  return 2;
}

// Turns a command's result into the exit status: None gives 0 and prints nothing, an error is
// printed and gives 1.
int report(const std::optional<std::string>& error) {
  if (!error) return 0;
  std::cerr << "bundletool: " << *error << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage("no command given");
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") return help();
  // The number of arguments after the command word; `args` is not empty here, so it cannot wrap
  // below zero. Each command below also tests this count, and a known command with a wrong count
  // falls through to the checks at the end.
  auto n = args.size() - 1;
  if (cmd == "pack" && n == 2) return report(BundleTool::Pack(args[1], args[2]));
  if (cmd == "list" && n == 1) return report(BundleTool::List(args[1], std::cout));
  if (cmd == "compress" && n == 2) return report(BundleTool::Compress(args[1], args[2]));
  if (cmd == "unpack" && n == 2) return report(BundleTool::Unpack(args[1], args[2]));
  if (cmd == "patch" && n == 3) return report(BundleTool::Patch(args[1], args[2], args[3]));
  if (cmd == "diff" && n == 3) return report(BundleTool::Diff(args[1], args[2], args[3]));
  if (cmd == "manifest" && n == 1) return report(BundleTool::Manifest(args[1], std::cout));
  if (cmd == "keygen" && n == 1) return report(BundleTool::KeyGen(args[1], std::cout));
  if (cmd == "verify" && n == 2) return report(BundleTool::Verify(args[1], args[2], std::cout));
  if (cmd == "build" && n >= 2) {
    ContentBuilder::Options options;
    options.content = args[1];
    options.out = args[2];
    // Options come in name and value pairs after the two folders: in "build C O --previous P
    // --sign K" the names stand at 3 and 5. A repeated option keeps its last value.
    for (size_t i = 3; i < args.size(); i += 2) {
      // The name is checked before the value, so an unknown last word is reported as unknown and
      // not as lacking a value.
      if (args[i] != "--previous" && args[i] != "--sign") return usage("unknown build option " + args[i]);
      if (i + 1 >= args.size()) return usage(args[i] + " needs a value");
      if (args[i] == "--previous") options.previous = args[i + 1];
      else if (args[i] == "--sign") options.signKey = args[i + 1];
      else return usage("unknown build option " + args[i]);
    }
    return report(ContentBuilder::Build(options, std::cout));
  }
  // Reached only when no line above matched. A command handled above but absent from this list
  // would be reported as unknown when its argument count is wrong, so keep the two in step.
  static const char* const kCommands[] = {"pack", "list", "compress", "unpack", "patch", "diff", "manifest", "build",
                                          "keygen", "verify"};
  for (const char* known : kCommands)
    if (cmd == known) return usage("wrong arguments for " + cmd);
  return usage("unknown command " + cmd);
}
