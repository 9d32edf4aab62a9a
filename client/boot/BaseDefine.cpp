/*
 * Keeps the client's configuration and identity in two function-local statics: deployment() holds
 * the defaults, and stateSlot() holds the live values of the current run. S() builds the live
 * state at its first call from those defaults and the stored preferences, and most accessors go
 * through it. That first call also creates the icon folder, so the data folder has to be
 * configured before it. The identity methods use files in the data folder and preference keys as
 * the storage behind the live state.
 */
#include "client/boot/BaseDefine.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "client/util/Logger.h"
#include "engine/android/AndroidBridge.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/Preferences.h"

namespace {

constexpr const char* kDeviceUtils = "com.olvane.device.DeviceUtils";

// Deployment settings survive ResetForTests; they are configuration, not state.
struct Deployment {
  std::vector<std::string> ssoServers{"http://127.0.0.1:3389/sso", "http://127.0.0.1:3389/sso"};
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string defaultFeedUrl = "http://127.0.0.1/grandmoor/mobile/inputGrandmoor.do?pl=0&";
  std::string gameServerUrl = "127.0.0.1:9722";
  std::string channelName = "ferrow_google";
  int bundleSize = 5;
  int tipWifi = 15360;
  int tip4G = 10240;
};

// Built at the first call, so a setter can be used early without depending on the order in which
// globals are initialised.
Deployment& deployment() {
  static Deployment d;
  return d;
}

struct State {
  std::vector<std::string> ssoServers;
  int ssoUrlIndex = 0;
  // None means that no list was set yet; an empty list means that one was set but held no usable
  // entry. SERVER_CDN_URL throws in both cases, while CDNList shows both as empty.
  std::optional<std::vector<std::string>> cdnList;
  int cdnIndex = 0;
  std::string serverGameUrl;
  int bundleSize = 5;
  std::string platformFolder;
  std::optional<std::string> roleText;
  int tipWifi = 15360;
  int tip4G = 10240;
  std::optional<std::string> uploadHeaderImageUrl;
  std::optional<std::string> vessaExtData;
  std::optional<std::string> vessaUserId;
  std::optional<std::string> downloadHeaderImageUrl;
  std::optional<std::string> offlineNotifyUrl;
  // 0 stands for no account signed in during this run. SaveAuthKey sets it; the id in the account
  // file is not loaded back into it.
  int64_t userId = 0;
  int checkBundle = 0;
  int serverId = 0;
  std::optional<std::string> feedUrl;
  std::optional<std::vector<uint8_t>> manifestFromSSO;
  std::string deviceId;
};

// Whether the slot is filled tells the setters if the start-up has run. They look here and not
// through S(), which would trigger it.
std::optional<State>& stateSlot() {
  static std::optional<State> slot;
  return slot;
}

// Each name ends in '/', because SERVER_CDN_URL appends it as it is and file names follow
// directly.
std::string FolderFor(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::IPhonePlayer: return "ios/";
    case RuntimePlatform::Android: return "android/";
    default: return "webplayer/";
  }
}

std::string PathInData(const std::string& name) {
  return (std::filesystem::path(BaseDefine::DataFolder()) / name).string();
}

// Cuts at each separator and drops empty pieces: "a;;b;" gives "a" and "b", and an empty text
// gives an empty list. The loop ends because pos moves past the text once no separator is left.
std::vector<std::string> SplitNonEmpty(const std::string& text, char sep) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(sep, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) pieces.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return pieces;
}

// Builds a random identifier in the usual 8-4-4-4-12 form. The masks clear the version and variant
// bits before setting them, so the third group starts with 4 and the fourth with 8, 9, a or b.
std::string NewGuid() {
  std::random_device device;
  std::mt19937_64 rng((static_cast<uint64_t>(device()) << 32) ^ device());
  uint64_t hi = rng(), lo = rng();
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  // 32 hexadecimal digits, 4 dashes and the closing zero.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

// The single way to the live state. The slot is filled before anything is read, and later calls
// return at once. The reference stays good until ResetForTests empties the slot.
State& S() {
  auto& slot = stateSlot();
  if (slot) return *slot;
  slot.emplace();
  State& s = *slot;
  const Deployment& d = deployment();
  s.ssoServers = d.ssoServers;
  s.serverGameUrl = d.gameServerUrl;
  s.bundleSize = d.bundleSize;
  s.tipWifi = d.tipWifi;
  s.tip4G = d.tip4G;
  s.platformFolder = FolderFor(d.platform);
  std::error_code ec;
  std::filesystem::create_directories(PathInData(BaseDefine::IconFolder), ec);  // a failure is ignored
  // The stored index is taken unchecked, as the server list may have become shorter since it was
  // saved; SERVER_SSO_URL clamps it when it is used.
  s.ssoUrlIndex = engine::Preferences::GetInt(BaseDefine::PrefSSOIndex, 0);
  int role = engine::Preferences::GetInt(BaseDefine::PrefRole, 0);
  // 0 means that no role is stored yet. One is then drawn, 1 or 2 by the lowest random bit, and
  // roleText is filled. In later runs the stored role is found and roleText stays none, which is
  // how GetRoleIndex reports a fresh draw.
  if (role == 0) {
    std::random_device device;
    role = (device() & 1) ? 1 : 2;
    engine::Preferences::SetInt(BaseDefine::PrefRole, role);
    s.roleText = std::to_string(role);
  }
  return s;
}

}  // namespace

// --- Deployment settings ----------------------------------------------------------------------

void BaseDefine::SetSSOServers(std::vector<std::string> servers) {
  // An empty list is refused because SERVER_SSO_URL needs at least one entry: with none, its clamp
  // would give the index -1.
  if (servers.empty()) return;
  deployment().ssoServers = servers;
  // The index in use is left alone and may now lie beyond the new list, until SERVER_SSO_URL or
  // ChangeSSOPath brings it back.
  if (stateSlot()) stateSlot()->ssoServers = std::move(servers);
}
std::vector<std::string> BaseDefine::SSOServers() { return S().ssoServers; }

void BaseDefine::SetPlatform(RuntimePlatform platform) {
  deployment().platform = platform;
  // This replaces a folder that was set through SetPLATFROM_FOLDER.
  if (stateSlot()) stateSlot()->platformFolder = FolderFor(platform);
}
RuntimePlatform BaseDefine::Platform() { return deployment().platform; }

void BaseDefine::SetDefaultFeedUrl(std::string url) { deployment().defaultFeedUrl = std::move(url); }
std::string BaseDefine::DefaultFeedUrl() { return deployment().defaultFeedUrl; }
void BaseDefine::SetChannelName(std::string channel) { deployment().channelName = std::move(channel); }

// --- Sign-on servers --------------------------------------------------------------------------

int BaseDefine::SSOUrlIndex() { return S().ssoUrlIndex; }
void BaseDefine::SetSSOUrlIndex(int index) { S().ssoUrlIndex = index; }

// The clamped index is written back, so a following ChangeSSOPath or SaveCurrentSSOIndex works
// from the server really used. With two servers, a stored index of 5 becomes 1 and -3 becomes 0.
std::string BaseDefine::SERVER_SSO_URL() {
  State& s = S();
  const int count = static_cast<int>(s.ssoServers.size());
  if (s.ssoUrlIndex < 0) s.ssoUrlIndex = 0;
  if (s.ssoUrlIndex > count - 1) s.ssoUrlIndex = count - 1;
  return s.ssoServers[s.ssoUrlIndex];
}

int BaseDefine::SERVER_SSO_COUNT() { return static_cast<int>(S().ssoServers.size()); }

// With two servers the index goes 0, 1, 0. The change lasts for this run; SaveCurrentSSOIndex
// makes it the starting point of the next one.
void BaseDefine::ChangeSSOPath() {
  State& s = S();
  s.ssoUrlIndex += 1;
  if (s.ssoUrlIndex >= static_cast<int>(s.ssoServers.size())) s.ssoUrlIndex = 0;
}

void BaseDefine::SaveCurrentSSOIndex() {
  try {
    const int index = S().ssoUrlIndex;
    Logger::Log("save index " + std::to_string(index));
    engine::Preferences::SetInt(PrefSSOIndex, index);
    engine::Preferences::Save();
  } catch (...) {
  }
}

// --- Content servers --------------------------------------------------------------------------

void BaseDefine::SetCDNPath(const std::optional<std::string>& servers) {
  if (!servers) return;
  // A text without a usable entry, such as ";", still replaces the old list, by an empty one. The
  // index returns to 0 because the old one belonged to the old list.
  S().cdnList = SplitNonEmpty(*servers, ';');
  S().cdnIndex = 0;
}

std::string BaseDefine::SERVER_CDN_URL() {
  State& s = S();
  if (!s.cdnList) throw std::logic_error("SERVER_CDN_URL read before any content server list was set");
  // With an empty list the index 0 already fails this test, so the element access below is not
  // reached.
  if (s.cdnIndex < 0 || s.cdnIndex >= static_cast<int>(s.cdnList->size()))
    throw std::logic_error("the content server list is empty");
  // The parts are joined without a separator, so a list entry has to bring its own closing slash.
  return (*s.cdnList)[s.cdnIndex] + s.platformFolder;
}

// Wraps like ChangeSSOPath, but does nothing while there is no list. An empty list puts the index
// back to 0.
void BaseDefine::ChangeCDNPath() {
  State& s = S();
  if (!s.cdnList) return;
  s.cdnIndex += 1;
  if (s.cdnIndex >= static_cast<int>(s.cdnList->size())) s.cdnIndex = 0;
}

std::vector<std::string> BaseDefine::CDNList() { return S().cdnList.value_or(std::vector<std::string>{}); }
int BaseDefine::CDNIndex() { return S().cdnIndex; }

// --- Plain values -----------------------------------------------------------------------------

std::string BaseDefine::SERVER_GAME_URL() { return S().serverGameUrl; }
// The setters of values that have a deployment default change the default too, and touch the
// live state only once it exists, so settings applied early never run the start-up before the
// folders are configured.
void BaseDefine::SetSERVER_GAME_URL(std::string url) {
  deployment().gameServerUrl = url;
  if (stateSlot()) stateSlot()->serverGameUrl = std::move(url);
}
int BaseDefine::BundleSize() { return S().bundleSize; }
void BaseDefine::SetBundleSize(int size) {
  deployment().bundleSize = size;
  if (stateSlot()) stateSlot()->bundleSize = size;
}
std::string BaseDefine::PLATFROM_FOLDER() { return S().platformFolder; }
// Changes the live state alone, not the deployment: after a reset the folder follows the platform
// again.
void BaseDefine::SetPLATFROM_FOLDER(std::string folder) { S().platformFolder = std::move(folder); }
int BaseDefine::DOWNLOAD_SHOWTIP_SIZE_WIFI() { return S().tipWifi; }
void BaseDefine::SetDOWNLOAD_SHOWTIP_SIZE_WIFI(int kib) {
  deployment().tipWifi = kib;
  if (stateSlot()) stateSlot()->tipWifi = kib;
}
int BaseDefine::DOWNLOAD_SHOWTIP_SIZE_4G() { return S().tip4G; }
void BaseDefine::SetDOWNLOAD_SHOWTIP_SIZE_4G(int kib) {
  deployment().tip4G = kib;
  if (stateSlot()) stateSlot()->tip4G = kib;
}
std::optional<std::string> BaseDefine::UploadHeaderImageURL() { return S().uploadHeaderImageUrl; }
void BaseDefine::SetUploadHeaderImageURL(std::optional<std::string> url) { S().uploadHeaderImageUrl = std::move(url); }
std::optional<std::string> BaseDefine::VessaExtData() { return S().vessaExtData; }
void BaseDefine::SetVessaExtData(std::optional<std::string> data) { S().vessaExtData = std::move(data); }
std::optional<std::string> BaseDefine::VessaUserID() { return S().vessaUserId; }
void BaseDefine::SetVessaUserID(std::optional<std::string> id) { S().vessaUserId = std::move(id); }
std::optional<std::string> BaseDefine::DownloadHeaderImageURL() { return S().downloadHeaderImageUrl; }
void BaseDefine::SetDownloadHeaderImageURL(std::optional<std::string> url) {
  S().downloadHeaderImageUrl = std::move(url);
}
std::optional<std::string> BaseDefine::OfflineNotifyUrl() { return S().offlineNotifyUrl; }
void BaseDefine::SetOfflineNotifyUrl(std::optional<std::string> url) { S().offlineNotifyUrl = std::move(url); }
int64_t BaseDefine::UserId() { return S().userId; }
int BaseDefine::CheckBundle() { return S().checkBundle; }
void BaseDefine::SetCheckBundle(int value) { S().checkBundle = value; }
int BaseDefine::ServerId() { return S().serverId; }
void BaseDefine::SetServerId(int id) { S().serverId = id; }
std::optional<std::string> BaseDefine::FeedUrl() { return S().feedUrl; }
// Returns a reference into the live state. SetManifestFromSSO changes what it refers to and
// ResetForTests ends its life, so a caller that needs the bytes longer has to copy them.
const std::optional<std::vector<uint8_t>>& BaseDefine::ManifestFromSSO() { return S().manifestFromSSO; }
void BaseDefine::SetManifestFromSSO(std::optional<std::vector<uint8_t>> bytes) {
  S().manifestFromSSO = std::move(bytes);
}

// --- Operations -------------------------------------------------------------------------------

int BaseDefine::GetServerPlatformType() {
  switch (deployment().platform) {
    case RuntimePlatform::IPhonePlayer: return 0;
    case RuntimePlatform::Android: return 1;
    default: return 2;
  }
}

bool BaseDefine::NeedCheckBundle() { return S().checkBundle == 1; }

// Tries the sources in order and keeps the first id that is not empty in the live state, so files
// and preferences are read until one is found and not again after that.
std::string BaseDefine::GetDeviceId() {
  State& s = S();
  if (!s.deviceId.empty()) return s.deviceId;
  const std::string file = PathInData(DeviceIdFile);
  if (engine::Files::Exists(file)) {
    s.deviceId = LoadFromFile(file);
    Logger::Log("Read DID " + s.deviceId);
    // An empty or unreadable file does not end the search; the preference is tried next.
    if (!s.deviceId.empty()) return s.deviceId;
  }
  s.deviceId = engine::Preferences::GetString(PrefDeviceId, "");
  // An id found here is cached, but not copied back into the file.
  if (!s.deviceId.empty()) return s.deviceId;
  // An exception from this call leaves the method before anything is stored, so a later call
  // starts the search again. An empty answer, in contrast, leads to a new random id.
  std::string id = engine::AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetDeviceID");
  if (id.empty()) {
    id = NewGuid();
    Logger::Log("Create DID " + id);
  }
  if (!id.empty()) {
    s.deviceId = id;
    // Stored in both places, so the id is found again even if one of them is lost.
    SaveToFile(file, id);
    engine::Preferences::SetString(PrefDeviceId, id);
    engine::Preferences::Save();
  }
  return id;
}

std::string BaseDefine::GetAuthKey() {
  // Both places hold the same text; the file wins because it survives a reset of the preferences.
  const std::string file = PathInData(AccountFile);
  if (engine::Files::Exists(file)) {
    auto pieces = SplitNonEmpty(LoadFromFile(file), ';');
    // The text is "key;userId", so the first piece is the key. A file without any piece falls
    // through to the preference.
    if (!pieces.empty()) return pieces[0];
  }
  auto pieces = SplitNonEmpty(engine::Preferences::GetString(PrefAuthKey, ""), ';');
  return pieces.empty() ? std::string() : pieces[0];
}

// The id of this run comes first, then the second piece of the account file: "abc;42" gives "42".
// Without a file the answer is "0"; a file with fewer than two pieces gives the empty text. The
// preference is not consulted.
std::string BaseDefine::GetUserId() {
  const std::string id = std::to_string(S().userId);
  if (id != "0") return id;
  const std::string file = PathInData(AccountFile);
  if (!engine::Files::Exists(file)) return "0";
  auto pieces = SplitNonEmpty(LoadFromFile(file), ';');
  return pieces.size() >= 2 ? pieces[1] : std::string();
}

// Without a key nothing changes, not even the user id. The key must not contain ';', because
// GetAuthKey and GetUserId split the stored text there.
void BaseDefine::SaveAuthKey(const std::optional<std::string>& key, int64_t userId) {
  if (!key || key->empty()) return;
  S().userId = userId;
  const std::string text = *key + ";" + std::to_string(userId);
  SaveToFile(PathInData(AccountFile), text);
  // The same text goes to the preference, from which GetAuthKey can recover the key when the file
  // is gone.
  engine::Preferences::SetString(PrefAuthKey, text);
  engine::Preferences::Save();
}

std::string BaseDefine::GetFeedUrl() {
  // Reads the stored preference and not the live feedUrl, so an address saved in an earlier run is
  // found too. A key that exists wins over the deployment default whatever its value.
  if (engine::Preferences::HasKey(PrefFeedUrl)) return engine::Preferences::GetString(PrefFeedUrl, "");
  return deployment().defaultFeedUrl;
}

void BaseDefine::SaveFeedUrl(const std::optional<std::string>& url) {
  if (!url || url->empty()) return;
  S().feedUrl = *url;
  engine::Preferences::SetString(PrefFeedUrl, *url);
  engine::Preferences::Save();
}

// Gives the empty text unless an address is set and the live user id is at least 1. For user 42
// the address ends in "/getNoticeMsg?uid=42". An account known from the file alone does not count.
std::string BaseDefine::GetOfflineUrl() {
  const State& s = S();
  if (!s.offlineNotifyUrl || s.offlineNotifyUrl->empty() || s.userId < 1) return {};
  return *s.offlineNotifyUrl + "/getNoticeMsg?uid=" + std::to_string(s.userId);
}

std::string BaseDefine::GetCountry() {
  // Unlike GetDeviceId, a failing phone call is caught here, as a fallback country is good enough
  // to go on with.
  try {
    return engine::AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetCountry");
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("GetCountry: ") + e.what());
    return "US";
  }
}

std::string BaseDefine::GetChannelName() { return deployment().channelName; }

std::optional<std::string> BaseDefine::GetRoleIndex() { return S().roleText; }

// A failed write is logged and not reported back, so callers go on as if the text were stored.
void BaseDefine::SaveToFile(const std::string& path, const std::string& text) {
  if (!engine::Files::WriteAtomic(path, text)) Logger::LogException("SaveToFile failed: " + path);
}

// A missing file is logged as an exception as well, which is why the callers here test
// Files::Exists first. The empty result alone does not tell a failure from an empty file.
std::string BaseDefine::LoadFromFile(const std::string& path) {
  auto text = engine::Files::ReadAll(path);
  if (!text) {
    Logger::LogException("LoadFromFile failed: " + path);
    return {};
  }
  // A byte-order mark is not part of the text.
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return *text;
}

std::string BaseDefine::DataFolder() { return engine::Paths::dataFolder(); }

void BaseDefine::ResetForTests() { stateSlot().reset(); }
