/*
 * Keeps the bytes of an interrupted download next to a small text record that says which source,
 * hash and server answer they belong to. Prepare runs before a request and either accepts the
 * pair, leaving the kept size and validator ready, or deletes it. StartHook runs when the answer
 * begins and, if it starts from byte 0, replaces the record through BeginAfresh. The aim
 * throughout is that a record never describes bytes of another answer; in doubt the record goes
 * and the download starts over. List shows what a folder holds, grouped by key.
 */
#include "client/update/PartialDownload.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "client/update/DurableFile.h"
#include "client/util/Logger.h"

namespace {

namespace fs = std::filesystem;

// Atomic, so the switch may be turned on one thread while another reads it.
std::atomic<bool> resumeEnabled{true};

// Values come from a server and go back in a request header: printable text of a sane length.
bool IsHeaderText(std::string_view text) {
  if (text.size() > 512) return false;
  // Refusing control characters also keeps line feeds out, and one inside a server's value would
  // split its line in the record.
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

std::optional<std::string> ReadSmall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Reads at most 4096 bytes. A longer file comes back cut, and Parse refuses a last line that
  // lacks its line feed.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

void Remove(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

// --- the record ---------------------------------------------------------------------------------

std::string PartialDownload::Record::Validator() const {
  // A weak tag may not guard a range (two weakly equal files need not share their bytes).
  if (!etag.empty() && etag.front() == '"') return etag;
  // A tag such as W/"abc" does not begin with a quote, so the date is used instead; if that is
  // empty too, the download cannot be resumed.
  return lastModified;
}

std::string PartialDownload::Record::ToText() const {
  std::string text = "source " + source + "\nhash " + hash + "\n";
  if (!etag.empty()) text += "etag " + etag + "\n";
  if (!lastModified.empty()) text += "last-modified " + lastModified + "\n";
  // The total is written last and Parse insists on it, so a record that lost its end is not taken
  // for a whole one.
  text += "total " + std::to_string(total) + "\n";
  return text;
}

std::optional<PartialDownload::Record> PartialDownload::Record::Parse(std::string_view text) {
  Record record;
  bool hasTotal = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short while written
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Only the first space divides, so values may contain spaces, as dates do.
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    if (!IsHeaderText(value)) return std::nullopt;
    if (key == "source") record.source = value;
    else if (key == "hash") record.hash = value;
    else if (key == "etag") record.etag = value;
    else if (key == "last-modified") record.lastModified = value;
    else if (key == "total") {
      const auto r = std::from_chars(value.data(), value.data() + value.size(), record.total);
      // The whole value must be a number that fits: "12x" stops before the end, and too many
      // digits set an error code.
      if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return std::nullopt;
      hasTotal = true;
    }
    // Other keys belong to later versions of the record and are passed over.
  }
  if (record.source.empty() || record.hash.empty() || !hasTotal) return std::nullopt;
  return record;
}

// --- one download ---------------------------------------------------------------------------

void PartialDownload::SetEnabled(bool enabled) { resumeEnabled.store(enabled); }
bool PartialDownload::Enabled() { return resumeEnabled.load(); }

PartialDownload::PartialDownload(std::string folder, std::string key, std::string source, std::string hash)
    : folder_(std::move(folder)), key_(std::move(key)) {
  // Filled in first and then held as read-only shared data, so a hook that outlives this object
  // still has valid paths.
  auto paths = std::make_shared<Paths>();
  paths->data = DataPath();
  paths->record = RecordPath();
  paths->source = std::move(source);
  paths->hash = std::move(hash);
  paths_ = std::move(paths);
}

// Returns how many bytes may be kept, 0 when starting afresh. The fields are cleared first, so
// that nothing from an earlier call survives an early return.
uint64_t PartialDownload::Prepare() {
  kept_ = 0;
  recordTotal_ = 0;
  validator_.clear();
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const auto text = ReadSmall(RecordPath());
  const auto record = text ? Record::Parse(*text) : std::nullopt;
  const bool hasData = fs::is_regular_file(DataPath(), ec);
  const uint64_t size = hasData ? fs::file_size(DataPath(), ec) : 0;
  // With neither file there is nothing to drop or log.
  if (!text && !hasData) return 0;

  // The first reason that applies wins, and the order matters: the later tests read through
  // `record`, which the first two have shown to exist. For a recorded total of 1000, a data file
  // of 1200 bytes is dropped and one of 1000 is kept; a total of 0 skips this test.
  std::string why;
  if (!text) why = "it has no record";
  else if (!record) why = "its record cannot be read";
  else if (record->source != paths_->source || record->hash != paths_->hash)
    why = "it is of another version (" + record->hash + ")";
  else if (record->Validator().empty()) why = "the server sent no validator with it";
  else if (record->total > 0 && size > record->total)
    why = "it is longer than its record's " + std::to_string(record->total) + " bytes";
  if (!why.empty()) {
    Logger::Log("Dropped the partial download of " + key_ + " (" + std::to_string(size) + " bytes): " + why);
    Discard();
    return 0;
  }
  kept_ = size;
  recordTotal_ = record->total;
  validator_ = record->Validator();
  return kept_;
}

void PartialDownload::Discard() {
  Remove(DataPath());
  Remove(RecordPath());
  // A side file can be left when a write was interrupted before its rename.
  Remove(RecordPath() + ".tmp");
  kept_ = 0;
  recordTotal_ = 0;
  validator_.clear();
}

engine::WebClient::ResponseStartHook PartialDownload::StartHook() const {
  // The hook holds what it needs itself: it may run on the web thread while the task moves on.
  std::shared_ptr<const Paths> paths = paths_;
  return [paths](const engine::WebResponseStart& start) {
    // An answer from a later offset continues the kept bytes, so their record still holds. One
    // from 0 replaces them, and if no new record can be made, the old one must go as well, since
    // it describes other bytes.
    if (start.offset == 0 && !BeginAfresh(*paths, start))
      Remove(paths->record);  // not kept; the download itself goes on
    return true;
  };
}

bool PartialDownload::BeginAfresh(const Paths& paths, const engine::WebResponseStart& start) {
  // The web client has emptied the data file; that reaches the disk before a record of another
  // answer may name it, so even a power cut cannot pair the new record with the old bytes.
  if (!DurableFile::Sync(paths.data)) return false;
  Record record;
  record.source = paths.source;
  record.hash = paths.hash;
  // An unprintable or overlong value is stored as empty, because Parse would otherwise refuse the
  // entire record later.
  record.etag = IsHeaderText(start.etag) ? start.etag : "";
  record.lastModified = IsHeaderText(start.lastModified) ? start.lastModified : "";
  record.total = start.total;
  // Without a validator a later request could not tell whether the file had changed, so no record
  // is written.
  if (record.Validator().empty()) return false;
  const std::string side = paths.record + ".tmp";
  const std::string text = record.ToText();
  std::FILE* file = std::fopen(side.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close stands first in the test, so the file is closed even when the write came up short.
  if (std::fclose(file) != 0 || !written) {
    Remove(side);
    return false;
  }
  // Publish returns an error text or none, so the negation gives true on success.
  return !DurableFile::Publish(side, paths.record);
}

std::vector<PartialDownload::Entry> PartialDownload::List(const std::string& folder) {
  // The map brings the files of one download together and yields the entries sorted by key.
  std::map<std::string, Entry> byKey;
  std::error_code ec;
  // An error while opening or stepping through the folder ends the loop without throwing, and the
  // entries found so far are returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    const std::string name = it->path().filename().string();
    std::string key = name;
    // The longest ending is tried first: "core.rec.tmp" belongs to the key "core". A file with
    // none of these endings is listed under its full name.
    for (std::string_view suffix : {std::string_view(".rec.tmp"), kRecordSuffix, kDataSuffix})
      if (name.ends_with(suffix)) {
        key = name.substr(0, name.size() - suffix.size());
        break;
      }
    Entry& entry = byKey[key];
    entry.key = key;
    entry.files.push_back(it->path().string());
    entry.bytes += it->file_size(statError);
    // Only the finished record is parsed; a side file counts towards files and bytes but never
    // supplies the record.
    if (name == key + std::string(kRecordSuffix))
      if (auto text = ReadSmall(it->path().string())) entry.record = Record::Parse(*text);
  }
  std::vector<Entry> entries;
  for (auto& [key, entry] : byKey) entries.push_back(std::move(entry));
  return entries;
}
