/*
 * Checks that BSDiffPatch rebuilds files from BSDIFF40 patches and refuses malformed ones. Valid
 * patches come from the bsdiff command and are compared with the expected file or with bspatch's
 * output, so both tools must be on the PATH; patches that bsdiff would not write are assembled by
 * MakePatch from control triples and raw blocks. ApplyInMemory drives the stream interface and
 * lets its exceptions through, while ApplyFiles works on paths and returns an optional error. The
 * generated data is seeded, so a failing case can be repeated.
 */
#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client/update/BSDiffPatch.h"
#include "tests/client/update/TempDir.h"

namespace fs = std::filesystem;
using Bytes = std::string;

namespace {

// Writes the patch format's 8-byte integer: the magnitude in little-endian order, with the sign in
// the top bit of the last byte. This is not two's complement: -3 becomes 03 00 00 00 00 00 00 80.
void PutOfft(Bytes& out, int64_t value) {
  uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) {
    unsigned char byte = static_cast<unsigned char>(magnitude >> (8 * i));
    if (i == 7 && value < 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  }
}

Bytes Bzip(const Bytes& data) {
  // libbzip2 asks for room of the input size plus 1% plus 600 bytes to guarantee that the result
  // fits, even for data that grows when compressed.
  std::vector<char> out(data.size() + data.size() / 100 + 600);
  unsigned length = static_cast<unsigned>(out.size());
  // The const_cast is there because the library's source parameter is a plain char*.
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(data.data()),
                                     static_cast<unsigned>(data.size()), 9, 0, 30), BZ_OK);
  return Bytes(out.data(), length);
}

// One control step: add diff bytes to the old bytes at the current position, copy extra bytes as
// they are, then move the old position by seek, which may be negative.
struct Triple {
  int64_t diff, extra, seek;
};

// A patch built by hand, for what the real tool never writes.
Bytes MakePatch(const std::vector<Triple>& triples, const Bytes& diff, const Bytes& extra, int64_t newSize) {
  Bytes control;
  for (const auto& t : triples) {
    PutOfft(control, t.diff);
    PutOfft(control, t.extra);
    PutOfft(control, t.seek);
  }
  const Bytes c = Bzip(control), d = Bzip(diff), e = Bzip(extra);
  // The header is 32 bytes: signature at 0, compressed control length at 8, compressed diff length
  // at 16, new size at 24. The extra block's length is not stored, since it is whatever remains.
  // Tests below corrupt fields by these offsets.
  Bytes patch = "BSDIFF40";
  PutOfft(patch, static_cast<int64_t>(c.size()));
  PutOfft(patch, static_cast<int64_t>(d.size()));
  PutOfft(patch, newSize);
  return patch + c + d + e;
}

// Repeats a few short words, so the data compresses well and has plenty of matching runs, with
// some non-text bytes mixed in. The same size and seed give the same bytes.
Bytes Pseudo(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* words[] = {"asset", "bundle", "texture", "sprite", "zombie", "hero", "0x1F", "\n", " ", "\x01\x02"};
  Bytes out;
  while (out.size() < size) out += words[rng() % 10];
  // The loop overshoots by part of a word; this cuts it to the exact size.
  out.resize(size);
  return out;
}

// Applies random overwrites, insertions of up to 300 bytes and deletions of up to 199. The text
// must not be empty, because positions are taken modulo its size.
Bytes Edit(Bytes text, uint32_t seed, int edits) {
  std::mt19937 rng(seed);
  for (int i = 0; i < edits; ++i) {
    const size_t at = rng() % text.size();
    switch (rng() % 3) {
      case 0: text[at] = static_cast<char>(rng()); break;
      case 1: text.insert(at, Pseudo(1 + rng() % 300, rng())); break;
      // The cap leaves at least one byte, so the next modulo never divides by zero: with 10 bytes
      // and at = 0, at most 9 are erased.
      default: text.erase(at, std::min<size_t>(rng() % 200, text.size() - at - 1)); break;
    }
  }
  return text;
}

// Gives a new stream at position zero on each call, which is what an opener has to do if Apply
// calls it more than once.
std::unique_ptr<std::istream> Open(const Bytes& bytes) { return std::make_unique<std::istringstream>(bytes); }

Bytes ApplyInMemory(const Bytes& old, const Bytes& patch) {
  std::istringstream input(old);
  std::ostringstream output;
  BSDiffPatch::Apply(&input, [&] { return Open(patch); }, &output);
  return output.str();
}

class BSDiffPatchTest : public ::testing::Test {
 protected:
  TempDir dir;

  // Runs the reference tool to make the patch from old to new.
  Bytes RealPatch(const Bytes& oldBytes, const Bytes& newBytes) {
    // The files stay in the folder after the call; callers go on to use "old" and "made.patch"
    // with ApplyFiles.
    WriteFile(dir / "old", oldBytes);
    WriteFile(dir / "new", newBytes);
    const std::string command = "bsdiff '" + (dir / "old").string() + "' '" + (dir / "new").string() + "' '" +
                                (dir / "made.patch").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(dir / "made.patch");
  }
};

TEST_F(BSDiffPatchTest, RebuildsWhatTheReferenceToolDiffed) {
  struct Case {
    const char* name;
    Bytes oldBytes, newBytes;
  };
  const Bytes base = Pseudo(300000, 1);
  const std::vector<Case> cases = {
      {"few edits", base, Edit(base, 2, 20)},
      {"many edits", base, Edit(base, 3, 400)},
      {"grows past the old end", base, base + Pseudo(5000, 4)},
      {"shrinks", base, base.substr(1000, 150000)},
      {"unrelated", Pseudo(20000, 5), Pseudo(30000, 6)},
      {"one byte", "a", "b"},
      {"larger than both buffers", Pseudo(2500000, 7), Edit(Pseudo(2500000, 7), 8, 50)},
  };
  for (const auto& c : cases) {
    // Writes this case's "old" and "made.patch", which the file-based check below reads, so it has
    // to run first in each round.
    const Bytes patch = RealPatch(c.oldBytes, c.newBytes);
    EXPECT_EQ(ApplyInMemory(c.oldBytes, patch), c.newBytes) << c.name;
    // The return value is an error if there is one, so an empty optional means success.
    EXPECT_FALSE(BSDiffPatch::ApplyFiles((dir / "old").string(), (dir / "made.patch").string(),
                                         (dir / "out").string()))
        << c.name;
    EXPECT_EQ(ReadFile(dir / "out"), c.newBytes) << c.name;
  }
}

// Debian's bspatch on the same base and patch: its output, or none when it refuses.
std::optional<Bytes> ReferenceApply(const TempDir& dir, const Bytes& base, const Bytes& patch) {
  WriteFile(dir / "ref-base", base);
  WriteFile(dir / "ref.patch", patch);
  // Clears the result of an earlier call, so that what is read below was written by this run.
  std::filesystem::remove(dir / "ref-out");
  const std::string command = "bspatch '" + (dir / "ref-base").string() + "' '" + (dir / "ref-out").string() + "' '" +
                              (dir / "ref.patch").string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return ReadFile(dir / "ref-out");
}

TEST_F(BSDiffPatchTest, AgreesWithTheReferenceApplierOnRightAndWrongBases) {
  // Files larger than the 1 MiB windows, whose runs cross the old file's end and the windows'
  // edges; the patches are then applied to bases they were not made for, as an interrupted
  // update would, and must give what bspatch gives, never a read outside the old file.
  const Bytes old = Pseudo(2600000, 11);
  struct Case {
    const char* name;
    Bytes newBytes;
  };
  const std::vector<Case> news = {
      {"grows past the old end", Edit(old, 12, 30) + Pseudo(1500000, 13)},
      {"edits across windows", Edit(old, 14, 300)},
      {"shrinks", old.substr(700000, 1200000)},
  };
  for (const auto& n : news) {
    const Bytes patch = RealPatch(old, n.newBytes);
    // The patch is applied to each of these. Cutting the base at exactly one buffer and at one
    // byte less probes the edge where a read ends together with the window or just before it.
    const std::vector<std::pair<const char*, Bytes>> bases = {
        {"its own base", old},
        {"its own output", n.newBytes},
        {"half the base", old.substr(0, old.size() / 2)},
        {"one window of the base", old.substr(0, BSDiffPatch::kBufferSize)},
        {"one byte short of a window", old.substr(0, BSDiffPatch::kBufferSize - 1)},
        {"an empty base", ""},
        {"unrelated bytes", Pseudo(900000, 15)},
    };
    for (const auto& [baseName, base] : bases) {
      SCOPED_TRACE(std::string(n.name) + " on " + baseName);
      const auto expected = ReferenceApply(dir, base, patch);
      std::optional<Bytes> ours;
      try {
        // An exception leaves ours empty, and the assertion below reports that as a refusal, with
        // the case name from the trace.
        ours = ApplyInMemory(base, patch);
      } catch (const std::exception&) {
      }
      ASSERT_TRUE(expected.has_value()) << "bspatch refused";
      ASSERT_TRUE(ours.has_value()) << "ours refused where bspatch did not";
      // Compared inside EXPECT_TRUE so that a mismatch prints two sizes instead of megabytes of
      // data.
      EXPECT_TRUE(*ours == *expected) << "sizes " << ours->size() << " and " << expected->size();
      // Only the right base has to give the new file; for the others, agreeing with bspatch is the
      // whole requirement.
      if (std::string(baseName) == "its own base") {
        EXPECT_TRUE(*ours == n.newBytes);
      }
    }
  }
}

TEST_F(BSDiffPatchTest, RunPastTheOldEndByManyWindowsKeepsTheDiffBytes) {
  const Bytes old = Pseudo(4096, 16);
  // Three full buffers and 17 bytes, so the run neither fits in one window nor ends on a window's
  // edge.
  const int64_t size = 3 * BSDiffPatch::kBufferSize + 17;
  const Bytes diff(size, 1);
  // The first run covers old bytes 0 to 3999. The second starts at 4000 with only 96 old bytes
  // left, so nearly all of it lies past the end.
  const Bytes patch = MakePatch({{4000, 0, 0}, {size - 4000, 0, 0}}, diff, "", size);
  const Bytes out = ApplyInMemory(old, patch);
  ASSERT_EQ(out.size(), static_cast<size_t>(size));
  // Inside the old file each byte is the old one plus the diff byte 1; from 4096 on there is
  // nothing to add to, and the 1 stands alone.
  for (size_t i = 0; i < old.size(); ++i) ASSERT_EQ(out[i], static_cast<char>(old[i] + 1)) << i;
  for (size_t i = old.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 1) << i;
  const auto reference = ReferenceApply(dir, old, patch);
  ASSERT_TRUE(reference.has_value());
  EXPECT_TRUE(out == *reference);
}

TEST_F(BSDiffPatchTest, ZeroNewSizeWritesNothingAndReadsNoControlData) {
  // The control block holds nothing at all: reading a triple would fail.
  EXPECT_EQ(ApplyInMemory("old", MakePatch({}, "", "", 0)), "");
}

TEST_F(BSDiffPatchTest, DiffPastTheOldEndKeepsTheDiffBytes) {
  // The three 1s turn "abc" into "bcd"; x and y fall past the end and stay as they are.
  const Bytes diff = {1, 1, 1, 'x', 'y'};
  EXPECT_EQ(ApplyInMemory("abc", MakePatch({{5, 0, 0}}, diff, "", 5)), "bcdxy");
  // A run that starts past the old end (a seek beyond it) is all diff bytes, as bspatch has it.
  EXPECT_EQ(ApplyInMemory("abc", MakePatch({{1, 0, 40}, {2, 0, 0}}, Bytes{1, 'p', 'q'}, "", 3)), "bpq");
}

TEST_F(BSDiffPatchTest, RefusesHostileHeadersBeforeWritingAnything) {
  // A valid patch that each case damages in one byte. It is applied undamaged first, so a later
  // refusal can only come from that byte.
  const Bytes good = MakePatch({{0, 3, 0}}, "", "new", 3);
  ASSERT_EQ(ApplyInMemory("old", good), "new");
  struct Case {
    const char* name;
    // Offset into the 32-byte header. 15, 23 and 31 are the last bytes of the three numbers, where
    // 0x80 sets the sign.
    size_t at;
    unsigned char value;
  };
  const std::vector<Case> cases = {
      {"last signature digit", 7, '1'}, {"first signature byte", 0, 'b'}, {"negative control length", 15, 0x80},
      {"negative diff length", 23, 0x80}, {"negative new size", 31, 0x80}, {"control length past the end", 14, 0x7F},
      {"diff length past the end", 22, 0x01}, {"new size beyond 32 bits", 28, 0x01},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    bad[c.at] = static_cast<char>(c.value);
    std::istringstream input("old");
    std::ostringstream output;
    EXPECT_THROW(BSDiffPatch::Apply(&input, [&] { return Open(bad); }, &output), BSDiffPatch::CorruptPatch) << c.name;
    // Header checks have to come before the first write, so even one byte of output is a failure.
    EXPECT_TRUE(output.str().empty()) << c.name;
  }
}

TEST_F(BSDiffPatchTest, RefusesHostileControlData) {
  const Bytes old = "0123456789";
  struct Case {
    const char* name;
    Bytes patch;
  };
  // All these headers are well formed; the fault lies in the triples or in blocks shorter than the
  // triples claim. In the seek case the position is 1 after the first byte, and -3 takes it to -2.
  const std::vector<Case> cases = {
      {"negative diff length", MakePatch({{-1, 0, 0}}, "", "", 4)},
      {"negative extra length", MakePatch({{0, -5, 0}}, "", "", 4)},
      {"diff past the new size", MakePatch({{5, 0, 0}}, Bytes(5, 0), "", 4)},
      {"extra past the new size", MakePatch({{2, 3, 0}}, Bytes(2, 0), "abc", 4)},
      {"seek before the old start", MakePatch({{1, 0, -3}, {1, 0, 0}}, Bytes(2, 0), "", 2)},
      {"seek beyond 32 bits", MakePatch({{1, 0, int64_t{1} << 40}, {1, 0, 0}}, Bytes(2, 0), "", 2)},
      {"endless idle triples", MakePatch(std::vector<Triple>(5000, {0, 0, 0}), "", "", 1)},
      {"control runs out", MakePatch({{2, 0, 0}}, Bytes(2, 0), "", 4)},
      {"diff runs out", MakePatch({{4, 0, 0}}, Bytes(2, 0), "", 4)},
      {"extra runs out", MakePatch({{0, 4, 0}}, "", "ab", 4)},
  };
  for (const auto& c : cases) {
    std::istringstream input(old);
    std::ostringstream output;
    // Accepts any exception, because the cases fail for different reasons, from bad lengths to
    // data that runs out.
    EXPECT_ANY_THROW(BSDiffPatch::Apply(&input, [&] { return Open(c.patch); }, &output)) << c.name;
    // Some output may be written before the fault is met, but never more than 4 bytes, the largest
    // new size declared above.
    EXPECT_LE(output.str().size(), 4u) << c.name;
  }
}

TEST_F(BSDiffPatchTest, SeekOutsideTheOldFileIsAnOffsetError) {
  // One byte is read, then the seek moves the position from 1 to -2, so the second run has nowhere
  // to start.
  const Bytes patch = MakePatch({{1, 0, -3}, {1, 0, 0}}, Bytes(2, 0), "", 2);
  std::istringstream input("0123456789");
  std::ostringstream output;
  try {
    BSDiffPatch::Apply(&input, [&] { return Open(patch); }, &output);
    // Reached only if Apply returns normally; an exception of another type would leave the test
    // and fail it too.
    FAIL() << "no error";
  } catch (const BSDiffPatch::ArgumentError& e) {
    EXPECT_EQ(e.argument, "offset");
  }
}

TEST_F(BSDiffPatchTest, TruncatedRealPatchesFailAndLeaveNoOutput) {
  const Bytes oldBytes = Pseudo(50000, 9);
  const Bytes patch = RealPatch(oldBytes, Edit(oldBytes, 10, 30));
  WriteFile(dir / "old", oldBytes);
  // Cuts at nothing, inside the header, right after the header, 8 bytes into the first block,
  // halfway, and one byte short of complete.
  for (size_t cut : {size_t{0}, size_t{10}, size_t{32}, size_t{40}, patch.size() / 2, patch.size() - 1}) {
    WriteFile(dir / "cut.patch", patch.substr(0, cut));
    const auto error = BSDiffPatch::ApplyFiles((dir / "old").string(), (dir / "cut.patch").string(),
                                               (dir / "out").string());
    EXPECT_TRUE(error.has_value()) << cut;
    // Neither a partial nor an empty output may remain, and the old file must be unchanged so that
    // another attempt is possible.
    EXPECT_FALSE(fs::exists(dir / "out")) << cut;
    EXPECT_EQ(ReadFile(dir / "old"), oldBytes);
  }
}

TEST_F(BSDiffPatchTest, LyingNewSizeFails) {
  const Bytes oldBytes = Pseudo(50000, 11);
  const Bytes newBytes = Edit(oldBytes, 12, 30);
  const Bytes patch = RealPatch(oldBytes, newBytes);
  // One byte too many leaves the triples short of the declared size; one too few makes them run
  // past it.
  for (int64_t size : {static_cast<int64_t>(newBytes.size()) + 1, static_cast<int64_t>(newBytes.size()) - 1}) {
    // Replaces only the new size, bytes 24 to 31: the first 24 bytes are kept, 8 are written and
    // the rest follows from 32.
    Bytes bad = patch.substr(0, 24);
    PutOfft(bad, size);
    bad += patch.substr(32);
    EXPECT_ANY_THROW(ApplyInMemory(oldBytes, bad)) << size;
  }
}

TEST_F(BSDiffPatchTest, CorruptCompressedDataIsAnError) {
  const Bytes oldBytes = Pseudo(50000, 13);
  Bytes patch = RealPatch(oldBytes, Edit(oldBytes, 14, 30));
  // The header ends at 32, so this damage begins inside the first compressed block and leaves the
  // lengths intact. XOR with a non-zero value changes each of the 20 bytes.
  for (size_t i = 40; i < 60; ++i) patch[i] = static_cast<char>(patch[i] ^ 0x5A);
  EXPECT_ANY_THROW(ApplyInMemory(oldBytes, patch));
}

TEST_F(BSDiffPatchTest, MissingArgumentsAreNamedInOrder) {
  std::istringstream input("x");
  std::ostringstream output;
  const BSDiffPatch::PatchOpener opener = [] { return Open("BSDIFF40"); };
  // Returns the argument name carried by an ArgumentError, or "none" when the call succeeds. Other
  // exceptions pass through and fail the test.
  auto argumentOf = [](auto call) {
    try {
      call();
    } catch (const BSDiffPatch::ArgumentError& e) {
      return e.argument;
    }
    // A std::string and not a literal, so that both returns deduce the same type for the lambda.
    return std::string("none");
  };
  // Several arguments are missing at once; the first one in parameter order is the one named.
  EXPECT_EQ(argumentOf([&] { BSDiffPatch::Apply(nullptr, nullptr, nullptr); }), "input");
  EXPECT_EQ(argumentOf([&] { BSDiffPatch::Apply(&input, nullptr, nullptr); }), "openPatchStream");
  EXPECT_EQ(argumentOf([&] { BSDiffPatch::Apply(&input, opener, nullptr); }), "output");
  // An opener that yields no stream is blamed on the same argument as a missing opener.
  EXPECT_EQ(argumentOf([&] { BSDiffPatch::Apply(&input, [] { return std::unique_ptr<std::istream>(); }, &output); }),
            "openPatchStream");
}

TEST_F(BSDiffPatchTest, MissingOldFileIsReportedAndNothingIsLeft) {
  // The patch itself is valid, so the missing old file is the only cause of failure.
  WriteFile(dir / "p", MakePatch({{0, 1, 0}}, "", "z", 1));
  const auto error = BSDiffPatch::ApplyFiles((dir / "nope").string(), (dir / "p").string(), (dir / "out").string());
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
