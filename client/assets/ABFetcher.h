#pragma once
// What the bundle manager needs of a catalogue: records by bundle name, assets by name, and a way
// to add records and give up on bundles that could not be opened.
#include <memory>
#include <string_view>

#include "client/assets/AB.h"

namespace HelpLuaCommon::AssetsRes {

class ABFetcher {
 public:
  // A catalogue that goes away stops being the bundle manager's.
  virtual ~ABFetcher();
  // The record of that bundle (name compared ignoring case), or none.
  virtual std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) = 0;
  // The asset of that file name (with extension, ignoring case), or none. The pointer stays
  // valid until the catalogue's records change; copy it to keep it across a wait.
  virtual const ABIndexer* GetABIndexer(std::string_view name) = 0;
  virtual void AddAB(std::shared_ptr<AB> ab) = 0;
  virtual void BundleFailed(std::string_view bundle) = 0;
};

}  // namespace HelpLuaCommon::AssetsRes
