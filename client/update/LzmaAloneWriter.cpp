/*
 * Compresses a file or a block of memory to LZMA1 behind a 13-byte header. Packer does the work
 * for both: Start must come first, as it sets up the encoder and yields the header, and Feed then
 * passes input through and hands the output to a sink. The file path reads in chunks and writes a
 * side file that is renamed at the end, while the memory path feeds everything in one final call.
 */
#include "client/update/LzmaAloneWriter.h"

#include <lzma.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr size_t kChunk = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct StreamEnd {
  void operator()(lzma_stream* s) const { lzma_end(s); }
};

// Raw LZMA1 without an end marker, behind a header of our own that holds the real size
// (liblzma's own alone encoder always writes "size unknown").
class Packer {
 public:
  std::optional<std::string> Start(const LzmaAloneWriter::Options& options, uint64_t size, std::string& header) {
    // lzma_lzma_preset returns true for a preset it does not support, so true is the failure here.
    if (lzma_lzma_preset(&lzmaOptions_, options.preset)) return "bad preset " + std::to_string(options.preset);
    if (options.dictionarySize != 0) {
      if (options.dictionarySize < LZMA_DICT_SIZE_MIN) return std::string("dictionary size too small");
      lzmaOptions_.dict_size = options.dictionarySize;
    }
    // With no flag set the encoder writes no end marker, so a reader finds the end only through
    // the size in the header.
    lzmaOptions_.ext_flags = 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &lzmaOptions_}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_raw_encoder(&stream_, filters) != LZMA_OK) return std::string("cannot start the encoder");
    guard_.reset(&stream_);
    header.clear();
    // Three settings share one byte: lc 3, lp 0 and pb 2 give (2 * 5 + 0) * 9 + 3 = 93, or 0x5D.
    header.push_back(static_cast<char>((lzmaOptions_.pb * 5 + lzmaOptions_.lp) * 9 + lzmaOptions_.lc));
    // Lowest byte first: a dictionary of 8 MiB (0x00800000) is written as 00 00 80 00. The size
    // below follows the same order in eight bytes.
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(lzmaOptions_.dict_size >> (8 * i)));
    for (int i = 0; i < 8; ++i) header.push_back(static_cast<char>(size >> (8 * i)));
    return std::nullopt;
  }

  // Feeds `data` (finishing when `last`) and hands every compressed chunk to `sink`.
  template <class Sink>
  std::optional<std::string> Feed(const uint8_t* data, size_t count, bool last, Sink&& sink) {
    stream_.next_in = data;
    stream_.avail_in = count;
    for (;;) {
      stream_.next_out = out_.data();
      stream_.avail_out = out_.size();
      const lzma_ret rc = lzma_code(&stream_, last ? LZMA_FINISH : LZMA_RUN);
      const size_t produced = out_.size() - stream_.avail_out;
      // Output is handed over before the return code is looked at, because the call that ends the
      // stream can also produce the last bytes.
      if (produced > 0 && !sink(out_.data(), produced)) return std::string("write error");
      if (rc == LZMA_STREAM_END) return std::nullopt;
      if (rc != LZMA_OK) return "encoder error " + std::to_string(static_cast<int>(rc));
      // Taking all the input is not enough: a full output buffer may mean that more is waiting
      // inside the encoder, so the loop goes round once more. A final feed leaves only through the
      // stream's end or an error.
      if (!last && stream_.avail_in == 0 && stream_.avail_out != 0) return std::nullopt;
    }
  }

 private:
  lzma_options_lzma lzmaOptions_{};
  lzma_stream stream_ = LZMA_STREAM_INIT;
  // Declared after stream_, so it is destroyed first and lzma_end still finds the stream alive.
  std::unique_ptr<lzma_stream, StreamEnd> guard_;
  std::vector<uint8_t> out_ = std::vector<uint8_t>(kChunk);
};

std::optional<std::string> EncodeInto(const std::string& source, const std::string& part,
                                      const LzmaAloneWriter::Options& options) {
  std::error_code ec;
  // This size goes into the header before any data is read, which is why the bytes really read are
  // checked against it below.
  const auto size = std::filesystem::file_size(source, ec);
  if (ec) return "cannot read " + source + ": " + ec.message();
  File in(std::fopen(source.c_str(), "rb"));
  if (!in) return "cannot open " + source;
  File out(std::fopen(part.c_str(), "wb"));
  if (!out) return "cannot create " + part;

  Packer packer;
  std::string header;
  if (auto error = packer.Start(options, size, header)) return error;
  if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size()) return std::string("write error");
  auto sink = [&](const uint8_t* bytes, size_t count) { return std::fwrite(bytes, 1, count, out.get()) == count; };

  std::vector<uint8_t> input(kChunk);
  uint64_t total = 0;
  for (;;) {
    const size_t got = std::fread(input.data(), 1, input.size(), in.get());
    if (std::ferror(in.get())) return "read error on " + source;
    total += got;
    // A short read marks the end. A source of exactly 2 MiB takes three reads (1 MiB, 1 MiB, 0
    // bytes), and the empty third one finishes the stream.
    const bool last = got < input.size();
    if (total > size) return source + " grew while it was packed";
    if (auto error = packer.Feed(input.data(), got, last, sink)) return error;
    if (last) break;
  }
  if (total != size) return source + " shrank while it was packed";
  // Closing writes out what stdio still buffers, so a full disk may show only here. release()
  // keeps the guard from closing the file a second time.
  if (std::fclose(out.release()) != 0) return std::string("write error");
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LzmaAloneWriter::EncodeFile(const std::string& source, const std::string& target,
                                                       const Options& options) {
  // The side file lies in the target's own folder, so the rename stays within one folder and the
  // target never shows a half-written state.
  const std::string part = target + "_@part@";
  auto error = EncodeInto(source, part, options);
  std::error_code ec;
  if (!error) {
    std::filesystem::rename(part, target, ec);
    if (!ec) return std::nullopt;
    error = "cannot move the packed file into place: " + ec.message();
  }
  std::filesystem::remove(part, ec);
  return error;
}

std::optional<std::string> LzmaAloneWriter::Encode(std::string_view data, const Options& options) {
  Packer packer;
  std::string out;
  // Start leaves the header in `out`, and the sink appends the compressed bytes behind it.
  if (packer.Start(options, data.size(), out)) return std::nullopt;
  auto sink = [&](const uint8_t* bytes, size_t count) {
    out.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  };
  if (packer.Feed(reinterpret_cast<const uint8_t*>(data.data()), data.size(), true, sink)) return std::nullopt;
  return out;
}
