#pragma once
// Builds one content version from a content source folder (layout in content/README.md):
//   OUT/cdn/PLATFORM/NAME          each bundle, LZMA-alone packed
//   OUT/cdn/PLATFORM/manifest2     the full manifest of this version, packed
//   OUT/cdn/PLATFORM/Patches/HASH  BSDIFF40 patch from the previous version's bundle of hash HASH
//   OUT/package/NAME, manifest_in  the in-package copies (packed) and their manifest
//   OUT/serverlist                 the server bundle list with its patch block
//   OUT/serverlist.lzma            the same, packed as the sign-on answer carries it (in Base64)
//   OUT/manifest, OUT/bundles/NAME the full manifest and the unpacked bundles, for the next build
//   OUT/resources/                 the app's built-in resources
// With a signing key, the server bundle list and the full manifest (so "manifest2") end with
// their signature piece (client/update/ManifestSignature.h).
#include <optional>
#include <ostream>
#include <string>

class ContentBuilder {
 public:
  struct Options {
    std::string content;   // the content source folder
    std::string out;       // the output folder
    std::string previous;  // an earlier build's output folder, or empty
    std::string signKey;   // a secret key file of bundletool keygen, or empty: unsigned
    unsigned jobs = 0;     // bundles packed at once; 0: the machine's cores, at most 6
  };
  // None on success, else the error; progress lines go to `log`.
  static std::optional<std::string> Build(const Options& options, std::ostream& log);
};
