#pragma once
// A download that outlives a cut, a quit or a kill. The bytes received so far lie in
// FOLDER + KEY + ".part", and FOLDER + KEY + ".rec" says what they are: the address's name below
// the content base, the listed digest of the version wanted, the validator the server sent with
// them (its entity tag when strong, else its Last-Modified date) and the whole file's length.
// FOLDER is storage + "tmp/resume/": below the reserved name "tmp", so no bundle name reaches it,
// and outside every run's staging folder, so the next run's start leaves it alone.
//
// Order of writes: an answer that starts the file afresh has emptied the data file before its
// record replaces the old one (written to a side file, flushed, renamed into place), and its bytes
// arrive only after that; an answer continuing the bytes keeps the record. Whatever instant a kill
// strikes, every byte on disk belongs to the answer its record names, and the data file is never
// longer than the length its record gives. The digest check of the finished bundle stays the last
// word on what was joined.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/WebClient.h"

class PartialDownload {
 public:
  struct Record {
    std::string source;        // the file's name below the content base
    std::string hash;          // the listed digest of the version wanted
    std::string etag;          // as the server sent it ("" when none)
    std::string lastModified;  // as the server sent it ("" when none)
    uint64_t total = 0;        // the whole file's length, 0 when the server did not say

    // What goes back as If-Range: the entity tag when it is a strong one, else the date, else "".
    std::string Validator() const;
    std::string ToText() const;
    // None when the text is no record: a line that is not "key value", a missing source or hash,
    // a value that is not printable text, a length that is not a number.
    static std::optional<Record> Parse(std::string_view text);
  };

  struct Entry {
    std::string key;
    std::optional<Record> record;  // none when missing or unreadable
    uint64_t bytes = 0;            // on disk: data, record and side files
    std::vector<std::string> files;
  };

  static constexpr std::string_view kFolder = "tmp/resume/";
  static constexpr std::string_view kDataSuffix = ".part";
  static constexpr std::string_view kRecordSuffix = ".rec";

  // The "update.resume" setting: off, every download starts from the first byte and nothing is kept.
  static void SetEnabled(bool enabled);
  static bool Enabled();

  // `folder` ends in "/"; `key` is a safe file name (the bundle's name).
  PartialDownload(std::string folder, std::string key, std::string source, std::string hash);

  // Looks at what earlier attempts left: the bytes are kept when their record is for the same
  // source and version, names a validator, and the data file is no longer than the record's
  // length; anything else is removed (with a log line saying why). Returns the bytes kept.
  uint64_t Prepare();
  uint64_t kept() const { return kept_; }
  // The data file already holds the whole file: nothing is left to fetch.
  bool Complete() const { return kept_ > 0 && recordTotal_ == kept_; }
  // Where the request starts: the bytes kept and their validator.
  engine::WebResume Resume() const { return {kept_, validator_}; }
  // For the web client: records each answer as it begins (on the web thread). The download goes
  // on in every case; an answer without a validator is fetched but not kept for a later attempt.
  engine::WebClient::ResponseStartHook StartHook() const;
  // Removes the data and the record.
  void Discard();

  std::string DataPath() const { return folder_ + key_ + std::string(kDataSuffix); }
  std::string RecordPath() const { return folder_ + key_ + std::string(kRecordSuffix); }

  // Every partial download in `folder`, grouped by key (for the cleanup after an update).
  static std::vector<Entry> List(const std::string& folder);

 private:
  struct Paths {
    std::string data, record;
    std::string source, hash;
  };
  // Writes the record of an answer that starts the file afresh; false when it could not be kept.
  static bool BeginAfresh(const Paths& paths, const engine::WebResponseStart& start);

  std::string folder_;
  std::string key_;
  std::shared_ptr<const Paths> paths_;
  uint64_t kept_ = 0;
  uint64_t recordTotal_ = 0;
  std::string validator_;
};
