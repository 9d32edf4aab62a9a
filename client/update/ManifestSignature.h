#pragma once
// Ed25519 signatures of the server bundle list and of the full manifest "manifest2", carried in
// the files themselves as one last piece that readers without a key skip:
//   server bundle list: ...=S:<128 hex digits>=      (a piece without "," has too few fields)
//   full manifest:      ...\nS:<128 hex digits>\n    (a line without "=" has too few fields)
// The signature covers a context word ("serverlist" or "manifest2"), a line feed and every byte
// before the "S:", so one kind of file cannot pass for the other and nothing may follow it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ManifestSignature {
 public:
  enum class Kind { ServerList, FullManifest };

  static constexpr size_t kPublicKeyBytes = 32;
  static constexpr size_t kSecretKeyBytes = 64;
  static constexpr size_t kSignatureBytes = 64;
  using PublicKey = std::array<uint8_t, kPublicKeyBytes>;
  using SecretKey = std::array<uint8_t, kSecretKeyBytes>;

  struct KeyPair {
    PublicKey publicKey;
    SecretKey secretKey;
  };

  // A fresh key pair from the system's random source; none when the library cannot start.
  static std::optional<KeyPair> Generate();
  // Keys as text: standard Base64 with padding; blanks and line ends around it are ignored.
  static std::string ToText(const uint8_t* data, size_t size);
  static std::optional<PublicKey> ParsePublicKey(std::string_view text);
  static std::optional<SecretKey> ParseSecretKey(std::string_view text);

  // `text` with its signature piece appended; `text` must end as the kind's writer ends it
  // ("=" or a line feed) or be empty.
  static std::string Sign(std::string_view text, Kind kind, const SecretKey& key);
  // None when `text` ends with a signature piece that verifies with `key`, else the reason
  // ("it carries no signature", "its signature does not verify with the configured key", ...).
  static std::optional<std::string> Verify(std::string_view text, Kind kind, const PublicKey& key);
  // Whether `text` ends with a signature piece at all.
  static bool HasSignature(std::string_view text, Kind kind);
  // `text` without its signature piece (unchanged when it has none).
  static std::string_view Body(std::string_view text, Kind kind);
};
