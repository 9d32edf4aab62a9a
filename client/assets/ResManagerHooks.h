#pragma once
// The resource manager's calls into subsystems that build on it: the start-up update and its
// background downloads, the script manager, the main-script attach, the local-notification
// bridge, the package reader and the content-server address. Those libraries link this one, so they (or the boot,
// which links everything) connect their functions here; an unconnected call logs and does
// nothing unless its comment says otherwise.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/assets/AB.h"
#include "client/assets/TexInfo.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

class ResManagerHooks {
 public:
  using TexInfoList = std::optional<std::vector<HelpLuaCommon::AssetsRes::TexInfo>>;

  // --- start-up update (DownloadOpenningBundles, DownloadBehaviour) ---
  // Clears the background download component on the main object.
  std::function<void(engine::GameObject& main)> clearDownloads;
  // Takes (or adds) the start-up update component on the main object, hands it the progress
  // screen (may be null) and starts `Download(onFinished)`.
  std::function<void(engine::GameObject& main, engine::Component* loadingUI, std::function<void(TexInfoList)> onFinished)>
      startOpeningUpdate;

  // --- script manager (LuaManager) and the attach of the main script (Lua.AttachLua) ---
  std::function<bool()> luaCanLoad;
  std::function<void()> luaInitiate;
  std::function<void(std::shared_ptr<HelpLuaCommon::AssetsRes::AB> ab)> luaLoadLuaBundle;
  std::function<void()> luaGC;
  std::function<void(const std::string& script, engine::GameObject& object)> attachLua;

  // --- local notifications (OfflineNotifier.OpenThePush); unconnected, the plugin is asked directly ---
  std::function<void(int id, const std::string& title, const std::string& text, int delaySeconds)> openThePush;

  // --- the package reader (BytesLoader): files inside the app package are no plain files ---
  // Copies the package file `name` to a temporary file, hands its path to `use` and deletes the
  // copy; false when nothing was copied.
  std::function<bool(const std::string& name, const std::function<void(const std::string& copy)>& use)> readPackageFile;

  // --- configuration (the content-server base address, SERVER_CDN_URL) ---
  std::function<std::string()> cdnBaseUrl;
  // The MD5 digest of a file as 32 upper-case hexadecimal digits (none: unreadable); the start-up
  // check of stored bundles compares script and default bundles with their records through it.
  std::function<std::optional<std::string>(const std::string& path)> fileDigest;

  static ResManagerHooks& Current();
  // Back to nothing connected (tests).
  static void Reset();
};
