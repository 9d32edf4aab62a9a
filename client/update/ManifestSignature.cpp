/*
 * Signs and checks texts whose last piece, closed by the kind's separator, may hold a signature.
 * LastPieceStart finds that piece, and HasSignature, Body and Verify build on it, so they agree on
 * where the signed part ends. Sign and Verify both run the text through Message, which puts the
 * kind's context word in front; the two sides must build the same bytes or no signature verifies.
 * The functions that call libsodium go through Ready first.
 */
#include "client/update/ManifestSignature.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kMark = "S:";
constexpr size_t kHexDigits = ManifestSignature::kSignatureBytes * 2;

bool Ready() {
  // The static runs sodium_init once, even with several threads calling. It returns 1 when the
  // library was already started, so only a negative value is a failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

char Separator(ManifestSignature::Kind kind) { return kind == ManifestSignature::Kind::ServerList ? '=' : '\n'; }

std::string_view Context(ManifestSignature::Kind kind) {
  return kind == ManifestSignature::Kind::ServerList ? "serverlist" : "manifest2";
}

std::vector<uint8_t> Message(std::string_view body, ManifestSignature::Kind kind) {
  const std::string_view context = Context(kind);
  std::vector<uint8_t> message;
  // The extra byte is the line feed between context and body: for the body "a=" of a server list
  // the message is "serverlist", a line feed, "a=".
  message.reserve(context.size() + 1 + body.size());
  message.insert(message.end(), context.begin(), context.end());
  message.push_back('\n');
  message.insert(message.end(), body.begin(), body.end());
  return message;
}

// Where the last piece of `text` starts, when `text` ends with the kind's separator.
std::optional<size_t> LastPieceStart(std::string_view text, char separator) {
  if (text.empty() || text.back() != separator) return std::nullopt;
  // The search starts before the closing separator. In "a=b=S:xx=" (9 characters) it begins at
  // index 7 and finds the "=" at 3, so the last piece starts at 4. With no earlier separator the
  // piece is the whole text.
  const size_t before = text.size() > 1 ? text.rfind(separator, text.size() - 2) : std::string_view::npos;
  return before == std::string_view::npos ? 0 : before + 1;
}

template <size_t N>
std::optional<std::array<uint8_t, N>> FromBase64(std::string_view text) {
  while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.front())) text.remove_prefix(1);
  if (!Ready() || text.empty()) return std::nullopt;
  std::array<uint8_t, N> out{};
  size_t length = 0;
  const char* end = nullptr;
  // The text must decode to exactly N bytes with nothing left over; a key that is too short, too
  // long or followed by other characters gives none.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != N || end != text.data() + text.size())
    return std::nullopt;
  return out;
}

}  // namespace

std::optional<ManifestSignature::KeyPair> ManifestSignature::Generate() {
  if (!Ready()) return std::nullopt;
  KeyPair pair;
  if (crypto_sign_ed25519_keypair(pair.publicKey.data(), pair.secretKey.data()) != 0) return std::nullopt;
  return pair;
}

std::string ManifestSignature::ToText(const uint8_t* data, size_t size) {
  if (!Ready()) return {};
  // The macro counts the closing zero byte: 32 bytes need 45 characters of room, and the resize
  // below cuts the result to the 44 of the text.
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<ManifestSignature::PublicKey> ManifestSignature::ParsePublicKey(std::string_view text) {
  return FromBase64<kPublicKeyBytes>(text);
}

std::optional<ManifestSignature::SecretKey> ManifestSignature::ParseSecretKey(std::string_view text) {
  return FromBase64<kSecretKeyBytes>(text);
}

std::string ManifestSignature::Sign(std::string_view text, Kind kind, const SecretKey& key) {
  std::array<uint8_t, kSignatureBytes> signature{};
  const auto message = Message(text, kind);
  if (!Ready()) return std::string(text);
  crypto_sign_ed25519_detached(signature.data(), nullptr, message.data(), message.size(), key.data());
  // sodium_bin2hex also writes a closing zero, hence one character more than the 128 digits, cut
  // off again after the call.
  std::string hex(kHexDigits + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), signature.data(), signature.size());
  hex.resize(kHexDigits);
  std::string out(text);
  out += kMark;
  out += hex;
  out += Separator(kind);
  return out;
}

bool ManifestSignature::HasSignature(std::string_view text, Kind kind) {
  const auto start = LastPieceStart(text, Separator(kind));
  if (!start) return false;
  // The closing separator is left out. The mark alone decides here; whether proper digits follow
  // it is for Verify to find out.
  const std::string_view piece = text.substr(*start, text.size() - 1 - *start);
  return piece.starts_with(kMark);
}

std::string_view ManifestSignature::Body(std::string_view text, Kind kind) {
  if (!HasSignature(text, kind)) return text;
  // HasSignature has just found a last piece, so the optional holds a value. The result is a view
  // into the caller's text and lives no longer than that text.
  return text.substr(0, *LastPieceStart(text, Separator(kind)));
}

std::optional<std::string> ManifestSignature::Verify(std::string_view text, Kind kind, const PublicKey& key) {
  if (!Ready()) return std::string("the signature library cannot start");
  if (!HasSignature(text, kind)) return std::string("it carries no signature");
  const size_t start = *LastPieceStart(text, Separator(kind));
  // Cuts the mark in front and the separator behind: with the piece at 4 in "a=b=S:xx=", this is 2
  // characters from index 6, "xx".
  const std::string_view hex = text.substr(start + kMark.size(), text.size() - 1 - start - kMark.size());
  std::array<uint8_t, kSignatureBytes> signature{};
  size_t length = 0;
  const char* end = nullptr;
  if (hex.size() != kHexDigits ||
      sodium_hex2bin(signature.data(), signature.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
      length != kSignatureBytes || end != hex.data() + hex.size())
    return std::string("its signature is not 128 hexadecimal digits");
  // The signed part runs up to the mark and keeps its own closing separator, just as Sign received
  // it.
  const auto message = Message(text.substr(0, start), kind);
  if (crypto_sign_ed25519_verify_detached(signature.data(), message.data(), message.size(), key.data()) != 0)
    return std::string("its signature does not verify with the configured key");
  return std::nullopt;
}
