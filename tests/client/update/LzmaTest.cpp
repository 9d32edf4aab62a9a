/*
 * Checks that LZMA decoding and encoding agree with two command-line tools, that bad input leaves
 * an existing target untouched, and that decodes run through a coroutine object finish while a
 * game world is stepped. The tests write files into a temporary folder, run the library or the
 * tools on them, and compare bytes and the size field of the header. The decode limits and the
 * lock that counts decodes are shared by the whole process, so a test that changes them has to put
 * them back. The tests that shell out need xz and lzma_alone on the path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "client/update/DecodeCoroutine.h"
#include "client/update/LzmaAloneWriter.h"
#include "client/update/lzma.h"
#include "engine/core/World.h"
#include "tests/client/update/TempDir.h"
#include "tests/support/VirtualTime.h"

namespace fs = std::filesystem;

namespace {

// The fixed seed makes the text the same on every run, and the limited word list makes it
// compressible, while the occasional random byte adds values outside plain text. The last word
// usually overshoots, so the string is cut to the exact size; size 0 skips the loop and gives an
// empty string.
std::string Sample(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out;
  const char* words[] = {"bundle ", "asset ", "zombie\n", "hero ", "texture ", "\x7f\x01 "};
  while (out.size() < size) {
    out += words[rng() % 6];
    if (rng() % 7 == 0) out.push_back(static_cast<char>(rng()));
  }
  out.resize(size);
  return out;
}

// An .lzma header is 13 bytes: one of properties, four of dictionary size, then eight of
// uncompressed size, lowest byte first. For 300000 the bytes from offset 5 are E0 93 04 and five
// zeros: 224 + 147 * 256 + 4 * 65536. The cast to unsigned char keeps bytes from 0x80 up from
// being sign-extended over the higher ones. The input must hold at least 13 bytes.
uint64_t HeaderSize(const std::string& packed) {
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= static_cast<uint64_t>(static_cast<unsigned char>(packed[5 + i])) << (8 * i);
  return size;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

class LzmaTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // The limits outlive a test, so the defaults go back even after a failed assertion; otherwise
  // the 1000-byte output limit set below would fail later decodes.
  void TearDown() override { lzma::SetLimits(lzma::Limits{}); }
};

TEST_F(LzmaTest, DecodesWhatTheReferenceToolsWrite) {
  const std::string plain = Sample(400000, 1);
  WriteFile(dir / "plain", plain);
  ASSERT_EQ(Shell("xz --format=lzma -k -c '" + Path("plain") + "' > '" + Path("xz.lzma") + "'"), 0);
  ASSERT_EQ(Shell("lzma_alone e '" + Path("plain") + "' '" + Path("sdk.lzma") + "' >/dev/null 2>&1"), 0);
  // The two tools cover both header forms: xz leaves the size unknown, so the decoder must find
  // the end in the stream itself, while lzma_alone states the real size.
  EXPECT_EQ(HeaderSize(ReadFile(dir / "xz.lzma")), lzma::kUnknownSize);
  EXPECT_EQ(HeaderSize(ReadFile(dir / "sdk.lzma")), plain.size());
  for (const char* name : {"xz.lzma", "sdk.lzma"}) {
    EXPECT_EQ(lzma::LzmaUtilDecode(Path(name), Path("out")), lzma::kSuccess) << name;
    EXPECT_EQ(ReadFile(dir / "out"), plain) << name;
  }
}

TEST_F(LzmaTest, WriterPutsTheRealSizeInTheHeaderAndTheToolsReadIt) {
  // Size 0 checks that an empty file still gets a valid header and stream, and 1 is the smallest
  // real content.
  for (size_t size : {size_t{0}, size_t{1}, size_t{300000}}) {
    const std::string plain = Sample(size, 2);
    WriteFile(dir / "plain", plain);
    ASSERT_FALSE(LzmaAloneWriter::EncodeFile(Path("plain"), Path("ours.lzma")));
    const std::string packed = ReadFile(dir / "ours.lzma");
    EXPECT_EQ(HeaderSize(packed), size);
    // Encoding in memory must give the very bytes that encoding to a file gave, so the two entry
    // points are interchangeable.
    EXPECT_EQ(LzmaAloneWriter::Encode(plain).value(), packed);
    ASSERT_EQ(Shell("lzma_alone d '" + Path("ours.lzma") + "' '" + Path("sdk.out") + "' >/dev/null 2>&1"), 0) << size;
    EXPECT_EQ(ReadFile(dir / "sdk.out"), plain);
    ASSERT_EQ(Shell("xz --format=lzma -d -c '" + Path("ours.lzma") + "' > '" + Path("xz.out") + "'"), 0) << size;
    EXPECT_EQ(ReadFile(dir / "xz.out"), plain);
    EXPECT_EQ(lzma::LzmaUtilDecode(Path("ours.lzma"), Path("out")), lzma::kSuccess);
    EXPECT_EQ(ReadFile(dir / "out"), plain);
  }
  // EncodeFile returns an empty optional on success and a value on failure. A missing source must
  // fail without leaving an output file behind.
  EXPECT_TRUE(LzmaAloneWriter::EncodeFile(Path("missing"), Path("x.lzma")).has_value());
  EXPECT_FALSE(fs::exists(dir / "x.lzma"));
}

TEST_F(LzmaTest, BadInputFailsAndLeavesAnExistingTargetAlone) {
  const std::string plain = Sample(100000, 3);
  const std::string good = LzmaAloneWriter::Encode(plain).value();
  auto withSize = [&](uint64_t size) {
    std::string s = good;
    // Overwrites only the size field, in the byte order HeaderSize reads; the cast keeps the low
    // eight bits of each shifted value. The compressed data stays valid, so a failure comes from
    // the size alone.
    for (int i = 0; i < 8; ++i) s[5 + i] = static_cast<char>(size >> (8 * i));
    return s;
  };
  std::string corrupt = good;
  // Starts well past the 13-byte header, so the damage is in the compressed data. XOR with a
  // nonzero value guarantees that all 40 bytes really change.
  for (size_t i = 100; i < 140; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x33);
  std::string badProperties = good;
  badProperties[0] = static_cast<char>(225);  // lc + lp above 4 / out of range
  std::string hugeDictionary = good;
  // Byte 4 is the highest byte of the little-endian dictionary size, so 0x7F there adds 127 *
  // 16777216 = 2130706432 bytes.
  hugeDictionary[4] = static_cast<char>(0x7F);  // about 2 GiB of dictionary
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The two wrong sizes miss the truth by a single byte, 100001 and 99999 against 100000, so the
  // decoder must compare exactly and not just roughly. The size 1 << 40 is one tebibyte.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"twelve bytes", good.substr(0, 12)},
      {"header only", good.substr(0, 13)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"corrupt", corrupt},
      {"size says more", withSize(plain.size() + 1)},
      {"size says less", withSize(plain.size() - 1)},
      {"size beyond the limit", withSize(uint64_t{1} << 40)},
      {"bad properties", badProperties},
      {"dictionary beyond the memory limit", hugeDictionary},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "in", c.bytes);
    // Written anew for each case, so a case that damaged the target cannot affect the next one.
    WriteFile(dir / "target", "previous");
    std::string error;
    EXPECT_EQ(lzma::LzmaUtilDecode(Path("in"), Path("target"), error), lzma::kFailure) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(ReadFile(dir / "target"), "previous") << c.name;
    EXPECT_FALSE(fs::exists(Path("target") + "_@part@")) << c.name;
  }
  EXPECT_EQ(lzma::LzmaUtilDecode(Path("missing"), Path("target")), lzma::kFailure);
}

TEST_F(LzmaTest, OutputLimitStopsAnUnknownSizeStream) {
  const std::string plain(1 << 20, 'a');
  WriteFile(dir / "plain", plain);
  ASSERT_EQ(Shell("xz --format=lzma -k -c '" + Path("plain") + "' > '" + Path("xz.lzma") + "'"), 0);
  // With the size unknown, nothing in the header reveals that the output is 1 MiB, so the limit
  // has to act while decoding. The memory limit stays at 256 MiB so that the 1000-byte output
  // limit is what stops it.
  lzma::SetLimits({.memoryLimit = 256ull << 20, .maxOutputSize = 1000});
  EXPECT_EQ(lzma::LzmaUtilDecode(Path("xz.lzma"), Path("out")), lzma::kFailure);
  EXPECT_FALSE(fs::exists(dir / "out"));
}

struct Host : engine::Behaviour {};

class DecodeCoroutineTest : public LzmaTest {
 protected:
  engine::World world;
  // Initialised from world, so it must stay declared after it: members are built in declaration
  // order.
  Host* host = world.CreateGameObject("host")->AddComponent<Host>();

  // Steps frames until the pool thread is through, and one more; each frame waits for the
  // decode in flight, so a slow machine needs no more frames than a fast one.
  void StepUntil(const std::function<bool()>& done) {
    ::StepUntil(world, done, 60, 0.016);
    StepFrame(world, 0.016);
  }
};

TEST_F(DecodeCoroutineTest, RoutineWaitsForTheDecodeAndSeesItsResult) {
  const std::string plain = Sample(200000, 4);
  WriteFile(dir / "packed", LzmaAloneWriter::Encode(plain).value());
  bool finished = false, success = false;
  // The coroutine uses the captures through this lambda object, so the lambda needs a name and
  // must live until the coroutine ends; calling a temporary lambda would leave the captures
  // dangling after the first suspension.
  auto routine = [&]() -> engine::Routine {
    HelpLuaCommon::DecodeCoroutine decode(Path("packed"), Path("out"));
    co_await decode;
    success = decode.Success();
    finished = true;
  };
  host->StartCoroutine(routine());
  StepUntil([&] { return finished; });
  ASSERT_TRUE(finished);
  EXPECT_TRUE(success);
  EXPECT_EQ(ReadFile(dir / "out"), plain);
}

TEST_F(DecodeCoroutineTest, BytesLeaveNoSideFileOnSuccessOrFailure) {
  const std::string plain = Sample(50000, 5);
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  HelpLuaCommon::DecodeCoroutine good(bytes(LzmaAloneWriter::Encode(plain).value()), Path("good"));
  // This text is longer than the 13-byte header and so gets as far as having a header to read,
  // while "tiny" is too short to hold one.
  HelpLuaCommon::DecodeCoroutine bad(bytes("not lzma at all, but long enough for a header"), Path("bad"));
  HelpLuaCommon::DecodeCoroutine shortOne(bytes("tiny"), Path("short"));
  StepUntil([&] { return good.done() && bad.done() && shortOne.done(); });
  EXPECT_TRUE(good.Success());
  EXPECT_FALSE(bad.Success());
  EXPECT_FALSE(shortOne.Success());
  EXPECT_EQ(ReadFile(dir / "good"), plain);
  for (const char* name : {"good", "bad", "short"})
    EXPECT_FALSE(fs::exists(Path(name) + HelpLuaCommon::DecodeCoroutine::kDecodeSuffix)) << name;
}

TEST_F(DecodeCoroutineTest, DecodesStartedTogetherBothFinish) {
  const std::string a = Sample(300000, 6), b = Sample(300000, 7);
  WriteFile(dir / "a.lzma", LzmaAloneWriter::Encode(a).value());
  WriteFile(dir / "b.lzma", LzmaAloneWriter::Encode(b).value());
  // The account runs on across tests in the process, so only differences from this reading mean
  // anything.
  const auto before = lzma::LockObj.busy();
  HelpLuaCommon::DecodeCoroutine first(Path("a.lzma"), Path("a"));
  HelpLuaCommon::DecodeCoroutine second(Path("b.lzma"), Path("b"));
  StepUntil([&] { return first.done() && second.done(); });
  EXPECT_TRUE(first.Success());
  EXPECT_TRUE(second.Success());
  EXPECT_EQ(ReadFile(dir / "a"), a);
  EXPECT_EQ(ReadFile(dir / "b"), b);
  // The decoding's account: both holds, busy for part of the span at most.
  const auto after = lzma::LockObj.busy();
  EXPECT_EQ(after.holds, before.holds + 2);
  EXPECT_GT(after.busySeconds, before.busySeconds);
  EXPECT_LE(after.busySeconds, after.spanSeconds + 1e-9);
}

TEST_F(DecodeCoroutineTest, MoreFilesDecodeAtOnceWhenTheSettingAllowsIt) {
  const std::string plain = Sample(100000, 8);
  WriteFile(dir / "c.lzma", LzmaAloneWriter::Encode(plain).value());
  lzma::LockObj.SetLimit(2);
  // With a limit of 1 this hold would keep the decode waiting, and done() would not come true
  // while the test still holds its place.
  lzma::LockObj.lock();  // one place is taken; the decode gets the other
  HelpLuaCommon::DecodeCoroutine decode(Path("c.lzma"), Path("c"));
  StepUntil([&] { return decode.done(); });
  // Read before unlock, while the test's own hold is open, so the time up to the release counts as
  // busy and both differences below should match but for the instant after it.
  const auto during = lzma::LockObj.busy();
  lzma::LockObj.unlock();
  // Holds that overlap count their time once: busy from the first hold, as long as the span.
  const auto after = lzma::LockObj.busy();
  EXPECT_GE(after.busySeconds, during.busySeconds);
  EXPECT_NEAR(after.busySeconds - during.busySeconds, after.spanSeconds - during.spanSeconds, 1e-6);
  EXPECT_TRUE(decode.Success());
  EXPECT_EQ(ReadFile(dir / "c"), plain);
  // Values out of range are clamped: 0 becomes 1 and 1000 becomes the maximum.
  lzma::LockObj.SetLimit(0);
  EXPECT_EQ(lzma::LockObj.Limit(), 1);
  lzma::LockObj.SetLimit(1000);
  EXPECT_EQ(lzma::LockObj.Limit(), lzma::kMaxDecodesAtOnce);
  // TearDown does not reset this limit, so it goes back to 1 here for the tests that follow.
  lzma::LockObj.SetLimit(1);
}

}  // namespace
