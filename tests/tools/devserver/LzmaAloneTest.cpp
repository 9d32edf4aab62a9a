/*
 * Checks that packing and unpacking LZMA-alone data in memory give back the same bytes, that the
 * format matches two external programs, and that damaged input is refused. The agreement test
 * needs lzma_alone and xz on the PATH and exchanges files with them in a temporary folder.
 */
#include "tools/devserver/LzmaAlone.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using devserver::LzmaAlone;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every seventh byte is random and the others run through 'a' to 'm', so the data shrinks but is
// not trivial. The fixed seed gives the same bytes on each run.
std::string SampleData(size_t n) {
  std::mt19937 rng(7);
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(i % 7 == 0 ? rng() & 0xFF : 'a' + (i % 13));
  return s;
}

}  // namespace

TEST(LzmaAlone, TheHeaderCarriesTheRealSize) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{1000}, size_t{300000}}) {
    const std::string data = SampleData(n);
    auto packed = LzmaAlone::Pack(data);
    ASSERT_TRUE(packed);
    ASSERT_GE(packed->size(), 13u);
    uint64_t size = 0;
    // The size stands in bytes 5 to 12, lowest byte first: 300000 is 0x0493E0, stored as E0 93 04
    // and five zero bytes.
    for (int i = 0; i < 8; ++i) size |= static_cast<uint64_t>(static_cast<uint8_t>((*packed)[5 + i])) << (8 * i);
    EXPECT_EQ(size, n);
    auto unpacked = LzmaAlone::Unpack(*packed);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(*unpacked, data);
  }
}

TEST(LzmaAlone, ThePeerToolsAgree) {
  const TestFolder dir("lzpeer");
  const std::string data = SampleData(50000);
  // The unnamed stream is closed at the end of the statement, so the file is complete before a
  // program reads it.
  std::ofstream(dir / "plain", std::ios::binary) << data;
  std::ofstream(dir / "ours.lzma", std::ios::binary) << *LzmaAlone::Pack(data);
  // Our file through the reference decoder, and theirs (both size forms) through ours.
  ASSERT_EQ(std::system(("lzma_alone d " + (dir / "ours.lzma").string() + " " + (dir / "back").string() + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(ReadAll(dir / "back"), data);
  ASSERT_EQ(std::system(("lzma_alone e " + (dir / "plain").string() + " " + (dir / "theirs.lzma").string() + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(*LzmaAlone::Unpack(ReadAll(dir / "theirs.lzma")), data);
  // xz writes the size as unknown and ends the data with a marker, so Unpack has to stop at the
  // marker and not at a count.
  ASSERT_EQ(std::system(("xz --format=lzma -c " + (dir / "plain").string() + " > " + (dir / "xz.lzma").string()).c_str()), 0);
  EXPECT_EQ(*LzmaAlone::Unpack(ReadAll(dir / "xz.lzma")), data);
}

TEST(LzmaAlone, BadInputIsRefused) {
  EXPECT_FALSE(LzmaAlone::Unpack(""));
  EXPECT_FALSE(LzmaAlone::Unpack("short"));
  // A first byte of 255 is no valid properties byte; those end at 224.
  EXPECT_FALSE(LzmaAlone::Unpack(std::string(40, '\xff')));
  auto packed = *LzmaAlone::Pack(SampleData(10000));
  // The header is whole here and still promises 10000 bytes, but half of the packed data is gone.
  EXPECT_FALSE(LzmaAlone::Unpack(packed.substr(0, packed.size() / 2)));
  EXPECT_FALSE(LzmaAlone::Unpack(packed, 100));  // larger than allowed
}
