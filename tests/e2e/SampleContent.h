#pragma once
// What the build of the sample content says: the server bundle lists of both versions, the app
// package's manifest, the unpacked bundles and the Chinese string table.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ListedBundle {
  std::string name;
  unsigned priority = 0;
  unsigned sizeKiB = 0;
  std::string hash;
};

// How a fresh install of one version with the version 1 package obtains a bundle.
enum class FetchKind { Unpack, UnpackThenPatch, Download };

class SampleContent {
 public:
  // Reads CONTENT/vN/serverlist and the version 1 package.
  static const SampleContent& Get();

  std::string Folder(int version) const;                 // CONTENT/vN
  std::string BuiltBundle(int version, const std::string& name) const;  // CONTENT/vN/bundles/NAME
  const std::vector<ListedBundle>& List(int version) const { return lists_.at(version); }
  const ListedBundle* Find(int version, const std::string& name) const;
  std::optional<unsigned> PatchSizeFrom(int version, const std::string& oldHash) const;
  std::optional<std::string> PackageHash(const std::string& name) const;

  // The plan of a fresh install of `version` from the version 1 package, for bundles fetched at
  // start-up (priority below 100); with `withPackage` false every bundle is downloaded.
  FetchKind Plan(int version, const ListedBundle& bundle, bool withPackage = true) const;
  // KiB a fresh install expects to fetch for `bundle`.
  unsigned Estimate(int version, const ListedBundle& bundle, bool withPackage = true) const;

  // The text of a localisation key in a table ("zh_CN", the default, or "en") of the latest
  // sample version.
  std::string Text(const std::string& key, const std::string& language = "zh_CN") const;

 private:
  SampleContent();
  std::map<int, std::vector<ListedBundle>> lists_;
  std::map<int, std::map<std::string, unsigned>> patches_;
  std::map<std::string, std::string> package_;
  std::map<std::string, std::map<std::string, std::string>> texts_;  // by language, then key
};

// The size of `kib` KiB in megabytes as the size prompt writes it: one digit
// after the point, digits before it only when the whole part is not zero ("1.5M", ".0M").
std::string MegabytesText(unsigned kib);

// Whether two files can be read and hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b);
