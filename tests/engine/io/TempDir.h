#pragma once
// A fresh folder for one test, removed at the end unless the test failed (see TestFolder).
#include <string>

#include "tests/support/TestFolder.h"

namespace engine::testing {

class TempDir {
 public:
  std::string path() const { return folder_.string(); }
  std::string operator/(const std::string& name) const { return (folder_ / name).string(); }

 private:
  TestFolder folder_{"engine-io"};
};

}  // namespace engine::testing
