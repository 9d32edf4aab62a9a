// What a partial download keeps across attempts and starts: its bytes only while their record is
// for the same file and version, names a validator and is not shorter than the bytes; the record
// of each answer written before its bytes.
#include "client/update/PartialDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHash = "0123456789ABCDEF0123456789ABCDEF";

// A file that cannot be opened reads as an empty string, so a missing record then fails in Parse
// and not here. Binary mode keeps the bytes exact.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes can be read back as soon
  // as this returns. It makes no folders; the tests create the folder first.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

PartialDownload::Record MakeRecord(std::string etag, std::string lastModified, uint64_t total) {
  PartialDownload::Record record;
  record.source = "ui";
  record.hash = kHash;
  record.etag = std::move(etag);
  record.lastModified = std::move(lastModified);
  // A total of 0 stands for a length the server did not give, so it sets no upper bound on the
  // bytes kept.
  record.total = total;
  return record;
}

class PartialDownloadTest : public ::testing::Test {
 protected:
  // The source and hash match what MakeRecord writes, so a record fits this download unless a test
  // changes one of them.
  PartialDownload Make() { return PartialDownload(folder, "ui", "ui", kHash); }

  TestFolder dir{"partial"};
  // Built from dir, so it must stay declared after it. The closing slash matters because file
  // names are simply appended, as in folder + "ui.part".
  std::string folder = (dir / "tmp" / "resume").string() + "/";
};

}  // namespace

TEST(PartialDownloadRecord, ReadsWhatItWritesAndRefusesWhatIsNoRecord) {
  // The quotes belong to the tag's value and must survive the round trip; the date holds spaces,
  // so a value runs to the end of its line and not to the next space.
  const auto record = MakeRecord("\"abc\"", "Wed, 30 Dec 2026 05:00:00 GMT", 1234);
  const auto back = PartialDownload::Record::Parse(record.ToText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->source, "ui");
  EXPECT_EQ(back->hash, kHash);
  EXPECT_EQ(back->etag, "\"abc\"");
  EXPECT_EQ(back->lastModified, "Wed, 30 Dec 2026 05:00:00 GMT");
  EXPECT_EQ(back->total, 1234u);

  const std::string good = record.ToText();
  struct Case {
    const char* why;
    std::string text;
    bool parses;
  };
  // Losing even the last byte makes a record invalid, so a write that broke off is not taken for a
  // whole record. An unknown key, by contrast, is skipped, so that a record with extra lines stays
  // usable.
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"cut short while written", good.substr(0, good.size() - 1), false},
      {"no total", "source ui\nhash " + std::string(kHash) + "\netag \"a\"\n", false},
      {"total not a number", "source ui\nhash " + std::string(kHash) + "\ntotal 12x\n", false},
      {"no hash", "source ui\ntotal 5\n", false},
      {"a line without a value", "source ui\nhash\ntotal 5\n", false},
      {"a control byte in a value", "source ui\nhash " + std::string(kHash) + "\netag \"a\x01\"\ntotal 5\n", false},
      {"a key of a later version", good + "chunks 4\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(PartialDownload::Record::Parse(c.text).has_value(), c.parses) << c.why;
}

// In HTTP a W/ prefix marks a weak tag, which does not promise identical bytes and so cannot guard
// the joining of two byte ranges. Validator therefore takes a strong tag first, then the date, and
// returns an empty string when neither is there.
TEST(PartialDownloadRecord, OnlyAStrongTagOrADateGuardsARange) {
  EXPECT_EQ(MakeRecord("\"v1\"", "date", 1).Validator(), "\"v1\"");
  EXPECT_EQ(MakeRecord("W/\"v1\"", "date", 1).Validator(), "date");
  EXPECT_EQ(MakeRecord("W/\"v1\"", "", 1).Validator(), "");
  EXPECT_EQ(MakeRecord("", "", 1).Validator(), "");
}

TEST_F(PartialDownloadTest, KeepsOnlyBytesTheirRecordVouchesFor) {
  struct Case {
    const char* why;
    bool writeData;
    std::string data;
    std::optional<std::string> recordText;  // none: no record file
    uint64_t kept;                          // 0 with `dropped`: both files gone
    bool dropped;
    bool complete;
    std::string ifRange;
  };
  const std::string bytes(1000, 'x');
  auto text = [](PartialDownload::Record r) { return r.ToText(); };
  auto otherHash = MakeRecord("\"v1\"", "", 5000);
  // Differs from a good record in the hash alone, so the hash must be what gets the bytes dropped;
  // otherSource does the same for the source.
  otherHash.hash = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
  auto otherSource = MakeRecord("\"v1\"", "", 5000);
  otherSource.source = "Patches/" + std::string(kHash);
  // The bytes on disk number 1000 wherever there are any. Against a total of 5000 they are a part
  // to continue, against 1000 the whole file, and against 999 they are one too many and go. A
  // record without bytes is kept and gives offset 0.
  const std::vector<Case> cases = {
      {"nothing on disk", false, "", std::nullopt, 0, false, false, ""},
      {"bytes of the version, strong tag", true, bytes, text(MakeRecord("\"v1\"", "d", 5000)), 1000, false, false, "\"v1\""},
      {"weak tag: the date guards", true, bytes, text(MakeRecord("W/\"v1\"", "d", 5000)), 1000, false, false, "d"},
      {"length unknown", true, bytes, text(MakeRecord("\"v1\"", "", 0)), 1000, false, false, "\"v1\""},
      {"the whole file", true, bytes, text(MakeRecord("\"v1\"", "", 1000)), 1000, false, true, "\"v1\""},
      {"a record and no bytes yet", false, "", text(MakeRecord("\"v1\"", "", 5000)), 0, false, false, "\"v1\""},
      {"no validator", true, bytes, text(MakeRecord("W/\"v1\"", "", 5000)), 0, true, false, ""},
      {"another version", true, bytes, text(otherHash), 0, true, false, ""},
      {"another file", true, bytes, text(otherSource), 0, true, false, ""},
      {"longer than its record", true, bytes, text(MakeRecord("\"v1\"", "", 999)), 0, true, false, ""},
      {"bytes without a record", true, bytes, std::nullopt, 0, true, false, ""},
      {"an unreadable record", true, bytes, std::string("garbage"), 0, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Starts each case from an empty folder, since files left by the case before would change what
    // Prepare finds.
    fs::remove_all(folder);
    fs::create_directories(folder);
    PartialDownload partial = Make();
    if (c.writeData) WriteAll(partial.DataPath(), c.data);
    if (c.recordText) WriteAll(partial.RecordPath(), *c.recordText);
    // Prepare comes first: it looks at the files on disk and deletes what cannot be used, and
    // Complete and Resume are then checked against its result.
    EXPECT_EQ(partial.Prepare(), c.kept);
    EXPECT_EQ(partial.Complete(), c.complete);
    EXPECT_EQ(partial.Resume().offset, c.kept);
    if (!c.dropped) {
      EXPECT_EQ(partial.Resume().ifRange, c.ifRange);
    }
    if (c.dropped) {
      EXPECT_FALSE(fs::exists(partial.DataPath()));
      EXPECT_FALSE(fs::exists(partial.RecordPath()));
    } else if (c.writeData) {
      EXPECT_EQ(ReadAll(partial.DataPath()), c.data) << "kept bytes are never changed";
    }
  }
}

TEST_F(PartialDownloadTest, EachAnswerIsRecordedBeforeItsBytesAndOnlyWithAValidator) {
  fs::create_directories(folder);
  PartialDownload partial = Make();
  // The hook takes the start of an answer, before any body bytes, and returns true to let the
  // download go on.
  auto hook = partial.StartHook();
  WriteAll(partial.DataPath(), "");  // the web client has emptied the file

  engine::WebResponseStart fresh;
  fresh.status = 200;
  fresh.total = 5000;
  fresh.etag = "\"v2\"";
  fresh.lastModified = "Wed, 30 Dec 2026 05:00:00 GMT";
  EXPECT_TRUE(hook(fresh));
  auto record = PartialDownload::Record::Parse(ReadAll(partial.RecordPath()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Validator(), "\"v2\"");
  EXPECT_EQ(record->total, 5000u);
  EXPECT_EQ(record->hash, kHash);
  // No temporary file may stay behind next to the finished record.
  EXPECT_FALSE(fs::exists(partial.RecordPath() + ".tmp"));

  // A continuing answer leaves the record as it is.
  engine::WebResponseStart continuing = fresh;
  continuing.status = 206;
  continuing.offset = 1000;
  // The tag differs from the recorded one on purpose: had the hook rewritten the record for a 206
  // answer, the check below would read "other" instead of "v2".
  continuing.etag = "\"other\"";
  EXPECT_TRUE(hook(continuing));
  EXPECT_EQ(PartialDownload::Record::Parse(ReadAll(partial.RecordPath()))->etag, "\"v2\"");

  // A whole answer without a usable validator is fetched, but nothing vouches for its bytes later.
  for (const auto& [etag, date] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"W/\"weak\"", ""}, {"\"a\r\nX: 1\"", ""}}) {
    // A good record is put back in each round, so its absence afterwards shows that the hook
    // removed it. The third tag has a line break inside, which would split its line in the record,
    // so it counts as no validator.
    WriteAll(partial.RecordPath(), record->ToText());
    engine::WebResponseStart bare = fresh;
    bare.etag = etag;
    bare.lastModified = date;
    EXPECT_TRUE(hook(bare));
    EXPECT_FALSE(fs::exists(partial.RecordPath())) << etag;
  }
  WriteAll(partial.DataPath(), std::string(10, 'x'));
  // The ten bytes now have no record, so Prepare keeps none of them and deletes the file, and the
  // next attempt starts from zero.
  EXPECT_EQ(partial.Prepare(), 0u);
  EXPECT_FALSE(fs::exists(partial.DataPath()));
}

TEST_F(PartialDownloadTest, ListGroupsEachDownloadsFiles) {
  fs::create_directories(folder);
  WriteAll(folder + "ui.part", std::string(100, 'x'));
  WriteAll(folder + "ui.rec", MakeRecord("\"v1\"", "", 500).ToText());
  WriteAll(folder + "bg.part", std::string(7, 'x'));
  // An unfinished record is grouped with its download, so a cleanup can find it, but it is not
  // read as a record: bg has two files and no record.
  WriteAll(folder + "bg.rec.tmp", "source bg\n");
  const auto entries = PartialDownload::List(folder);
  ASSERT_EQ(entries.size(), 2u);
  // Entries come sorted by key, so bg stands before ui although its files were written later.
  EXPECT_EQ(entries[0].key, "bg");
  EXPECT_FALSE(entries[0].record);
  EXPECT_EQ(entries[0].files.size(), 2u);
  EXPECT_EQ(entries[1].key, "ui");
  ASSERT_TRUE(entries[1].record);
  EXPECT_EQ(entries[1].record->total, 500u);
  // The size of an entry covers its record file as well as the 100 downloaded bytes.
  EXPECT_EQ(entries[1].bytes, 100u + MakeRecord("\"v1\"", "", 500).ToText().size());
}
