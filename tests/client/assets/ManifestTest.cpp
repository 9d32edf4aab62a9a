/*
 * Pins down how asset manifests are parsed, searched, simplified, checked against a folder and
 * written back. A manifest is text with one bundle record per line, nine fields split by equals
 * signs, plus an optional image line that starts with I:. The tests go from single records through
 * image entries to whole manifests, built either from text or with the Record helper. Log messages
 * count as behaviour, so LogCapture listens to the shared Logger while a test runs, and TempDir
 * supplies the folder for reads and writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/assets/FullManifest.h"
#include "client/util/Logger.h"
#include "tests/support/TestFolder.h"

using namespace HelpLuaCommon::AssetsRes;
namespace fs = std::filesystem;

namespace {

// Collects log lines for as long as the object lives. The listener holds a pointer to this object,
// so keep it in place as a local and declare it before the calls whose messages are counted.
struct LogCapture {
  std::vector<std::pair<LogLevel, std::string>> lines;
  int id;
  LogCapture() {
    // The text arrives as a view, so it is copied into a string that outlasts the callback.
    id = Logger::AddListener([this](LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); });
  }
  ~LogCapture() { Logger::RemoveListener(id); }
  // Counts lines that contain the needle, not occurrences: a line holding it twice adds one.
  int Count(std::string_view needle) const {
    int n = 0;
    for (auto& [level, text] : lines) n += text.find(needle) != std::string::npos;
    return n;
  }
};

class TempDir {
 public:
  // Ends in a slash, so callers append a bare file name.
  std::string Root() const { return folder_.string() + "/"; }
  std::string File(const std::string& name, const std::string& content = "x") const {
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the path is returned. Binary mode keeps line ends as given.
    std::ofstream(folder_ / name, std::ios::binary) << content;
    return (folder_ / name).string();
  }

 private:
  TestFolder folder_{"assets-manifest"};
};

// Builds a record with full asset paths and no prefix or postfix, which is the unsimplified form.
// The hash is set even when the text is empty; a test that needs a record with no hash resets it
// afterwards.
std::shared_ptr<AB> Record(std::string bundle, std::vector<std::string> assets, std::string hash = "H") {
  auto ab = std::make_shared<AB>();
  ab->bundle = std::move(bundle);
  ab->assets = std::move(assets);
  ab->hash = std::move(hash);
  return ab;
}

}  // namespace

// The field order is bundle, prefix, priority, assets, dependencies, size, hash2, postfix, hash.
// The doubled equals sign after a,b is an empty dependency list, and writing the record back has
// to give the same text.
TEST(ABTest, ParsesTheSpecimenRecordLine) {
  auto ab = AB::Parse("ui=Assets/HotRes/ui/=0=a,b==4096=x=.png=9F2B");
  ASSERT_TRUE(ab);
  EXPECT_EQ(ab->bundle, "ui");
  EXPECT_EQ(ab->prefix, "Assets/HotRes/ui/");
  EXPECT_EQ(ab->priority, 0u);
  EXPECT_EQ(ab->assets, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ab->dependencies.empty());
  EXPECT_EQ(ab->size, 4096u);
  EXPECT_EQ(ab->hash2, "x");
  EXPECT_EQ(ab->postfix, ".png");
  EXPECT_EQ(ab->hash, "9F2B");
  EXPECT_EQ(ab->ToString(), "ui=Assets/HotRes/ui/=0=a,b==4096=x=.png=9F2B");
  // An entry is stored short and made whole by the indexer: prefix Assets/HotRes/ui/ plus a plus
  // .png. The name drops the folder, and the short name drops the extension too.
  ABIndexer a(ab->assets[0], ab);
  EXPECT_EQ(a.Asset(), "Assets/HotRes/ui/a.png");
  EXPECT_EQ(a.name(), "a.png");
  EXPECT_EQ(a.ShortName(), "a");
}

// A line has three outcomes: a record, a silent skip, or a failed read. Four fields or fewer are
// skipped, five and seven fail, and eight or more give a record whose ninth field is the hash. The
// number 4294967296 is one more than 32 unsigned bits can hold, so it fails like a word or a
// negative size does.
TEST(ABTest, FieldCountsDecideHashAndErrors) {
  struct Case {
    std::string line;
    bool record;  // a record comes out
    bool error;   // the read fails
    std::optional<std::string> hash;
  };
  std::vector<Case> cases = {
      {"", false, false, std::nullopt},
      {"a=b=c=d", false, false, std::nullopt},
      {"a==1=x=", false, true, std::nullopt},           // 5 fields
      {"a==1=x==2=h2", false, true, std::nullopt},      // 7 fields
      {"a==1=x==2=h2=", true, false, std::nullopt},     // 8 fields: no hash
      {"a==1=x==2=h2==", true, false, std::string()},   // 9 fields, empty hash
      {"a==1=x==2=h2==H=extra=more", true, false, std::string("H")},
      {"a==one=x==2=h2==H", false, true, std::nullopt},
      {"a==1=x==-2=h2==H", false, true, std::nullopt},
      {"a==1=x==4294967296=h2==H", false, true, std::nullopt},
      {"a==1=x==2=h2==H\r", true, false, std::string("H\r")},  // nothing is trimmed
  };
  for (const auto& c : cases) {
    ParseResult result;
    auto ab = AB::Parse(c.line, &result);
    EXPECT_EQ(static_cast<bool>(ab), c.record) << c.line;
    EXPECT_EQ(!result.ok, c.error) << c.line;
    if (ab) {
      // Compares optionals, so a missing hash (eight fields) and an empty one (nine fields) count
      // as different results.
      EXPECT_EQ(ab->hash, c.hash) << c.line;
    }
  }
}

// A prefix is kept only under Assets/HotRes/. Here Assets/Ui/ is dropped while the postfix stays,
// so entry x resolves to x.png with no folder.
TEST(ABTest, PrefixOutsideHotResIsNotKept) {
  auto ab = AB::Parse("b=Assets/Ui/=1=x,y==3==.png=H");
  ASSERT_TRUE(ab);
  EXPECT_EQ(ab->prefix, "");
  ABIndexer x(ab->assets[0], ab);
  EXPECT_EQ(x.Asset(), "x.png");
}

// Simplifying moves a shared folder into prefix and a shared extension into postfix. Without a
// common folder the postfix stays empty too, even when both entries end in .png, and one entry
// without an extension also rules the postfix out.
TEST(ABTest, SimplifyNamesKeepsFullPaths) {
  struct Case {
    std::vector<std::string> assets;
    std::string prefix, postfix;
    std::vector<std::string> entries;
  };
  std::vector<Case> cases = {
      {{"Assets/HotRes/ui/a.png", "Assets/HotRes/ui/b.png"}, "Assets/HotRes/ui/", ".png", {"a", "b"}},
      {{"Assets/HotRes/ui/a.png", "Assets/HotRes/ui/b.jpg"}, "Assets/HotRes/ui/", "", {"a.png", "b.jpg"}},
      {{"Assets/HotRes/ui/a.png", "Assets/HotRes/fx/b.png"}, "", "", {"Assets/HotRes/ui/a.png", "Assets/HotRes/fx/b.png"}},
      {{"Assets/HotRes/ui/a.png", "b.png"}, "", "", {"Assets/HotRes/ui/a.png", "b.png"}},
      {{"Assets/HotRes/ui/a", "Assets/HotRes/ui/b.png"}, "Assets/HotRes/ui/", "", {"a", "b.png"}},
  };
  for (const auto& c : cases) {
    auto before = Record("r", c.assets);
    std::vector<std::string> fullBefore;
    for (auto& e : before->assets) fullBefore.push_back(ABIndexer(e, before).Asset());
    // Works on a copy so that the untouched record still gives the full paths and names to compare
    // with.
    auto ab = before->Copy();
    ab->SimplifyNames();
    EXPECT_EQ(ab->prefix, c.prefix);
    EXPECT_EQ(ab->postfix, c.postfix);
    EXPECT_EQ(ab->assets, c.entries);
    for (size_t i = 0; i < ab->assets.size(); ++i) {
      ABIndexer indexer(ab->assets[i], ab);
      EXPECT_EQ(indexer.Asset(), fullBefore[i]);
      EXPECT_EQ(indexer.name(), ABIndexer(before->assets[i], before).name());
    }
  }
}

// A second pass only logs. The entries must stay a and b, since their folder and extension already
// live in prefix and postfix.
TEST(ABTest, SimplifyingTwiceIsRefused) {
  LogCapture log;
  auto ab = Record("r", {"Assets/HotRes/ui/a.png", "Assets/HotRes/ui/b.png"});
  ab->SimplifyNames();
  ab->SimplifyNames();
  EXPECT_EQ(log.Count("The AB has already been simplified: r"), 1);
  EXPECT_EQ(ab->assets, (std::vector<std::string>{"a", "b"}));
}

// The folder goes first, then the text from the last dot on. A dot in first position does not
// count as an extension, so .hidden stays whole, and a.b.c becomes a.b.
TEST(ABTest, ShortNameRules) {
  auto ab = Record("r", {});
  EXPECT_EQ(ABIndexer("x/Main.scene", ab).ShortName(), "Main");
  EXPECT_EQ(ABIndexer(".hidden", ab).ShortName(), ".hidden");
  EXPECT_EQ(ABIndexer("noext", ab).ShortName(), "noext");
  EXPECT_EQ(ABIndexer("a.b.c", ab).ShortName(), "a.b");
}

TEST(ABTest, UnsafeNames) {
  // The explicit length 3 is needed to get the zero byte and the b after it into the string; the
  // plain literal would end at the zero. A single dot, as in lua.main, is accepted, but two in a
  // row are not.
  for (std::string bad : std::vector<std::string>{"", "a/b", "a\\b", "..", "a..b", std::string("a\0b", 3)}) EXPECT_FALSE(AB::IsSafeName(bad)) << bad;
  for (std::string good : {"ui", "global_p", "lua.main", "A-1"}) EXPECT_TRUE(AB::IsSafeName(good)) << good;
}

// Entries are split by bars and hold name, width, height, flags and atlas mark. The flags are
// added up: 1 means transparent, and 3 means transparent and also inside the resources.
TEST(TexInfoTest, ParsesAndWritesTheImageLine) {
  auto list = TexInfo::Parse("EmojiAtlas.png,1024,1024,1,1|title.jpg,720,1280,0,0|in.png,4,8,3,0");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].resName, "EmojiAtlas.png");
  EXPECT_TRUE((*list)[0].isTransparent);
  EXPECT_FALSE((*list)[0].isResInside);
  EXPECT_TRUE((*list)[0].isAtlas);
  EXPECT_EQ((*list)[1].width, 720);
  EXPECT_EQ((*list)[1].height, 1280);
  EXPECT_FALSE((*list)[1].isTransparent);
  EXPECT_FALSE((*list)[1].isAtlas);
  EXPECT_TRUE((*list)[2].isTransparent);
  EXPECT_TRUE((*list)[2].isResInside);
  EXPECT_EQ(TexInfo::ToString(*list), "EmojiAtlas.png,1024,1024,1,1|title.jpg,720,1280,0,0|in.png,4,8,3,0");
}

// One bad entry rejects the good ones beside it. The lone bar stands for two empty entries, which
// are malformed as well.
TEST(TexInfoTest, MalformedEntriesFailTheWholeLine) {
  for (std::string bad : {"a.png,1,2,0", "a.png,x,2,0,0", "a.png,1,2,0,0|b.png,1,2,zero,0", "|"}) {
    ParseResult result;
    EXPECT_FALSE(TexInfo::Parse(bad, &result)) << bad;
    EXPECT_FALSE(result.ok);
  }
}

TEST(FullManifestTest, LookupsIgnoreCaseButHashesDoNot) {
  FullManifest m;
  m.AddAB(Record("Login", {"Assets/HotRes/ui/Main.prefab"}, "ABC"));
  EXPECT_TRUE(m.Get("login"));
  EXPECT_TRUE(m.GetAbByBundle("LOGIN"));
  ASSERT_TRUE(m.GetABIndexer("main.PREFAB"));
  EXPECT_EQ(m.GetABIndexer("MAIN.prefab")->ab()->bundle, "Login");
  // The index key is the file name with its extension, so the short name alone finds nothing.
  EXPECT_FALSE(m.GetABIndexer("Main"));
  EXPECT_FALSE(m.GetABIndexer(""));

  MyManifest::Item item("login", 0, 1);
  item.hash = "ABC";
  EXPECT_TRUE(m.IsCached(item));
  item.hash = "abc";
  EXPECT_FALSE(m.IsCached(item));
  item.hash.reset();
  EXPECT_FALSE(m.IsCached(item));
  // A hash missing on both sides counts as equal, while one missing only from the item, as just
  // above, does not.
  m.AddAB(Record("nohash", {}));
  m.Get("nohash")->hash.reset();
  MyManifest::Item none("NOHASH", 0, 1);
  EXPECT_TRUE(m.IsCached(none));
}

// Names match without case, so A takes over the slot of a: the count stays 3 and the order holds.
// The record's own spelling becomes A.
TEST(FullManifestTest, AddingAnExistingNameReplacesInPlace) {
  FullManifest m;
  m.AddAB(Record("a", {"x.png"}));
  m.AddAB(Record("b", {"y.png"}));
  m.AddAB(Record("c", {}));
  // This lookup builds the index before the replacement. Without it, the later miss on x.png would
  // not show that a stale index is thrown away.
  ASSERT_TRUE(m.GetABIndexer("x.png"));
  m.AddAB(Record("A", {"z.png"}, "H2"));
  ASSERT_EQ(m.Count(), 3u);
  EXPECT_EQ(m.GetABs()[0]->bundle, "A");
  EXPECT_EQ(m.GetABs()[1]->bundle, "b");
  EXPECT_FALSE(m.GetABIndexer("x.png"));  // the index was rebuilt
  EXPECT_TRUE(m.GetABIndexer("z.png"));
  m.Remove("B");
  // A failure report for an unknown bundle changes nothing, so two records remain.
  m.BundleFailed("nothing");
  ASSERT_EQ(m.Count(), 2u);
  EXPECT_EQ(m.GetABs()[1]->bundle, "c");
  EXPECT_FALSE(m.GetABIndexer("y.png"));
  EXPECT_EQ(m.GetHash("a"), "H2");
  EXPECT_FALSE(m.GetHash("b"));
  auto map = m.GetABMap();
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("C"), m.Get("c"));
}

// Within one manifest the first bundle to list an asset name keeps it. The duplicate is reported
// while the index is built, so two lookups on the same index give one line.
TEST(FullManifestTest, DuplicateAssetNamesKeepTheFirstAndLogOncePerBuild) {
  LogCapture log;
  FullManifest m;
  m.AddAB(Record("one", {"Assets/HotRes/a/icon.png"}));
  m.AddAB(Record("two", {"Assets/HotRes/b/icon.png"}));
  ASSERT_TRUE(m.GetABIndexer("icon.png"));
  EXPECT_EQ(m.GetABIndexer("ICON.png")->ab()->bundle, "one");
  EXPECT_EQ(log.Count("FullManifest has dup icon.png. The bundles: one and two"), 1);
  // Adding a record discards the index even though it has no assets. The next lookup builds it
  // again and reports the duplicate a second time.
  m.AddAB(Record("three", {}));
  m.GetABIndexer("icon.png");
  EXPECT_EQ(log.Count("FullManifest has dup icon.png"), 2);
}

// Blank lines and lines with too few fields are passed over, and the later of two image lines
// wins. The prefix on ui is enough to mark the whole manifest as simplified, although scene still
// holds a full path.
TEST(FullManifestTest, ReadsRecordsAndImageLine) {
  FullManifest m;
  auto status = m.ReadFrom(
      "ui=Assets/HotRes/ui/=0=a,b==4096=x=.png=9F2B\n"
      "I:old.png,1,1,0,0\n"
      "\n"
      "short=line\n"
      "scene==5=Assets/HotRes/scenes/Main.scene=ui=10===77\n"
      "I:EmojiAtlas.png,1024,1024,1,1|title.jpg,720,1280,0,0\n");
  ASSERT_TRUE(status) << status.error;
  EXPECT_EQ(m.Count(), 2u);
  EXPECT_TRUE(m.IsSimplified());
  EXPECT_EQ(m.GetImageLine(), "I:EmojiAtlas.png,1024,1024,1,1|title.jpg,720,1280,0,0");
  auto infos = m.GetTexInfos();
  ASSERT_TRUE(infos);
  EXPECT_EQ(infos->size(), 2u);
  auto scene = m.GetABIndexer("main.scene");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->ShortName(), "Main");
  EXPECT_EQ(scene->Asset(), "Assets/HotRes/scenes/Main.scene");
  EXPECT_EQ(scene->ab()->dependencies, std::vector<std::string>{"ui"});
}

TEST(FullManifestTest, AFailedReadLeavesTheManifestAsItWas) {
  FullManifest m;
  ASSERT_TRUE(m.ReadFrom("a==1=x==2=h2==H\n"));
  // The first line is valid and the second has a word as its priority. Record b must not slip in,
  // so the new content may replace the old only once the whole text has parsed.
  auto status = m.ReadFrom("b==1=x==2=h2==H\nc==bad=x==2=h2==H\n");
  EXPECT_FALSE(status);
  EXPECT_NE(status.error.find("priority"), std::string::npos);
  EXPECT_EQ(m.Count(), 1u);
  EXPECT_TRUE(m.Get("a"));
  EXPECT_FALSE(m.Get("b"));
}

TEST(FullManifestTest, UnsafeBundleNamesAreRefused) {
  LogCapture log;
  FullManifest m;
  // The read succeeds and drops four records, one for each refused name: a bundle with a parent
  // path, a bundle with a backslash, a dependency and a hash. Only good remains.
  ASSERT_TRUE(m.ReadFrom("../evil==1=x==2=h2==H\na\\b==1===2===H\nok==1=x=../up=2=h2==H\nfine==1=x==2=h2==../H\ngood==1=x==2=h2==H\n"));
  EXPECT_EQ(m.Count(), 1u);
  EXPECT_TRUE(m.Get("good"));
  EXPECT_EQ(log.Count("unsafe name"), 4);
}

TEST(FullManifestTest, ManifestWithoutImageLineRoundTrips) {
  TempDir dir;
  FullManifest m;
  m.AddAB(Record("a", {"Assets/HotRes/x/1.png", "Assets/HotRes/x/2.png"}, "H1"));
  m.Get("a")->dependencies = {"b"};
  m.Get("a")->priority = 12;
  m.Get("a")->size = 33;
  m.Get("a")->hash2 = "q";
  m.AddAB(Record("b", {}, ""));
  std::string path = dir.Root() + "manifest_";
  ASSERT_TRUE(m.WriteTo(path));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The line for b ends in an equals sign because its hash is empty but present. That ninth, empty
  // field is what lets the reader restore an empty hash instead of none.
  EXPECT_EQ(text.str(), "a==12=Assets/HotRes/x/1.png,Assets/HotRes/x/2.png=b=33=q==H1\nb==0===0===\n");
  auto back = FullManifest::Read(path);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->GetTexInfos());
  EXPECT_EQ(back->ToString(), m.ToString());
  EXPECT_EQ(back->Get("b")->hash, "");
  // No temporary file may be left beside the manifest after a successful write.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(FullManifestTest, SimplifiedRoundTripAndValidate) {
  TempDir dir;
  LogCapture log;
  FullManifest m;
  m.AddAB(Record("ui", {"Assets/HotRes/ui/a.png", "Assets/HotRes/ui/b.png"}, "H1"));
  m.AddAB(Record("gone", {"Assets/HotRes/fx/c.png"}, "H2"));
  m.SetTexInfos({TexInfo("a.png", 2, 4, true)});
  m.Simplify();
  EXPECT_TRUE(m.IsSimplified());
  std::string path = dir.Root() + "manifest_";
  ASSERT_TRUE(m.WriteTo(path));
  // Only ui gets a file, so Validate drops gone. The content is a single x that has nothing to do
  // with hash H1, so it is the file's presence that keeps the record.
  dir.File("ui");

  auto back = FullManifest::Read(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsSimplified());
  // Forgets the messages of the earlier steps, so the counts below cover Validate alone. A
  // manifest read back in simplified form must not be simplified again.
  log.lines.clear();
  back->Validate(dir.Root());
  EXPECT_EQ(log.Count("Simplified manifest"), 0);
  EXPECT_EQ(log.Count("already been simplified"), 0);
  EXPECT_EQ(back->Count(), 1u);
  EXPECT_FALSE(back->Get("gone"));
  ASSERT_TRUE(back->GetABIndexer("b.png"));
  EXPECT_EQ(back->GetABIndexer("b.png")->Asset(), "Assets/HotRes/ui/b.png");
  EXPECT_EQ(back->GetTexInfos()->at(0), TexInfo("a.png", 2, 4, true));
}

// The other half of the previous test: records read with full paths are simplified by Validate,
// which moves the common folder into prefix.
TEST(FullManifestTest, ValidateSimplifiesAnUnsimplifiedManifest) {
  TempDir dir;
  dir.File("ui");
  FullManifest m;
  ASSERT_TRUE(m.ReadFrom("ui==0=Assets/HotRes/ui/a.png,Assets/HotRes/ui/b.png==1===H\n"));
  EXPECT_FALSE(m.IsSimplified());
  m.Validate(dir.Root());
  EXPECT_TRUE(m.IsSimplified());
  EXPECT_EQ(m.Get("ui")->prefix, "Assets/HotRes/ui/");
}

TEST(FullManifestTest, MissingAndOversizedFiles) {
  TempDir dir;
  LogCapture log;
  EXPECT_FALSE(FullManifest::Read(dir.Root() + "none"));
  EXPECT_EQ(log.Count("Cannot find file: " + dir.Root() + "none"), 1);
  FullManifest m;
  m.AddAB(Record("keep", {}));
  // Unlike the static Read, which returns nothing for a missing file, the member call reports
  // success and keeps the records it has.
  EXPECT_TRUE(m.ReadFromFile(dir.Root() + "none"));
  EXPECT_EQ(log.Count("MyManifest does not exist: " + dir.Root() + "none"), 1);
  EXPECT_TRUE(m.Get("keep"));

  // The limit is static and shared with the other tests. The checks up to the restore are EXPECT,
  // which carries on after a failure; an ASSERT would leave the test early with the limit still at
  // 16.
  auto saved = FullManifest::maxManifestBytes;
  FullManifest::maxManifestBytes = 16;
  std::string big = dir.File("big", std::string(64, 'a'));
  ParseResult result;
  EXPECT_FALSE(FullManifest::Read(big, &result));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("larger"), std::string::npos);
  FullManifest::maxManifestBytes = saved;

  // Five fields are an error, not a skip, so the whole file is refused.
  std::string bad = dir.File("bad", "a==1=x=\n");
  EXPECT_FALSE(FullManifest::Read(bad, &result));
  EXPECT_FALSE(result.ok);
}

TEST(FullManifestTest, MatchToAndRefrshSave) {
  TempDir dir;
  FullManifest current;
  current.AddAB(Record("same", {"Assets/HotRes/a/1.png"}, "S"));
  current.AddAB(Record("changed", {}, "OLD"));
  current.AddAB(Record("dropped", {}, "D"));

  FullManifest fresh;
  // The same hash with a different folder, entry and priority shows that hash equality decides
  // what survives, while the details come from the fresh manifest.
  auto same = Record("same", {"2.png"}, "S");
  same->prefix = "Assets/HotRes/b/";
  same->priority = 3;
  fresh.AddAB(same);
  fresh.AddAB(Record("changed", {}, "NEW"));
  fresh.SetImageLine("I:t.png,1,1,0,0");

  MyManifest list;
  for (auto& ab : fresh.GetABs()) list.Add(*ab);
  EXPECT_TRUE(fresh.MatchTo(list));
  EXPECT_FALSE(current.MatchTo(list));
  // The manifest finds login for LOGIN, but the list does not, so SAME fails to match the record
  // same although the hash and count agree.
  MyManifest::Item lower("SAME", 3, 0);  // the list looks names up with case
  lower.hash = "S";
  MyManifest other;
  other.Add(lower);
  other.Add(*fresh.Get("changed"));
  EXPECT_FALSE(fresh.MatchTo(other));

  std::string path = dir.Root() + "manifest_";
  // Keeps what both manifests hold with equal hashes. The record changed goes because OLD differs
  // from NEW, and dropped goes because fresh lacks it; the image line is taken from fresh, and the
  // result is written to the path.
  ASSERT_TRUE(current.RefrshSave(fresh, path));
  EXPECT_EQ(current.Count(), 1u);
  EXPECT_EQ(current.Get("same")->priority, 3u);
  EXPECT_EQ(current.GetImageLine(), "I:t.png,1,1,0,0");
  auto back = FullManifest::Read(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToString(), "same=Assets/HotRes/b/=3=2.png==0===S\nI:t.png,1,1,0,0\n");
}

TEST(FullManifestTest, CopyIsIndependentAndNotSimplified) {
  FullManifest m;
  ASSERT_TRUE(m.ReadFrom("ui=Assets/HotRes/ui/=0=a,b==4096=x=.png=9F2B\nI:a.png,1,1,0,0\n"));
  auto copy = m.Copy();
  // The simplified mark is not carried over, although the text of both manifests is equal.
  EXPECT_FALSE(copy->IsSimplified());
  EXPECT_EQ(copy->ToString(), m.ToString());
  copy->Get("ui")->priority = 9;
  EXPECT_EQ(m.Get("ui")->priority, 0u);
}

TEST(FullManifestTest, LuaBundles) {
  EXPECT_TRUE(FullManifest::IsLuaBundle("lua_main"));
  EXPECT_TRUE(FullManifest::IsLuaBundle("lualocale_10"));
  EXPECT_FALSE(FullManifest::IsLuaBundle("ui"));
}
