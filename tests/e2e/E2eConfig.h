#pragma once
// Where the programs and the built sample content are; set by the build.
#include <string>

namespace e2e {

inline std::string ClientProgram() { return CLIENT_PROGRAM; }
inline std::string DevServerProgram() { return DEVSERVER_PROGRAM; }
// The sample content built by scripts/content.sh: CONTENT/v1 and CONTENT/v2.
inline std::string ContentRoot() { return E2E_CONTENT; }
inline std::string ContentSource() { return PROJECT_SOURCE_DIR "/content/sample"; }
inline std::string SourceFolder() { return PROJECT_SOURCE_DIR; }

}  // namespace e2e
