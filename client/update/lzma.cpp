/*
 * Unpacks an LZMA-alone file through liblzma into a side file and renames that over the target
 * once the whole stream has been decoded and written. The LzmaUtilDecode overloads all end in the
 * last one, which calls Decode and then either renames or removes the side file. None of them
 * takes LockObj, so callers hold it around the call. DecodeLock is a counting lock that also
 * records how long at least one holder was inside.
 */
#include "client/update/lzma.h"

#include "client/update/DurableFile.h"

#include <lzma.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "client/util/ByteMeter.h"
#include "engine/core/WorkInFlight.h"

namespace {

constexpr size_t kChunk = 64 << 10;  // small enough to stay in cache between decoder and writes

std::mutex limitsLock;
lzma::Limits limits;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// lzma_end frees what the decoder allocated, not the lzma_stream itself, which is a local variable
// of Decode.
struct StreamEnd {
  void operator()(lzma_stream* s) const { lzma_end(s); }
};

// Returns an empty string on success and the reason otherwise. It may leave a partial file at
// partPath on failure; the caller removes it.
std::string Decode(const std::string& source, const std::string& partPath, const lzma::Limits& bounds,
                   ByteMeter* meter, uint64_t& written) {
  File in(std::fopen(source.c_str(), "rb"));
  if (!in) return "cannot open " + source + ": " + DurableFile::Reason(errno);

  std::vector<uint8_t> input(kChunk), output(kChunk);
  // This first chunk serves twice: its header is checked here, then the decoder is given the same
  // bytes from the start, because it parses the header itself.
  size_t have = std::fread(input.data(), 1, input.size(), in.get());
  if (have < static_cast<size_t>(lzma::kHeaderSize)) return "shorter than the 13-byte header";
  // The header must be one of LZMA-alone before any output file is made: an HTML page or a
  // short body is "not LZMA", not a disk error.
  if (input[0] > (4 * 5 + 4) * 9 + 8) return "not an LZMA-alone file";
  // Bytes 5 to 12 hold the size, lowest byte first: 00 00 10 followed by zeros gives 0x100000, or
  // 1048576 bytes.
  uint64_t announced = 0;
  for (int i = 0; i < 8; ++i) announced |= static_cast<uint64_t>(input[5 + i]) << (8 * i);
  if (announced != lzma::kUnknownSize && announced > bounds.maxOutputSize)
    return "too large: the header announces " + std::to_string(announced) + " bytes, the limit is " +
           std::to_string(bounds.maxOutputSize);
  // Refused before anything is written: a file that cannot fit would only fill the disk.
  const std::string folder = std::filesystem::path(partPath).parent_path().string();
  // An unknown size or unknown free space skips this check; a full disk then shows up as a write
  // error.
  if (announced != lzma::kUnknownSize)
    if (auto free = DurableFile::FreeBytes(folder.empty() ? "." : folder); free && announced > *free)
      return "disk full: " + std::to_string(announced) + " bytes to unpack, " + std::to_string(*free) + " free";

  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&stream, bounds.memoryLimit) != LZMA_OK) return "cannot start the decoder";
  std::unique_ptr<lzma_stream, StreamEnd> guard(&stream);

  File out(std::fopen(partPath.c_str(), "wb"));
  if (!out) return "cannot create " + partPath + ": " + DurableFile::Reason(errno);

  stream.next_in = input.data();
  stream.avail_in = have;
  // A short read marks the end of the input. A file of exactly 131072 bytes gives two full chunks,
  // so a third read returning 0 is what ends it.
  bool inputEnded = have < input.size();
  for (;;) {
    // Refills once the decoder has used everything up; reading earlier would overwrite bytes it
    // has not seen.
    if (stream.avail_in == 0 && !inputEnded) {
      have = std::fread(input.data(), 1, input.size(), in.get());
      if (std::ferror(in.get())) return "read error";
      inputEnded = have < input.size();
      stream.next_in = input.data();
      stream.avail_in = have;
    }
    stream.next_out = output.data();
    stream.avail_out = output.size();
    // LZMA_FINISH says no more input will come. If the stream is still incomplete, liblzma reports
    // LZMA_BUF_ERROR after repeated calls without progress, which ends the loop for a truncated
    // file.
    const lzma_ret rc = lzma_code(&stream, inputEnded && stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
    const size_t produced = output.size() - stream.avail_out;
    // Output is handled before rc is examined, because the call that returns LZMA_STREAM_END can
    // also deliver the last bytes.
    if (produced > 0) {
      written += produced;
      // Needed even after the header check, since the size may be unknown. The chunk that crosses
      // the limit is not written.
      if (written > bounds.maxOutputSize)
        return "too large: more than " + std::to_string(bounds.maxOutputSize) + " bytes unpacked";
      if (std::fwrite(output.data(), 1, produced, out.get()) != produced)
        return "cannot write " + partPath + ": " + DurableFile::Reason(errno);
      if (meter) meter->Add(produced);
      engine::WorkInFlight::Moved();  // a long decode is work going on, not a stall
    }
    if (rc == LZMA_STREAM_END) break;
    if (rc == LZMA_MEMLIMIT_ERROR) return "the dictionary needs more memory than allowed";
    if (rc == LZMA_FORMAT_ERROR || rc == LZMA_OPTIONS_ERROR) return "not an LZMA-alone file";
    if (rc == LZMA_DATA_ERROR) return "not LZMA data: corrupt stream";
    if (rc == LZMA_BUF_ERROR) return "truncated LZMA data";
    if (rc != LZMA_OK) return "decoder error " + std::to_string(static_cast<int>(rc));
  }
  if (announced != lzma::kUnknownSize && written != announced)
    return "decoded " + std::to_string(written) + " bytes, the header announced " + std::to_string(announced);
  // Buffered bytes may reach the disk only now, so a full disk can first show here or at the
  // close. release() gives up ownership so that FileCloser does not close the file a second time.
  if (std::fflush(out.get()) != 0) return "cannot write " + partPath + ": " + DurableFile::Reason(errno);
  if (std::fclose(out.release()) != 0) return "cannot write " + partPath + ": " + DurableFile::Reason(errno);
  return {};
}

}  // namespace

lzma::DecodeLock lzma::LockObj;

void lzma::DecodeLock::lock() {
  std::unique_lock hold(mutex_);
  freed_.wait(hold, [this] { return held_ < limit_; });
  const auto now = Clock::now();
  // The busy period starts with the first holder and ends with the last, so overlapping holds
  // count once: one from 0 to 4 s and another from 2 to 6 s add 6 s, not 8.
  if (held_++ == 0) busySince_ = now;
  if (holds_++ == 0) first_ = now;
}

void lzma::DecodeLock::unlock() {
  {
    // The inner block frees the mutex before the notify, so woken threads need not wait for it
    // again.
    std::lock_guard hold(mutex_);
    if (--held_ == 0) {
      lastRelease_ = Clock::now();
      busyTime_ += lastRelease_ - busySince_;
    }
  }
  freed_.notify_all();
}

lzma::DecodeLock::Busy lzma::DecodeLock::busy() const {
  std::lock_guard hold(mutex_);
  Busy busy;
  busy.holds = holds_;
  if (holds_ == 0) return busy;
  const auto now = Clock::now();
  // A period still running is not in busyTime_ yet, so it is added here. Held from 0 to 6 s and
  // again since 10 s, a call at 12 s reports 8 busy seconds of a span of 12.
  const auto open = held_ > 0 ? now - busySince_ : Clock::duration{};
  busy.busySeconds = std::chrono::duration<double>(busyTime_ + open).count();
  busy.spanSeconds = std::chrono::duration<double>((held_ > 0 ? now : lastRelease_) - first_).count();
  return busy;
}

void lzma::DecodeLock::SetLimit(int limit) {
  {
    std::lock_guard hold(mutex_);
    // After lowering, held_ may exceed limit_ for a while; lock() admits nobody until it drops
    // below. Raising can free several places, hence notify_all.
    limit_ = std::clamp(limit, 1, kMaxDecodesAtOnce);
  }
  freed_.notify_all();
}

int lzma::DecodeLock::Limit() const {
  std::lock_guard hold(mutex_);
  return limit_;
}

void lzma::SetLimits(const Limits& value) {
  std::lock_guard<std::mutex> hold(limitsLock);
  limits = value;
}

// Returns a copy, so a decode keeps the bounds it started with even if SetLimits runs meanwhile.
lzma::Limits lzma::GetLimits() {
  std::lock_guard<std::mutex> hold(limitsLock);
  return limits;
}

int lzma::LzmaUtilDecode(const std::string& source, const std::string& target) {
  std::string ignored;
  return LzmaUtilDecode(source, target, ignored);
}

int lzma::LzmaUtilDecode(const std::string& source, const std::string& target, std::string& error) {
  return LzmaUtilDecode(source, target, GetLimits(), error);
}

int lzma::LzmaUtilDecode(const std::string& source, const std::string& target, const Limits& bounds,
                         std::string& error) {
  return LzmaUtilDecode(source, target, bounds, error, nullptr);
}

int lzma::LzmaUtilDecode(const std::string& source, const std::string& target, const Limits& bounds,
                         std::string& error, ByteMeter* meter) {
  // Decoding goes to a side file so that a failure never leaves a damaged file at the target.
  const std::string part = target + "_@part@";
  uint64_t written = 0;
  error = Decode(source, part, bounds, meter, written);
  std::error_code ec;
  if (error.empty()) {
    // The side file lies in the target's folder, so the rename stays within one file system and
    // replaces an existing target without copying.
    std::filesystem::rename(part, target, ec);
    if (!ec) return kSuccess;
    error = "cannot move the decoded file into place: " + ec.message();
  }
  std::filesystem::remove(part, ec);
  if (meter) meter->Discard(written);
  return kFailure;
}
