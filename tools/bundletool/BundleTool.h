#pragma once
// The content pipeline's commands. Each returns the error text on failure, none on success,
// and writes what it reports to `out`.
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class BundleTool {
 public:
  // A bundle of every file under dir, the asset paths being the files' paths relative to dir.
  static std::optional<std::string> Pack(const std::string& dir, const std::string& out);
  static std::optional<std::string> List(const std::string& bundle, std::ostream& out);
  // LZMA-alone with the real size in the header.
  static std::optional<std::string> Compress(const std::string& in, const std::string& out);
  static std::optional<std::string> Unpack(const std::string& in, const std::string& out);
  // BSDIFF40: apply with our applier, make with Debian's bsdiff.
  static std::optional<std::string> Patch(const std::string& oldFile, const std::string& patch, const std::string& newFile);
  static std::optional<std::string> Diff(const std::string& oldFile, const std::string& newFile, const std::string& patch);
  // Reads and checks a full manifest or a server bundle list and prints it.
  static std::optional<std::string> Manifest(const std::string& file, std::ostream& out);

  // An Ed25519 key pair for signing builds: the secret key to `out` (mode 0600, never printed),
  // the public key to `out` + ".pub" and to `log`. Refuses to replace an existing key.
  static std::optional<std::string> KeyGen(const std::string& out, std::ostream& log);
  // Checks the signature of an unpacked server bundle list or full manifest against a public
  // key (a KEY.pub file or the key's text).
  static std::optional<std::string> Verify(const std::string& file, const std::string& publicKey, std::ostream& out);
  // The secret key of a KEY file written by KeyGen, or the error.
  static std::optional<std::string> ReadSecretKey(const std::string& path, std::array<uint8_t, 64>& key);

  // Runs a program with arguments (no shell); none when it exits with 0.
  static std::optional<std::string> Run(const std::vector<std::string>& argv);
};
