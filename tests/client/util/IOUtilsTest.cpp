/*
 * Checks folder creation, saving a texture as JPEG, the FPS component's lifetime and the rectangle
 * edge tests. The file tests work inside a TestFolder, and those that write images also collect
 * engine error lines through a log handler. That lets them check both the returned flag and what
 * was logged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "client/util/FPS.h"
#include "client/util/IOUtils.h"
#include "tests/support/TestFolder.h"
#include "client/util/RectExtension.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Texture2D.h"

namespace fs = std::filesystem;

namespace {

class IOUtilsTest : public ::testing::Test {
 protected:
  TestFolder dir{"ioutils"};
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
  // The folder must exist before the stream opens, since ofstream does not create parent folders.
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(IOUtils::DirectoryCreate((dir / "file").string()));
  // A plain file cannot act as a parent folder, so creation fails below it as well as at its own
  // path.
  EXPECT_FALSE(IOUtils::DirectoryCreate((dir / "file" / "sub").string()));
  EXPECT_FALSE(IOUtils::DirectoryExists((dir / "file").string()));
  EXPECT_FALSE(IOUtils::DirectoryExists(""));
}

// Adds an error recorder to the folder fixture. Echo to stderr is off during a test, so provoked
// failures do not clutter the output.
class WriteBytesToFileTest : public IOUtilsTest {
 protected:
  void SetUp() override {
    fs::create_directories(dir);
    engine::EngineLog::SetEchoToStderr(false);
    // The handler captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    handler = engine::EngineLog::AddHandler([this](const std::string& text, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) errors.push_back(text);
    });
  }
  void TearDown() override {
    engine::EngineLog::RemoveHandler(handler);
    engine::EngineLog::SetEchoToStderr(true);
    IOUtilsTest::TearDown();
  }
  std::vector<std::string> errors;
  int handler = 0;
};

TEST_F(WriteBytesToFileTest, WritesAJpegReplacingAnyFile) {
  auto texture = engine::Texture2D::Create(8, 4);
  texture->SetPixel(1, 1, {255, 0, 0, 255});
  std::string path = (dir / "shot.jpg").string();
  std::ofstream(path) << "old content";
  ASSERT_TRUE(IOUtils::WriteBytesToFile(path, texture));
  auto bytes = engine::Files::ReadBytes(path);
  ASSERT_TRUE(bytes);
  // Stops the test here on a short file, because the next checks index into the bytes.
  ASSERT_GE(bytes->size(), 3u);
  EXPECT_EQ((*bytes)[0], 0xFF);  // JPEG start-of-image marker
  EXPECT_EQ((*bytes)[1], 0xD8);
  auto back = engine::Texture2D::Decode(*bytes);
  ASSERT_TRUE(back);
  // Only the size is compared: JPEG is lossy, so pixel values need not come back exactly.
  EXPECT_EQ(back->width(), 8);
  EXPECT_EQ(back->height(), 4);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(WriteBytesToFileTest, FailuresAreLoggedAndReturnFalse) {
  auto texture = engine::Texture2D::Create(2, 2);
  engine::Texture2D empty;
  struct Case {
    const char* what;
    std::string path;
    const engine::Texture2D* texture;
  };
  // Two cases fail because of the path and two because of the texture; each must log exactly one
  // error.
  for (const Case& c : {Case{"missing folder", (dir / "none" / "a.jpg").string(), texture.get()},
                        Case{"a folder in the way", dir.string(), texture.get()},
                        Case{"no texture", (dir / "b.jpg").string(), nullptr},
                        Case{"no pixels", (dir / "c.jpg").string(), &empty}}) {
    errors.clear();
    EXPECT_FALSE(IOUtils::WriteBytesToFile(c.path, c.texture)) << c.what;
    ASSERT_EQ(errors.size(), 1u) << c.what;
    // rfind with position 0 can match only at the start, so this is a prefix test. The reason
    // after the comma is left open.
    EXPECT_EQ(errors[0].rfind("Failed to write bytes to file: " + c.path + ", ", 0), 0u) << errors[0];
  }
  // A missing texture must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(dir / "b.jpg"));
}

TEST(FPS, RecordsItsStartAndReleasesItsTexture) {
  engine::World world;
  world.Step(0.5);
  auto* fps = world.CreateGameObject("fps")->AddComponent<FPS>();
  auto texture = engine::Texture2D::Create(1, 1);
  fps->SetTexture(texture);
  world.Step(0.25);
  // The component was added at time 0.5 but records 0.75, so its start runs in the following step,
  // after the clock has moved on.
  EXPECT_DOUBLE_EQ(fps->startTime(), 0.75);
  EXPECT_EQ(fps->frameCount(), 0);
  world.DestroyImmediate(fps);
  // SetTexture shares ownership. A count of 1 shows that the destroyed component gave up its share
  // and the test holds the last one.
  EXPECT_EQ(texture.use_count(), 1);
}

// A plain struct with these four fields is enough for the rectangle helpers; no engine rectangle
// is needed.
struct FieldRect {
  float xMin, yMin, xMax, yMax;
};

TEST(RectExtension, EdgesIncludedOrExcluded) {
  FieldRect r{0, 0, 10, 5};
  struct Case {
    glm::vec2 p;
    bool include, exclude;
  };
  // The points are inside, on the left edge, on the far corner, and just outside on two sides.
  // Only the edge and corner points separate the two functions.
  for (const Case& c : {Case{{5, 2}, true, true}, Case{{0, 2}, true, false}, Case{{10, 5}, true, false},
                        Case{{10.01f, 2}, false, false}, Case{{5, -0.01f}, false, false}}) {
    EXPECT_EQ(HelpLuaCommon::RectExtension::ContainsIncludeEdge(r, c.p), c.include) << c.p.x << "," << c.p.y;
    EXPECT_EQ(HelpLuaCommon::RectExtension::ContainsExcludeEdge(r, c.p), c.exclude) << c.p.x << "," << c.p.y;
  }
}

}  // namespace
