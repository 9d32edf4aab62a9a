#pragma once
// What the hot update needs from the rest of the client, in one place: the storage folder and
// content-server addresses (the resource manager and the configuration store), the digest
// switch, localised texts, toasts and message boxes, the analytics call, and for the opening
// update the manifests, bundle registration and the bundle manager's start.
//
// The boot connects the real pieces with Set(); the default below serves a desktop without
// them: storage in engine::Paths::dataFolder(), servers from SetCdnUrls, texts shown by
// their keys, prompts and toasts logged, no in-package manifest, registration into a manifest
// of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/assets/AB.h"
#include "client/assets/ABFetcher.h"
#include "client/assets/FullManifest.h"
#include "client/update/ManifestSignature.h"
#include "engine/routine/Routine.h"

namespace engine {
class Behaviour;
}

class UpdateEnvironment {
 public:
  struct Button {
    std::string label;  // localisation key of the button text
    std::function<void()> action;
    bool closesBox = true;  // "leave_game" only asks first, and its box stays for a "no"
  };

  virtual ~UpdateEnvironment();

  static UpdateEnvironment& Current();
  // Replaces the environment (none puts the default back).
  static void Set(std::shared_ptr<UpdateEnvironment> environment);

  // --- folders and servers ---
  // The storage folder + name; the folder ends in "/" and exists.
  virtual std::string GetStoragePath(std::string_view name);
  // The current content-server base address + name.
  virtual std::string GetCdnUrl(std::string_view name);
  // Moves to the next content server for later addresses.
  virtual void ChangeCDNPath();
  // Whether finished bundles are checked against their digest (always, with a signing key: the
  // signed list's digests are what make its bundles trustworthy).
  virtual bool NeedCheckBundle();

  // --- texts, prompts, analytics ---
  virtual std::string GetString(std::string_view key);
  virtual bool IsRightToLeft();
  virtual int LanguageNumber();
  // The client's own text for `key` in the picked language, for a table that lacks it; empty
  // when the client has none.
  virtual std::string BuiltInText(std::string_view key);
  virtual void ShowToast(std::string_view text);
  // A box with `text` and its buttons; a button runs its action and, unless it says otherwise,
  // closes the box.
  virtual void ShowMessageBox(std::string text, std::vector<Button> buttons);
  virtual void ShowQuitConfirmation();
  virtual void Quit();
  virtual void PostAppsFlyerData(std::string_view event, std::string_view value);

  // --- the opening update ---
  virtual HelpLuaCommon::AssetsRes::FullManifest& GetCurrentManifest();
  virtual std::string GetManifestPath();
  virtual std::optional<std::string> GetInpackHash(std::string_view bundle);
  // Registers a bundle for use in this run (the resource manager's AddAB).
  virtual void AddAB(std::shared_ptr<HelpLuaCommon::AssetsRes::AB> ab);
  // Takes the packed server bundle list of the sign-on answer (leaving none behind).
  virtual std::optional<std::vector<uint8_t>> TakeManifestFromSSO();
  // KiB of required downloads above which the player is asked first (Wi-Fi, carrier data).
  virtual uint32_t DownloadShowTipSizeWifi();
  virtual uint32_t DownloadShowTipSize4G();
  // The bundle manager's Initiate(host, fetcher) routine; the default ends at once.
  virtual engine::Routine InitiateBundleManager(engine::Behaviour& host, HelpLuaCommon::AssetsRes::ABFetcher& fetcher);

  // --- work off the main thread ---
  // Hands blocking file work (an unpack, a digest, a patch) to a pool thread; false when none
  // takes it. The default queues it on the process-wide pool.
  virtual bool RunOffThread(std::function<void()> work);

  // --- where the update keeps its files ---
  // The folder for everything the update writes before it is finished: downloads, decodes,
  // patch outputs, in-package copies, the server list and the new manifest. It lies below the
  // reserved name "tmp", so no bundle name reaches it, and each run of the update has its own,
  // so work left running by an earlier run never meets a later one's files. Ends in "/", exists.
  std::string StagingFolder();
  // The folder holding every run's staging folder (removed whole at start-up).
  std::string StagingRoot();
  // Starts a new run's staging folder and removes the previous run's.
  void NextStagingRun();
  // Drops the bundle's record from the current manifest and writes the manifest to disk, before
  // the stored file is replaced: a crash then leaves "not stored", never "stored at the old
  // version". False when the manifest could not be written (the file must not be replaced).
  bool ForgetStored(const std::string& bundle);

  // Bounds on what the update reads and unpacks from outside.
  struct Limits {
    uint32_t unpackRatio = 64;              // a bundle unpacks to at most this many times its listed size
    uint64_t minUnpackBytes = 1ull << 20;   // ... but always to 1 MiB
    uint64_t manifestBytes = 16ull << 20;   // the server list and the new full manifest
    std::optional<uint64_t> assumeFreeBytes;  // the most free space an update counts on (none: what the disk says)
    uint64_t keepFreeBytes = 0;               // free space an update leaves untouched
  };
  static void SetLimits(const Limits& limits);
  static Limits GetLimits();
  // The most a bundle listed at `listedKiB` may unpack to.
  static uint64_t UnpackLimit(uint32_t listedKiB);

  // The text for `key`, or the client's built-in one when the string table has none (a table
  // from an older content version lacks the newer keys).
  std::string Text(std::string_view key);
  // The public key the server bundle list and "manifest2" must be signed with (the setting
  // "update.public_key"); none: both are taken as they come.
  static void SetSigningKey(std::optional<ManifestSignature::PublicKey> key);
  static std::optional<ManifestSignature::PublicKey> SigningKey();

  // --- settings of the default ---
  void SetCdnUrls(std::vector<std::string> urls);
  void SetNeedCheckBundle(bool need) { needCheckBundle_ = need; }
  void SetManifestFromSSO(std::optional<std::vector<uint8_t>> bytes) { manifestFromSSO_ = std::move(bytes); }
  size_t cdnIndex() const { return cdnIndex_; }

 private:
  std::vector<std::string> cdnUrls_;
  size_t cdnIndex_ = 0;
  int stagingRun_ = 0;
  bool needCheckBundle_ = true;
  std::optional<std::vector<uint8_t>> manifestFromSSO_;
  std::unique_ptr<HelpLuaCommon::AssetsRes::FullManifest> manifest_;
};
