/*
 * Checks the helpers behind version comparison, bounded list access, saving bytes, walking child
 * objects and calling Android. Most of the cases are edges: malformed versions, an index past the
 * end, a null list, absent bytes. The child walk needs a real World with a small tree of marked
 * objects, while the others work on plain values or a temporary folder.
 */
#include <filesystem>
#include <fstream>

#include "client/script/Utils.h"
#include "engine/core/World.h"
#include "tests/client/script/ScriptTestSupport.h"
#include "tests/support/TestFolder.h"

using HelpLuaCommon::Utils;

namespace {

TEST(Utils, VersionComparison) {
  struct Case {
    const char* a;
    const char* b;
    bool larger;
  };
  // Segments compare as numbers, so 10 beats both 2 and 9. Segments beyond the shorter version are
  // ignored, which makes 1.2 count as equal to 1.2.3, and a malformed or empty left side gives
  // false.
  for (const Case& c : {Case{"2.0", "10.0", false}, Case{"1.a", "1.0", false}, Case{"1.2", "1.2.3", true},
                        Case{"1.10", "1.9", true}, Case{"1.0", "1.0", true}, Case{"", "1", false}}) {
    EXPECT_EQ(Utils::IsLargerOrEqual(c.a, c.b), c.larger) << c.a << " vs " << c.b;
  }
  EXPECT_FALSE(Utils::IsVersion("1..2"));
  // The value has eleven digits and does not fit in the int32_t that holds a segment.
  EXPECT_FALSE(Utils::IsVersion("99999999999"));
  EXPECT_EQ(*Utils::GetVersionSegments("-1.2"), (std::vector<int32_t>{-1, 2}));
}

TEST(Utils, FetchSwapSameAndSave) {
  std::vector<int> v{1, 2, 3};
  EXPECT_EQ(Utils::Fetch(&v, 1, 9), 2);
  // Index 3 is one past the end, so the fallback 9 is returned; a null list gives it too.
  EXPECT_EQ(Utils::Fetch(&v, 3, 9), 9);
  EXPECT_EQ(Utils::Fetch<int>(nullptr, 0, 9), 9);
  Utils::Swap(v, 0, 2);
  EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(Utils::IsSame({1, 2}, {1, 2}));
  EXPECT_FALSE(Utils::IsSame({1, 2}, {1}));
  const TestFolder dir("utils");
  const auto path = dir / "saved";
  EXPECT_TRUE(Utils::SaveByteArray(std::vector<uint8_t>{0, 1, 2}, path.string()));
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  // Absent bytes count as success and leave the existing file as it was, still three bytes long.
  EXPECT_TRUE(Utils::SaveByteArray(std::nullopt, path.string()));
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
}

struct Mark : engine::Behaviour {
  int id = 0;
};

TEST(Utils, DescendantsDepthFirstInChildOrder) {
  engine::World world;
  auto* root = world.CreateGameObject("root");
  root->AddComponent<Mark>()->id = 0;
  auto* a = world.CreateGameObject("a", root->transform());
  a->AddComponent<Mark>()->id = 1;
  auto* a1 = world.CreateGameObject("a1", a->transform());
  a1->AddComponent<Mark>()->id = 2;
  auto* b = world.CreateGameObject("b", root->transform());
  b->AddComponent<Mark>()->id = 3;
  std::vector<int> ids;
  // The root's own mark, 0, is left out, and a1 comes before b because the walk finishes the
  // branch under a first.
  for (Mark* m : Utils::GetAllChildWithComponent<Mark>(root)) ids.push_back(m->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST(Utils, AndroidCallsGoThroughTheBridge) {
  EXPECT_THROW(Utils::ExecutionAndroidApi("no.such.Class", "Nothing"), engine::BridgeError);
  // The returned text depends on the device side, so only the absence of an exception is checked.
  EXPECT_NO_THROW((void)Utils::ExecutionAndroidApi<std::string>("com.olvane.device.DeviceUtils", "GetCPU"));
}

}  // namespace
