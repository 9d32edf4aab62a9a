#pragma once
// "com.rorovoduzer.Reader" on a desktop: Open takes the activity; ReadToFile(name, outputPath)
// copies the file `name` of the package folder (engine::Paths::packagePath()) to outputPath and
// answers true when the whole file was written. Names that are empty, absolute, or hold "..",
// a backslash or a NUL are refused (false, logged); a failed copy leaves no partial output.
#include <string>
#include <string_view>

#include "engine/android/BridgeClass.h"

namespace engine {

class DesktopReader : public BridgeClass {
 public:
  static constexpr const char* kClassName = "com.rorovoduzer.Reader";

  DesktopReader();

  static bool IsSafePackageName(std::string_view name);
  static bool CopyFromPackage(std::string_view name, const std::string& outputPath);
};

}  // namespace engine
