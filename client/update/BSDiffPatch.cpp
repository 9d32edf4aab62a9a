#include "client/update/BSDiffPatch.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace {

constexpr size_t kCompressedChunk = 64 * 1024;
// Triples that move nothing cost no output but can be packed by the million into a few bytes of
// bzip2 data; a long run of them only makes an update hang.
constexpr int kMaxIdleTriples = 4096;
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();

int64_t StreamSize(std::istream& stream) {
  const auto here = stream.tellg();
  if (here < 0) return -1;
  stream.seekg(0, std::ios::end);
  const auto end = stream.tellg();
  stream.seekg(here);
  if (!stream || end < 0) return -1;
  return static_cast<int64_t>(end);
}

// One bzip2-compressed block of the patch, read as a stream limited to the block's bytes.
class BlockReader {
 public:
  BlockReader(std::unique_ptr<std::istream> stream, int64_t offset, int64_t length, const char* name)
      : stream_(std::move(stream)), left_(length), name_(name), in_(kCompressedChunk) {
    if (!stream_ || !*stream_) throw BSDiffPatch::ArgumentError("openPatchStream", "Patch stream must be readable.");
    stream_->seekg(offset, std::ios::cur);
    if (!*stream_) throw BSDiffPatch::EndOfStream(std::string("Patch ends before its ") + name_ + " block.");
    if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) throw BSDiffPatch::StreamError("bzip2: cannot start a decompressor");
    open_ = true;
  }
  ~BlockReader() {
    if (open_) BZ2_bzDecompressEnd(&bz_);
  }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  void ReadExact(unsigned char* out, size_t count) {
    while (count > 0) {
      if (ended_) throw BSDiffPatch::EndOfStream(std::string("Unexpected end of the ") + name_ + " block.");
      if (bz_.avail_in == 0 && left_ > 0) Refill();
      const unsigned chunk = static_cast<unsigned>(std::min<size_t>(count, 1u << 30));
      bz_.next_out = reinterpret_cast<char*>(out);
      bz_.avail_out = chunk;
      const int rc = BZ2_bzDecompress(&bz_);
      const size_t produced = chunk - bz_.avail_out;
      out += produced;
      count -= produced;
      if (rc == BZ_STREAM_END) {
        ended_ = true;
      } else if (rc != BZ_OK) {
        throw BSDiffPatch::StreamError(std::string("bzip2 data error in the ") + name_ + " block (" +
                                       std::to_string(rc) + ")");
      } else if (produced == 0 && bz_.avail_in == 0 && left_ == 0) {
        throw BSDiffPatch::EndOfStream(std::string("Unexpected end of the ") + name_ + " block.");
      }
    }
  }

  // Whether the block ends here, its trailer and checksum read: the tool writes every block to
  // its exact end, so a block that stops short or goes on is damaged.
  bool AtEnd() {
    while (!ended_) {
      if (bz_.avail_in == 0 && left_ > 0) Refill();
      char probe = 0;
      bz_.next_out = &probe;
      bz_.avail_out = 1;
      const int rc = BZ2_bzDecompress(&bz_);
      if (rc == BZ_STREAM_END && bz_.avail_out == 1) return true;
      if (rc != BZ_OK || bz_.avail_out == 0) return false;
      if (bz_.avail_in == 0 && left_ == 0) return false;
    }
    return true;
  }

 private:
  void Refill() {
    const auto want = static_cast<std::streamsize>(std::min<int64_t>(left_, static_cast<int64_t>(in_.size())));
    std::streamsize got = 0;
    if (want > 0) {
      stream_->read(in_.data(), want);
      got = stream_->gcount();
    }
    if (got <= 0) {  // the patch file ended: what the decompressor holds is all there is
      left_ = 0;
      return;
    }
    left_ -= got;
    bz_.next_in = in_.data();
    bz_.avail_in = static_cast<unsigned>(got);
  }

  std::unique_ptr<std::istream> stream_;
  int64_t left_;
  const char* name_;
  std::vector<char> in_;
  bz_stream bz_{};
  bool open_ = false;
  bool ended_ = false;
};

// The old file seen through one buffer: a window that slides forward as positions advance.
class OldWindow {
 public:
  OldWindow(std::istream& input, int64_t size) : input_(input), size_(size), buffer_(BSDiffPatch::kBufferSize) {}

  // Old bytes from `pos` on, at most `want` of them and none past the end; `available` says how
  // many. A position at or past the end has none: a run there keeps its diff bytes alone.
  const unsigned char* At(int64_t pos, size_t want, size_t& available) {
    available = 0;
    if (pos < 0 || pos >= size_) return nullptr;
    available = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), size_ - pos));
    if (pos < start_ || pos + static_cast<int64_t>(available) > start_ + length_) Load(pos, available);
    return buffer_.data() + (pos - start_);
  }

 private:
  // Patches jump around for short matches and run on for long ones: a jump loads a small
  // window around the position, a run that goes past the window's end loads a full one.
  void Load(int64_t pos, size_t needed) {
    const auto capacity = static_cast<int64_t>(buffer_.size());
    const bool runsOn = pos >= start_ && pos <= start_ + length_ && length_ > 0;
    const int64_t want = runsOn ? capacity : std::max<int64_t>(static_cast<int64_t>(needed), kJumpWindow);
    const int64_t behind = runsOn ? 0 : std::min<int64_t>({pos, kJumpWindow / 4, capacity - want});
    pos -= behind;
    const int64_t count = std::min<int64_t>(std::min(capacity, want + behind), size_ - pos);
    input_.clear();
    input_.seekg(pos);
    input_.read(reinterpret_cast<char*>(buffer_.data()), count);
    if (input_.gcount() != count) throw BSDiffPatch::EndOfStream("Unexpected end of the old file.");
    start_ = pos;
    length_ = count;
  }

  static constexpr int64_t kJumpWindow = 16 * 1024;
  std::istream& input_;
  int64_t size_;
  std::vector<unsigned char> buffer_;
  int64_t start_ = 0;
  int64_t length_ = 0;
};

// The new file written through one buffer, so that many small runs become few large writes.
class NewWriter {
 public:
  explicit NewWriter(std::ostream& output) : output_(output), buffer_(BSDiffPatch::kBufferSize) {}

  // Room for up to `want` bytes at the end of the buffer, flushing first when it is full.
  unsigned char* Reserve(size_t want, size_t& room) {
    if (used_ == buffer_.size()) Flush();
    room = std::min(want, buffer_.size() - used_);
    return buffer_.data() + used_;
  }
  void Commit(size_t count) { used_ += count; }
  void Flush() {
    if (used_ == 0) return;
    output_.write(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::streamsize>(used_));
    if (!output_) throw BSDiffPatch::StreamError("Cannot write the new file.");
    used_ = 0;
  }

 private:
  std::ostream& output_;
  std::vector<unsigned char> buffer_;
  size_t used_ = 0;
};

void AddOld(unsigned char* out, const unsigned char* old, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(out[i] + old[i]);
}

}  // namespace

int64_t BSDiffPatch::ReadOfft(const unsigned char* bytes) {
  uint64_t magnitude = bytes[7] & 0x7F;
  for (int i = 6; i >= 0; --i) magnitude = (magnitude << 8) | bytes[i];
  const auto value = static_cast<int64_t>(magnitude);
  return (bytes[7] & 0x80) ? -value : value;
}

void BSDiffPatch::Apply(std::istream* input, const PatchOpener& openPatchStream, std::ostream* output) {
  if (input == nullptr) throw ArgumentError("input", "Value cannot be null.");
  if (!openPatchStream) throw ArgumentError("openPatchStream", "Value cannot be null.");
  if (output == nullptr) throw ArgumentError("output", "Value cannot be null.");

  int64_t controlLength = 0, diffLength = 0, newSize = 0;
  {
    auto header = openPatchStream();
    if (!header || !*header) throw ArgumentError("openPatchStream", "Patch stream must be readable.");
    const int64_t patchSize = StreamSize(*header);
    if (patchSize < 0) throw ArgumentError("openPatchStream", "Patch stream must be seekable.");
    unsigned char bytes[kHeaderSize];
    header->read(reinterpret_cast<char*>(bytes), kHeaderSize);
    if (header->gcount() != kHeaderSize) throw EndOfStream("Unexpected end of the patch header.");
    controlLength = ReadOfft(bytes + 8);
    diffLength = ReadOfft(bytes + 16);
    newSize = ReadOfft(bytes + 24);
    if (ReadOfft(bytes) != kSignature || controlLength < 0 || diffLength < 0 || newSize < 0) throw CorruptPatch();
    // The blocks must lie inside the patch, and the new file inside what 32-bit positions reach.
    const int64_t blocks = patchSize - kHeaderSize;
    if (controlLength > blocks || diffLength > blocks - controlLength || newSize > kMaxPosition) throw CorruptPatch();
  }

  if (!*input) throw ArgumentError("input", "Stream must be readable.");
  const int64_t oldSize = StreamSize(*input);
  if (oldSize < 0) throw ArgumentError("input", "Stream must be seekable.");
  if (oldSize > kMaxPosition) throw ArgumentError("input", "Old file is too large.");

  BlockReader control(openPatchStream(), kHeaderSize, controlLength, "control");
  BlockReader diff(openPatchStream(), kHeaderSize + controlLength, diffLength, "diff");
  BlockReader extra(openPatchStream(), kHeaderSize + controlLength + diffLength,
                    std::numeric_limits<int64_t>::max(), "extra");
  OldWindow old(*input, oldSize);
  NewWriter out(*output);

  int64_t newPos = 0, oldPos = 0;
  int idleTriples = 0;
  // A patch for an empty new file may carry no control data at all.
  while (newPos < newSize) {
    unsigned char triple[24];
    control.ReadExact(triple, sizeof triple);
    const int64_t diffCount = ReadOfft(triple);
    const int64_t extraCount = ReadOfft(triple + 8);
    const int64_t seek = ReadOfft(triple + 16);
    if (diffCount < 0 || extraCount < 0) throw CorruptPatch();
    if (diffCount > newSize - newPos) throw CorruptPatch();
    // Past the old end a run adds nothing (a patch applied to a shorter base than it was made
    // for); before the start there is no old byte to read at all.
    if (diffCount > 0 && oldPos < 0)
      throw ArgumentError("offset", "Old position " + std::to_string(oldPos) + " is before the old file.");

    for (int64_t left = diffCount; left > 0;) {
      size_t room = 0;
      unsigned char* chunk = out.Reserve(static_cast<size_t>(std::min<int64_t>(left, kBufferSize)), room);
      diff.ReadExact(chunk, room);
      size_t available = 0;
      if (const unsigned char* oldBytes = old.At(oldPos, room, available)) AddOld(chunk, oldBytes, available);
      out.Commit(room);
      left -= static_cast<int64_t>(room);
      oldPos += static_cast<int64_t>(room);
    }
    newPos += diffCount;

    if (extraCount > newSize - newPos) throw CorruptPatch();
    for (int64_t left = extraCount; left > 0;) {
      size_t room = 0;
      unsigned char* chunk = out.Reserve(static_cast<size_t>(std::min<int64_t>(left, kBufferSize)), room);
      extra.ReadExact(chunk, room);
      out.Commit(room);
      left -= static_cast<int64_t>(room);
    }
    newPos += extraCount;

    if (seek < -kMaxPosition - 1 || seek > kMaxPosition) throw CorruptPatch();
    oldPos += seek;
    if (oldPos < -kMaxPosition - 1 || oldPos > kMaxPosition) throw CorruptPatch();
    idleTriples = (diffCount == 0 && extraCount == 0) ? idleTriples + 1 : 0;
    if (idleTriples > kMaxIdleTriples) throw CorruptPatch();
  }
  if (newSize > 0 && !(control.AtEnd() && diff.AtEnd() && extra.AtEnd()))
    throw EndOfStream("The patch's blocks do not end where its data does.");
  out.Flush();
}

std::optional<std::string> BSDiffPatch::ApplyFiles(const std::string& oldPath, const std::string& patchPath,
                                                   const std::string& newPath) {
  std::string error;
  {
    std::ifstream oldFile(oldPath, std::ios::binary);
    std::ofstream newFile(newPath, std::ios::binary | std::ios::trunc);
    try {
      if (!oldFile) throw StreamError("Cannot open the old file: " + oldPath);
      if (!newFile) throw StreamError("Cannot create the new file: " + newPath);
      Apply(&oldFile, [&patchPath]() -> std::unique_ptr<std::istream> {
        auto stream = std::make_unique<std::ifstream>(patchPath, std::ios::binary);
        if (!*stream) return nullptr;
        return stream;
      }, &newFile);
      newFile.close();
      if (!newFile) throw StreamError("Cannot write the new file: " + newPath);
    } catch (const std::exception& e) {
      error = e.what();
      if (error.empty()) error = "patch failed";
    }
  }
  if (error.empty()) return std::nullopt;
  std::error_code ignored;
  std::filesystem::remove(newPath, ignored);
  return error;
}
