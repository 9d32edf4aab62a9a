/*
 * Checks the text format of MyManifest: parsing it, looking items and patch sizes up, changing the
 * list and writing it back. A list is a run of pieces that each end in "=". An item piece holds
 * comma-separated fields (name, an empty one, priority, size, hash2, hash, optional unpacked
 * size), and a piece starting with "P:" holds hash and size pairs split by "|". The tests separate
 * input that loses one piece from input that refuses the whole list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/assets/MyManifest.h"
#include "client/util/Logger.h"
#include "tests/support/TestFolder.h"

using namespace HelpLuaCommon::AssetsRes;
namespace fs = std::filesystem;

TEST(ServerListTest, ReadsAndWritesTheSpecimen) {
  auto list = MyManifest::Parse("a,,5,100,x,H1=b,,7,9,y,H2=P:H0|64=");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 2u);
  const auto* a = list->Get("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->priority, 5u);
  EXPECT_EQ(a->size, 100u);
  EXPECT_EQ(a->hash2, "x");
  EXPECT_EQ(a->hash, "H1");
  EXPECT_EQ(list->GetPatch("H0"), 64u);
  EXPECT_EQ(list->ToString(), "a,,5,100,x,H1=b,,7,9,y,H2=P:H0|64=");
}

TEST(ServerListTest, PatchBlockSizesAndOddParts) {
  auto list = MyManifest::Parse("P: H0|0|H3|77|H9 \n=");
  // The size 0 given for H0 reads as 1, while H9 has no size and gives 0, the same answer as an
  // unknown hash. The blanks and the newline around the block do not become part of the hashes,
  // and lookup minds case.
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetPatch("H0"), 1u);
  EXPECT_EQ(list->GetPatch("H3"), 77u);
  EXPECT_EQ(list->GetPatch("H9"), 0u);
  EXPECT_EQ(list->GetPatch("h3"), 0u);
  EXPECT_EQ(list->Count(), 0u);

  // A later patch block replaces the earlier one instead of adding to it, so A is gone.
  auto later = MyManifest::Parse("P:A|5=P:B|6=");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->GetPatch("A"), 0u);
  EXPECT_EQ(later->GetPatch("B"), 6u);

  auto none = MyManifest::Parse("a,,1,2,x,H=");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->GetPatches());
  EXPECT_EQ(none->GetPatch("H"), 0u);
  EXPECT_EQ(none->ToString(), "a,,1,2,x,H=");
}

TEST(ServerListTest, ItemsShortPiecesAndReplacement) {
  // The second "a" wins with priority 3, and "short" with its three fields adds nothing. B has an
  // empty hash, which is a value and not an unset one.
  auto list = MyManifest::Parse("a,,1,2,x=short,,1=a,,3,4,y,H=B,,0,0,,=");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 2u);
  EXPECT_EQ(list->Get("a")->priority, 3u);
  EXPECT_EQ(list->Get("a")->hash, "H");
  EXPECT_FALSE(list->Get("b"));  // the list compares names with case
  EXPECT_EQ(list->Get("B")->hash, "");
  auto items = list->Items();
  EXPECT_EQ(items[0]->bundle, "a");
  EXPECT_EQ(items[1]->bundle, "B");
  list->Remove("a");
  EXPECT_EQ(list->Count(), 1u);
}

TEST(ServerListTest, MalformedListsGiveNone) {
  // A number that cannot be read, be it a priority, a negative size or a patch size, refuses the
  // whole list, where a short piece is merely skipped.
  for (std::string bad : {"a,,one,2,x,H=", "a,,1,-2,x,H=", "a,,1,2,x,H=P:H0|big="}) {
    ParseResult result;
    EXPECT_FALSE(MyManifest::Parse(bad, &result)) << bad;
    EXPECT_FALSE(result.ok) << bad;
  }
}

TEST(ServerListTest, UnsafeNamesAreRefused) {
  // A path separator in the name or ".." as the hash drops that item alone; the rest of the list
  // still loads.
  auto list = MyManifest::Parse("../x,,1,2,x,H=a/b,,1,2,x,H=ok,,1,2,x,..=good,,1,2,x,H=");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 1u);
  EXPECT_TRUE(list->Get("good"));
}

TEST(ServerListTest, ItemHelpers) {
  MyManifest::Item item("n", 4, 8);
  EXPECT_FALSE(item.hash);
  EXPECT_EQ(item.ToString(), "n,,4,8,,");
  EXPECT_FALSE(item.FromString("a,b,c"));
  // Five fields are enough for a single item and leave its hash unset; three are not.
  ASSERT_TRUE(item.FromString("m,,1,2,h2"));
  EXPECT_EQ(item.bundle, "m");
  EXPECT_FALSE(item.hash);
  AB ab;
  ab.bundle = "z";
  ab.priority = 100;
  ab.size = 5;
  ab.hash2 = "q";
  ab.hash = "Z";
  MyManifest list;
  list.Add(ab);
  EXPECT_TRUE(list.Add(std::string_view("y,,1,1,,Y")));
  EXPECT_FALSE(list.Add(std::string_view("y,,1")));
  EXPECT_EQ(list.Get("z")->hash, "Z");
  EXPECT_EQ(list.Get("z")->priority, 100u);
  list.SetPatch("Z0", 0);
  EXPECT_EQ(list.GetPatch("Z0"), 1u);
}

TEST(ServerListTest, FilesRoundTripAndMissingFile) {
  const TestFolder dir("serverlist");
  std::string path = (dir / "list").string();
  auto list = MyManifest::Parse("a,,5,100,x,H1=b,,7,9,y,H2=P:H0|64|H1|3=");
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->WriteTo(path));
  auto back = MyManifest::ReadFrom(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToString(), list->ToString());

  int warnings = 0;
  int id = Logger::AddListener([&](LogLevel, std::string_view text) {
    warnings += text.find("MyManifest does not exist: ") != std::string_view::npos;
  });
  EXPECT_FALSE(MyManifest::ReadFrom((dir / "missing").string()));
  // The listener holds a reference to the local counter, so it must go before the test returns.
  Logger::RemoveListener(id);
  EXPECT_EQ(warnings, 1);

  // The limit is static and shared by every list in the process, so it is put back after the 100
  // byte stream has failed against 8.
  auto saved = MyManifest::maxListBytes;
  MyManifest::maxListBytes = 8;
  std::istringstream big(std::string(100, 'a'));
  ParseResult result;
  EXPECT_FALSE(MyManifest::ReadFrom(big, &result));
  EXPECT_FALSE(result.ok);
  MyManifest::maxListBytes = saved;
}

TEST(ServerListTest, TheUnpackedSizeIsASeventhFieldReadersMaySkip) {
  auto list = MyManifest::Parse("a,,5,100,x,H1,400=b,,7,9,y,H2=c,,1,2,z,H3,big,more=");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Get("a")->unpackedSize, 400u);
  EXPECT_EQ(list->Get("a")->hash, "H1");
  EXPECT_FALSE(list->Get("b")->unpackedSize);
  // Anything but a size there reads as no size; the item itself stays.
  EXPECT_FALSE(list->Get("c")->unpackedSize);
  EXPECT_EQ(list->Get("c")->hash, "H3");
  EXPECT_EQ(list->ToString(), "a,,5,100,x,H1,400=b,,7,9,y,H2=c,,1,2,z,H3=");
}
