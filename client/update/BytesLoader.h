#pragma once
// Copies one file out of the app package into the storage folder, through the app's package
// reader ("com.rorovoduzer.Reader"), because files inside the package are no ordinary files.
// The copy is the update's staging folder + name + "@@"; Dispose deletes it.
#include <optional>
#include <string>

namespace HelpLuaCommon {

class BytesLoader {
 public:
  static constexpr const char* kReaderClass = "com.rorovoduzer.Reader";
  static constexpr const char* kCopySuffix = "@@";

  // Copies the package file named like the last part of `path`; none: nothing happens.
  explicit BytesLoader(const std::optional<std::string>& path);
  ~BytesLoader();
  BytesLoader(const BytesLoader&) = delete;
  BytesLoader& operator=(const BytesLoader&) = delete;

  // Path of the copy, or none when there is none.
  const std::optional<std::string>& outFile() const { return outFile_; }
  // Deletes the copy once and forgets it.
  void Dispose();

  // Forgets that the reader was opened (tests that swap the reader class).
  static void ResetReader();

 private:
  std::optional<std::string> outFile_;
  bool disposed_ = false;
};

}  // namespace HelpLuaCommon
