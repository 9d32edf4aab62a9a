#pragma once
// Rebuilds a new file from an old one and a BSDIFF40 patch (32-byte header, then three
// bzip2-compressed blocks: control triples, diff bytes, extra bytes).
//
// Both files are streamed through two fixed 1 MiB buffers, so memory stays bounded whatever
// their sizes. Every number taken from the patch is checked before it is used: a hostile patch
// ends in an error, never in a read or write outside the buffers or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

class BSDiffPatch {
 public:
  static constexpr int kHeaderSize = 32;
  static constexpr size_t kBufferSize = 1 << 20;
  static constexpr int64_t kSignature = 0x3034464649445342;  // "BSDIFF40"

  // A missing or unusable argument; `argument` names it ("input", "openPatchStream", "output",
  // "count", "offset").
  struct ArgumentError : std::invalid_argument {
    ArgumentError(const std::string& argument, const std::string& message)
        : std::invalid_argument(message + " (" + argument + ")"), argument(argument) {}
    std::string argument;
  };
  // "Corrupt patch.": bad signature, negative or impossible lengths, control data running past
  // the announced new size.
  struct CorruptPatch : std::runtime_error {
    CorruptPatch() : std::runtime_error("Corrupt patch.") {}
  };
  // A block (or the old file) ended before the patch said it would.
  struct EndOfStream : std::runtime_error {
    explicit EndOfStream(const std::string& what) : std::runtime_error(what) {}
  };
  // A bzip2 data error, or a failed read or write of a stream.
  struct StreamError : std::runtime_error {
    explicit StreamError(const std::string& what) : std::runtime_error(what) {}
  };

  // Opens the patch afresh at its start each time it is called (four times per Apply).
  using PatchOpener = std::function<std::unique_ptr<std::istream>()>;

  // Reads the old file from `input` (seekable), writes the new one to `output`. Throws one of
  // the errors above; `output` then holds what was written so far and the caller discards it.
  // The streams passed in are left open.
  static void Apply(std::istream* input, const PatchOpener& openPatchStream, std::ostream* output);

  // File form: writes `newPath` from `oldPath` and `patchPath`. On failure the partial output is
  // removed, the old file is left as it was, and the error text is returned.
  static std::optional<std::string> ApplyFiles(const std::string& oldPath, const std::string& patchPath,
                                                const std::string& newPath);

  // The header and control block's number form: 8 bytes little-endian, bit 63 the sign.
  static int64_t ReadOfft(const unsigned char* bytes);
};
