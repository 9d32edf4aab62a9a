#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "client/util/IOUtils.h"
#include "client/util/RectExtension.h"

namespace fs = std::filesystem;

namespace {

class IOUtilsTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("ioutils-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(IOUtilsTest, CreatesMissingParents) {
  auto nested = (dir / "a" / "b" / "c").string();
  EXPECT_FALSE(IOUtils::DirectoryExists(nested));
  auto entry = IOUtils::DirectoryCreate(nested);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->is_directory());
  EXPECT_TRUE(IOUtils::DirectoryExists(nested));
  EXPECT_TRUE(IOUtils::DirectoryCreate(nested));  // already there
}

TEST_F(IOUtilsTest, AFileInTheWayIsRefused) {
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(IOUtils::DirectoryCreate((dir / "file").string()));
  EXPECT_FALSE(IOUtils::DirectoryCreate((dir / "file" / "sub").string()));
  EXPECT_FALSE(IOUtils::DirectoryExists((dir / "file").string()));
  EXPECT_FALSE(IOUtils::DirectoryExists(""));
}

struct FieldRect {
  float xMin, yMin, xMax, yMax;
};

TEST(RectExtension, EdgesIncludedOrExcluded) {
  FieldRect r{0, 0, 10, 5};
  struct Case {
    glm::vec2 p;
    bool include, exclude;
  };
  for (const Case& c : {Case{{5, 2}, true, true}, Case{{0, 2}, true, false}, Case{{10, 5}, true, false},
                        Case{{10.01f, 2}, false, false}, Case{{5, -0.01f}, false, false}}) {
    EXPECT_EQ(HelpLuaCommon::RectExtension::ContainsIncludeEdge(r, c.p), c.include) << c.p.x << "," << c.p.y;
    EXPECT_EQ(HelpLuaCommon::RectExtension::ContainsExcludeEdge(r, c.p), c.exclude) << c.p.x << "," << c.p.y;
  }
}

}  // namespace
