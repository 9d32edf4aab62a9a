#pragma once
// Writes LZMA-alone files with the real uncompressed size in the header and no end marker, the
// form the content servers and the app package hold (and that `lzma_alone d` reads).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LzmaAloneWriter {
 public:
  struct Options {
    uint32_t preset = 6;          // 0 (fast) to 9 (small), as xz's presets
    uint32_t dictionarySize = 0;  // 0: the preset's; otherwise at least 4096
  };

  // Packs the file `source` into `target` (replaced only on success). Returns the error text
  // on failure, none on success.
  static std::optional<std::string> EncodeFile(const std::string& source, const std::string& target,
                                               const Options& options);
  static std::optional<std::string> EncodeFile(const std::string& source, const std::string& target) {
    return EncodeFile(source, target, Options{});
  }
  // Packs bytes in memory; none when the encoder fails.
  static std::optional<std::string> Encode(std::string_view data, const Options& options);
  static std::optional<std::string> Encode(std::string_view data) { return Encode(data, Options{}); }
};
