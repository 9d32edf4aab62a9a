#pragma once
// Image resources cut into equal groups of consecutive names (frame sets of a sequence).
#include <memory>
#include <string>
#include <vector>

#include "client/assets/ImageRes.h"

class ImageResGroup {
 public:
  // g groups of n / g images each from the n names, in order; the remainder is not used. A name
  // without image gives a none entry and the warning "ImageRes doesn't exist: " + name. More
  // groups than names (each would be empty) are cut to one group per name, or one group.
  ImageResGroup(const std::vector<std::string>& names, int groups);

  int Groups() const { return static_cast<int>(res_.size()); }
  int Frames() const { return res_.empty() ? 0 : static_cast<int>(res_.front().size()); }
  const std::vector<std::vector<std::shared_ptr<HelpLuaCommon::AssetsRes::ImageRes>>>& Res() const { return res_; }

 private:
  std::vector<std::vector<std::shared_ptr<HelpLuaCommon::AssetsRes::ImageRes>>> res_;
};
