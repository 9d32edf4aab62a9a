/*
 * Has the package reader copy a file into the staging folder, where ordinary file code can read
 * it. The constructor does the whole job, opening the reader first if that has not been done; the
 * caller then checks outFile(), reads the copy and calls Dispose, since the destructor leaves the
 * copy on disk.
 */
#include "client/update/BytesLoader.h"

#include <atomic>
#include <filesystem>

#include "client/assets/AB.h"
#include "client/update/UpdateEnvironment.h"
#include "client/util/Logger.h"
#include "engine/android/AndroidBridge.h"

namespace HelpLuaCommon {

namespace {

std::atomic<bool> readerOpened{false};

void OpenReaderOnce() {
  // The exchange sets the flag and returns its old value in one step, so two threads cannot both
  // go on to open the reader.
  if (readerOpened.exchange(true)) return;
  try {
    const engine::BridgeValue activity = engine::AndroidBridge::CurrentActivity();
    if (!activity.isNull()) engine::AndroidBridge::Call(BytesLoader::kReaderClass, "Open", {activity});
  } catch (const std::exception& e) {
    Logger::LogException(std::string("BytesLoader: ") + e.what());
  }
}

}  // namespace

BytesLoader::BytesLoader(const std::optional<std::string>& path) {
  OpenReaderOnce();
  if (!path) return;
  const std::string name = std::filesystem::path(*path).filename().string();
  // The name becomes part of a path that is written to, so it is checked before being joined.
  if (!AssetsRes::AB::IsSafeName(name)) {
    Logger::LogWarning("Failed to call ReadToFile: " + *path);
    return;
  }
  // Beside the update's other unfinished files, where no bundle name reaches it.
  outFile_ = UpdateEnvironment::Current().StagingFolder() + name + kCopySuffix;
  try {
    if (!engine::AndroidBridge::ExecuteBool(kReaderClass, "ReadToFile", {name, *outFile_})) {
      Logger::LogWarning("Failed to call ReadToFile: " + *path);
      outFile_.reset();
    }
  } catch (const std::exception& e) {
    Logger::LogException(std::string("BytesLoader: ") + e.what());
  }
}

BytesLoader::~BytesLoader() = default;

void BytesLoader::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (outFile_) {
    std::error_code ignored;
    std::filesystem::remove(*outFile_, ignored);
  }
  outFile_.reset();
}

void BytesLoader::ResetReader() { readerOpened = false; }

}  // namespace HelpLuaCommon
