/*
 * Reads the built sample content once and answers the tests' questions about what a client should
 * fetch, store and show. The constructor fills the maps from both server lists, the package
 * manifest and the string tables, and nothing changes them afterwards. Plan compares a bundle's
 * packaged hash with its listed one and looks for a patch between them; Estimate turns that choice
 * into KiB. Missing input files and unknown text keys throw, while an absent bundle, patch or
 * package entry comes back as an empty result.
 */
#include "SampleContent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "E2eConfig.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Empty fields are kept because callers pick fields by position: "a,,b" gives "a", "", "b", and an
// empty text gives one empty field.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (true) {
    const size_t end = text.find(separator, pos);
    out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return out;
    pos = end + 1;
  }
}

// "name,,priority,size,hash2,hash=...=P:hash|size|hash|size"
void ReadServerList(const std::string& text, std::vector<ListedBundle>& bundles, std::map<std::string, unsigned>& patches) {
  for (const auto& record : Split(text, '=')) {
    if (record.starts_with("P:")) {
      const auto fields = Split(record.substr(2), '|');
      // Hashes and sizes alternate, so "P:ab|12|cd|0" stores ab=12 and cd=0; a last hash without a
      // size is ignored.
      for (size_t i = 0; i + 1 < fields.size(); i += 2) patches[fields[i]] = std::stoul(fields[i + 1]);
      continue;
    }
    const auto fields = Split(record, ',');
    // Skips records too short to hold a hash, such as the empty one after a trailing '='.
    if (fields.size() < 6) continue;
    bundles.push_back({fields[0], static_cast<unsigned>(std::stoul(fields[2])),
                       static_cast<unsigned>(std::stoul(fields[3])), fields[5]});
  }
}

}  // namespace

const SampleContent& SampleContent::Get() {
  // Built at the first call and kept until the program ends, so references and pointers handed out
  // stay valid across tests.
  static const SampleContent content;
  return content;
}

SampleContent::SampleContent() {
  // Indexing with [] creates the entries for versions 1 and 2; the at() lookups elsewhere throw
  // for other versions.
  for (int version : {1, 2}) ReadServerList(ReadText(Folder(version) + "/serverlist"), lists_[version], patches_[version]);
  // Full manifest lines: name=prefix=priority=assets=dependencies=size=hash2=postfix=hash
  std::istringstream manifest(ReadText(Folder(1) + "/package/manifest_in"));
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.starts_with("I:")) continue;
    const auto fields = Split(line, '=');
    if (fields.size() >= 9) package_[fields[0]] = fields[8];
  }
  // The string table of the latest version that has one.
  std::vector<std::filesystem::path> versions;
  for (const auto& entry : std::filesystem::directory_iterator(e2e::ContentSource())) versions.push_back(entry.path());
  // Directory iteration has no set order; the reverse walk below relies on this sort to meet the
  // last folder name first.
  std::sort(versions.begin(), versions.end());
  for (const std::string language : {"zh_CN", "en"})
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
      const auto table = *it / ("hotres/text/string_" + language + ".txt");
      if (!std::filesystem::exists(table)) continue;
      // Each entry of the table is an array of key and text; at() throws when either is missing.
      for (const auto& pair : nlohmann::json::parse(ReadText(table.string())))
        texts_[language][pair.at(0).get<std::string>()] = pair.at(1).get<std::string>();
      // Only the first table found counts; older ones are not merged in. A language with no table
      // gets no entry, and Text then throws for it.
      break;
    }
}

std::string SampleContent::Folder(int version) const { return e2e::ContentRoot() + "/v" + std::to_string(version); }

std::string SampleContent::BuiltBundle(int version, const std::string& name) const {
  return Folder(version) + "/bundles/" + name;
}

const ListedBundle* SampleContent::Find(int version, const std::string& name) const {
  for (const auto& b : lists_.at(version))
    if (b.name == name) return &b;
  return nullptr;
}

std::optional<unsigned> SampleContent::PatchSizeFrom(int version, const std::string& oldHash) const {
  const auto& patches = patches_.at(version);
  auto it = patches.find(oldHash);
  // A listed size of 0 counts as no patch, which makes Plan choose a whole download.
  if (it == patches.end() || it->second == 0) return std::nullopt;
  return it->second;
}

std::optional<std::string> SampleContent::PackageHash(const std::string& name) const {
  auto it = package_.find(name);
  if (it == package_.end()) return std::nullopt;
  return it->second;
}

// Equal hashes are tested first, so a bundle the package already holds at the listed version is
// only unpacked. A differing packaged hash leads to a patch if one is listed, otherwise to a
// download, as for a bundle outside the package.
FetchKind SampleContent::Plan(int version, const ListedBundle& bundle, bool withPackage) const {
  const auto inpack = withPackage ? PackageHash(bundle.name) : std::nullopt;
  if (inpack && *inpack == bundle.hash) return FetchKind::Unpack;
  if (inpack && PatchSizeFrom(version, *inpack)) return FetchKind::UnpackThenPatch;
  return FetchKind::Download;
}

unsigned SampleContent::Estimate(int version, const ListedBundle& bundle, bool withPackage) const {
  switch (Plan(version, bundle, withPackage)) {
    case FetchKind::Unpack: return 0;
    // Both optionals hold values here, because Plan returns UnpackThenPatch only after finding
    // them.
    case FetchKind::UnpackThenPatch: return *PatchSizeFrom(version, *PackageHash(bundle.name));
    case FetchKind::Download: return bundle.sizeKiB;
  }
  return 0;
}

std::string SampleContent::Text(const std::string& key, const std::string& language) const {
  auto table = texts_.find(language);
  if (table == texts_.end()) throw std::runtime_error("no string table for " + language);
  auto it = table->second.find(key);
  if (it == table->second.end()) throw std::runtime_error("no text for " + key + " in " + language);
  return it->second;
}

std::string MegabytesText(unsigned kib) {
  // Rounding to tenths before splitting lets the carry reach the whole part: 1000 KiB is 9.77
  // tenths, rounded to 10, giving "1.0M". 1536 KiB gives "1.5M" and 51 KiB gives ".0M".
  const long long tenths = std::llround(kib / 1024.0 * 10);
  const long long whole = tenths / 10;
  return (whole ? std::to_string(whole) : std::string()) + "." + std::to_string(tenths % 10) + "M";
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  // An unreadable file never matches, not even another unreadable one, so a missing bundle fails
  // the comparison; two empty files do match.
  if (!fa || !fb) return false;
  std::ostringstream sa, sb;
  sa << fa.rdbuf();
  sb << fb.rdbuf();
  return sa.str() == sb.str();
}
