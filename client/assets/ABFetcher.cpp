#include "client/assets/ABFetcher.h"

#include "client/assets/BundleManager.h"

namespace HelpLuaCommon::AssetsRes {

ABFetcher::~ABFetcher() { BundleManager::Instance().ForgetFetcher(this); }

}  // namespace HelpLuaCommon::AssetsRes
