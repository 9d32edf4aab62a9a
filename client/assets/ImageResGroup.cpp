#include "client/assets/ImageResGroup.h"

#include <algorithm>

#include "client/assets/ResManager.h"
#include "client/util/Logger.h"

ImageResGroup::ImageResGroup(const std::vector<std::string>& names, int groups) {
  if (groups <= 0) return;
  // More groups than names would all be empty; the count comes from a script, and allocating
  // it as asked could take all memory.
  const size_t most = std::max<size_t>(names.size(), 1);
  if (static_cast<size_t>(groups) > most) {
    Logger::LogWarning("ImageResGroup: " + std::to_string(groups) + " groups of " + std::to_string(names.size()) +
                       " names; keeping " + std::to_string(most));
    groups = static_cast<int>(most);
  }
  size_t perGroup = names.size() / static_cast<size_t>(groups);
  ResManager* manager = ResManager::Instance();
  res_.resize(static_cast<size_t>(groups));
  size_t next = 0;
  for (auto& group : res_) {
    group.reserve(perGroup);
    for (size_t i = 0; i < perGroup; ++i, ++next) {
      const std::string& name = names[next];
      auto image = manager ? manager->GetImageRes(name) : nullptr;
      if (!image) Logger::LogWarning("ImageRes doesn't exist: " + name);
      group.push_back(std::move(image));
    }
  }
}
