/*
 * Joins the client's subsystems, which reach each other through registries, hooks and callbacks
 * set here. RegisterSettings declares names and defaults, and ApplySettings reads the same names,
 * brings the numbers into range and hands them to the subsystems. RegisterComponentTypes makes
 * component types and their scene fields known by name, and ConnectSubsystems installs the
 * callbacks through which lower layers reach bundles, resources and server addresses. Those
 * callbacks look up their managers when they run, so a manager may appear or change later.
 */
#include "client/boot/ClientWiring.h"

#include <algorithm>
#include <memory>

#include "client/assets/BundleManager.h"
#include "client/assets/ResManager.h"
#include "client/assets/ResManagerHooks.h"
#include "client/boot/BaseDefine.h"
#include "client/boot/ClientUpdateEnvironment.h"
#include "client/boot/GameStart.h"
#include "client/boot/Initial.h"
#include "client/boot/OpenCG.h"
#include "client/boot/LoginProcess.h"
#include "client/boot/Settings.h"
#include "client/net/NetworkProcessor.h"
#include "client/net/RealTimeClient.h"
#include "client/script/Lua.h"
#include "client/script/LuaManager.h"
#include "client/script/ScriptBindings.h"
#include "client/services/AdvertManager.h"
#include "client/services/OfflineNotifier.h"
#include "client/sound/SoundManager.h"
#include "client/text/LabelTextProcessor.h"
#include "client/text/LocalizationManager.h"
#include "client/text/UILabelHook.h"
#include "client/ui/UICommon.h"
#include "client/update/BytesLoader.h"
#include "client/update/DownLoadTask.h"
#include "client/update/DownloadBehaviour.h"
#include "client/update/DownloadOpenningBundles.h"
#include "client/update/ManifestSignature.h"
#include "client/update/Md5.h"
#include "client/update/MyDownloadingUI.h"
#include "client/update/PartialDownload.h"
#include "client/update/UpdateEnvironment.h"
#include "client/update/lzma.h"
#include "engine/android/AndroidBridge.h"
#include "engine/assets/ComponentFields.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/assets/TextResource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaClass.h"
#include "engine/ui/WidgetTypes.h"
#include "engine/ui/TextLabel.h"

using HelpLuaCommon::AssetsRes::BundleManager;


namespace {

// A missing prefab gives a null object, so the template sources below can pass on a failed lookup
// without a test of their own.
engine::GameObject* copyOf(const std::shared_ptr<engine::Prefab>& prefab) {
  return prefab ? engine::Instantiate(*prefab) : nullptr;
}

// A named type and not a lambda, because the field writer below has to find it again with
// target<BarCallback>(), which needs a type it can name.
struct BarCallback {
  engine::Ref<LoginProcess> bar;
  void operator()(float value) const {
    // The bar is looked up at each call, so progress that arrives after it is gone is ignored.
    if (LoginProcess* b = bar.Get()) b->SetProcess(value);
  }
};

// The loading screen's scene fields; its bar is the login screen's progress bar.
void RegisterLoadingScreenFields() {
  auto& fields = engine::ComponentFields::Instance();
  // Registers one label field. The member pointer is captured by value because the stored
  // functions outlive this call. The static casts rely on the field being registered under the
  // name of the very type they cast to.
  auto label = [&](const char* name, engine::Ref<engine::TextLabel> MyDownloadingUI::*member) {
    fields.Add("MyDownloadingUI",
               {name,
                [member](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                  // A reference to a component of another type reads as null and leaves the label
                  // unset.
                  static_cast<MyDownloadingUI&>(c).*member = dynamic_cast<engine::TextLabel*>(r.ResolveComponent(j));
                },
                [member](const engine::Component& c, const engine::FieldWriter& w) {
                  return w.RefTo((static_cast<const MyDownloadingUI&>(c).*member).Get());
                }});
  };
  label("infoLabel", &MyDownloadingUI::infoLabel);
  label("firstDownLoadLabel", &MyDownloadingUI::firstDownLoadLabel);
  label("bytesLabel", &MyDownloadingUI::bytesLabel);
  fields.Add("MyDownloadingUI",
             {"bansuSprite",
              [](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                static_cast<MyDownloadingUI&>(c).bansuSprite = r.ResolveObject(j);
              },
              [](const engine::Component& c, const engine::FieldWriter& w) {
                return w.RefTo(static_cast<const MyDownloadingUI&>(c).bansuSprite.Get());
              }});
  // The document names the bar component; the screen drives it through a callback that keeps
  // the bar, so the field can be written back too.
  fields.Add("MyDownloadingUI",
             {"loginProcess",
              [](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                // The callback is set even if the reference does not resolve to a LoginProcess; it
                // then does nothing when called.
                static_cast<MyDownloadingUI&>(c).loginProcess =
                    BarCallback{engine::Ref<LoginProcess>(dynamic_cast<LoginProcess*>(r.ResolveComponent(j)))};
              },
              [](const engine::Component& c, const engine::FieldWriter& w) {
                // target gives null when loginProcess is empty or holds another kind of callable,
                // and the field is then written as a null reference.
                auto* callback = static_cast<const MyDownloadingUI&>(c).loginProcess.target<BarCallback>();
                return w.RefTo(callback ? callback->bar.Get() : nullptr);
              }});
}

// StaticGetter takes a function as its template argument, so the two names are wrapped in
// functions.
std::string MainGOName() { return GameStart::MainGOName; }
std::string GATrackerName() { return GameStart::GATrackerName; }

// The boot's script-visible members; the script host cannot name the boot itself.
void RegisterBootBindings(engine::LuaRegistrar& reg) {
  // The quoted names are what scripts use, so renaming one breaks the scripts that call it.
  reg.Class<GameStart>("GameStart")
      .Base<engine::Behaviour>()
      .Method<&GameStart::RestartGame>("RestartGame")
      .Method<&GameStart::ChangeAccount>("ChangeAccount")
      .Method<&GameStart::CaptureError>("CaptureError")
      .StaticGetter<&MainGOName>("MainGOName")
      .StaticGetter<&GATrackerName>("GATrackerName");
}

}  // namespace

// The names here must match those read in ApplySettings letter for letter. Their endings give the
// unit: ApplySettings shifts a _mib value by 20 bits and a _kib value by 10.
void ClientWiring::RegisterSettings() {
  Settings::Register("limits.lzma_memory_mib", 256, "memory the decoder of a packed file may use, in MiB");
  Settings::Register("limits.unpacked_file_mib", 2048, "largest file a packed file may unpack to, in MiB");
  Settings::Register("download.decodes_at_once", 1, "packed files the update unpacks at once (1 to 16)");
  Settings::Register("audio.device", "", "the sound device to open (empty: the system's default; \"none\": play silently)");
  Settings::Register("audio.stream_seconds", 10.0, "clips longer than this many seconds stream while they play (0: none do)");
  Settings::Register("limits.unpack_ratio", 64,
                     "a downloaded bundle may unpack to at most this many times its listed size (at least 1 MiB)");
  Settings::Register("limits.manifest_mib", 16,
                     "largest server bundle list, new full manifest or stored manifest read or unpacked, in MiB");
  Settings::Register("download.assume_free_kib", -1,
                     "the most free space, in KiB, an update counts on in the storage folder (-1: what the disk says)");
  Settings::Register("download.keep_free_kib", 0, "free space, in KiB, an update leaves untouched in the storage folder");
  Settings::Register("update.resume", true,
                     "a cut-off or interrupted bundle download goes on from where it stopped, at the next attempt "
                     "and the next start (false: every download starts from the first byte)");
  Settings::Register("update.public_key", "",
                     "Base64 Ed25519 public key (bundletool keygen's KEY.pub); when set, the server bundle list and "
                     "\"manifest2\" must carry a signature that verifies with it, else nothing is downloaded");
  Settings::Register("net.max_frame_kib", 4096, "largest frame, and largest inflated message, from the game server, in KiB");
  Settings::Register("net.max_inflate_ratio", 256, "largest inflated size of a game-server message over its compressed size");
  Settings::Register("net.receive_queue", 1024, "game-server messages waiting for the script before reading waits");
  Settings::Register("language", LocalizationManager::kDefaultLanguage,
                     "the string table the framework's texts come from: string_CODE.txt (zh_CN, en, jp, ...)");
  Settings::Register("net.state_list", 256, "connection states waiting for the script before the oldest is dropped");
}

// Returns none on success, or a message for the user when the public key cannot be read. Numbers
// out of range are not errors; they are moved to the nearest allowed value.
std::optional<std::string> ClientWiring::ApplySettings(const Settings& settings) {
  lzma::Limits limits;
  // The lower bound of 1 is applied before the cast, as a negative number would become a huge
  // unsigned one. The default 256 gives 268435456 bytes.
  limits.memoryLimit = static_cast<uint64_t>(std::max<int64_t>(1, settings.GetInt("limits.lzma_memory_mib"))) << 20;
  limits.maxOutputSize = static_cast<uint64_t>(std::max<int64_t>(1, settings.GetInt("limits.unpacked_file_mib"))) << 20;
  lzma::SetLimits(limits);
  // The upper bound comes from the decoder's own constant, so a larger setting cannot ask for more
  // decodes than it allows.
  lzma::LockObj.SetLimit(static_cast<int>(
      std::clamp<int64_t>(settings.GetInt("download.decodes_at_once"), 1, lzma::kMaxDecodesAtOnce)));
  engine::AudioClip::SetStreamingThreshold(settings.GetDouble("audio.stream_seconds"));
  UpdateEnvironment::Limits update;
  // The upper bound of 1048576 also makes sure that the value fits into 32 bits.
  update.unpackRatio = static_cast<uint32_t>(std::clamp<int64_t>(settings.GetInt("limits.unpack_ratio"), 1, 1 << 20));
  update.manifestBytes = static_cast<uint64_t>(std::max<int64_t>(1, settings.GetInt("limits.manifest_mib"))) << 20;
  // A negative setting leaves assumeFreeBytes as it was constructed, which stands for asking the
  // disk. 0 is a real value and means that no free space is assumed.
  if (const int64_t assume = settings.GetInt("download.assume_free_kib"); assume >= 0)
    update.assumeFreeBytes = static_cast<uint64_t>(assume) << 10;
  // 0 is allowed here, unlike the limits above, because keeping nothing free is a valid choice.
  update.keepFreeBytes = static_cast<uint64_t>(std::max<int64_t>(0, settings.GetInt("download.keep_free_kib"))) << 10;
  UpdateEnvironment::SetLimits(update);
  PartialDownload::SetEnabled(settings.GetBool("update.resume"));
  // One setting bounds the update's manifests, the full manifest and the bundle list alike, so the
  // three cannot drift apart. The default 16 gives 16777216 bytes.
  HelpLuaCommon::AssetsRes::FullManifest::maxManifestBytes = static_cast<size_t>(update.manifestBytes);
  HelpLuaCommon::AssetsRes::MyManifest::maxListBytes = static_cast<size_t>(update.manifestBytes);
  HelpLuaCommon::Network::RTCLimits net;
  net.maxFrameBytes = static_cast<size_t>(std::max<int64_t>(1, settings.GetInt("net.max_frame_kib"))) << 10;
  net.maxInflateRatio = static_cast<size_t>(std::max<int64_t>(1, settings.GetInt("net.max_inflate_ratio")));
  HelpLuaCommon::Network::RealTimeClient::SetLimits(net);
  NetworkProcessor::QueueLimits queues;
  // At least one place in each queue, since a queue of size 0 could not hold a single message.
  queues.receiveQueue = static_cast<size_t>(std::max<int64_t>(1, settings.GetInt("net.receive_queue")));
  queues.stateList = static_cast<size_t>(std::max<int64_t>(1, settings.GetInt("net.state_list")));
  NetworkProcessor::SetQueueLimits(queues);
  // A key that does not read must not quietly turn the check off.
  const std::string key = settings.GetString("update.public_key");
  if (key.empty()) {
    // An empty setting clears a key set by an earlier call, so applying settings again can also
    // switch the signature check off.
    UpdateEnvironment::SetSigningKey(std::nullopt);
  } else if (auto parsed = ManifestSignature::ParsePublicKey(key)) {
    UpdateEnvironment::SetSigningKey(parsed);
  } else {
    // By now the limits above are in force, but the signing key is still the one from before; the
    // caller has to treat the message as a failure.
    return "update.public_key is not the Base64 of a 32-byte Ed25519 public key (bundletool keygen writes one to KEY.pub)";
  }
  return std::nullopt;
}

// Scenes and prefabs refer to components by name, so this has to run before any of them is loaded.
void ClientWiring::RegisterComponentTypes() {
  engine::ComponentFields::RegisterBuiltins();
  engine::WidgetTypes::RegisterComponentTypes();
  UICommon::RegisterComponentTypes();
  ScriptBindings::RegisterComponentTypes();
  NetworkProcessor::RegisterComponentType();
  ResManager::RegisterType();
  HelpLuaCommon::Sound::SoundManager::RegisterType();
  GameStart::RegisterType();
  Initial::RegisterType();
  OpenCG::RegisterType();
  LoginProcess::RegisterType();
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<DownloadBehaviour>("DownloadBehaviour");
  registry.Register<DownloadOpenningBundles>("DownloadOpenningBundles");
  // This type gets its own factory, so that each screen created by name already has its age tip
  // callback; the screen itself need not know AdvertManager.
  registry.Register<MyDownloadingUI>("MyDownloadingUI", [] {
    auto screen = std::make_unique<MyDownloadingUI>();
    screen->showAgeTip = &AdvertManager::ShowAgeTip;
    return screen;
  });
  RegisterLoadingScreenFields();
}

// Installs the callbacks between the layers. Most are lambdas that ask for their manager when
// called and not here, so connecting does not need loaded bundles or a server list.
void ClientWiring::ConnectSubsystems() {
  UpdateEnvironment::Set(std::make_shared<ClientUpdateEnvironment>());
  BundleManager::SetInpackCopier(&DownLoadTask::RunInpack);

  // Taken by reference, so that the assignments below change the hooks in use and not a copy.
  auto& hooks = ResManagerHooks::Current();
  hooks.clearDownloads = [](engine::GameObject& main) {
    // Without a download component there is nothing to clear.
    if (auto* downloads = main.GetComponent<DownloadBehaviour>()) downloads->Clear();
  };
  hooks.startOpeningUpdate = [](engine::GameObject& main, engine::Component* loadingUI,
                                std::function<void(ResManagerHooks::TexInfoList)> onFinished) {
    // The flow is looked up first and added just when missing, so a repeated opening update reuses
    // the component on the main object.
    auto* flow = main.GetComponent<DownloadOpenningBundles>();
    if (!flow) flow = main.AddComponent<DownloadOpenningBundles>();
    flow->SetDownloadBehaviour(main.GetComponent<DownloadBehaviour>());
    // The screen is attached before Download starts, so it does not miss the first progress. A
    // loading UI of another type, or none, is skipped and the update runs without a display.
    if (auto* screen = dynamic_cast<MyDownloadingUI*>(loadingUI)) screen->Attach(flow);
    flow->Download(std::move(onFinished));
  };
  LuaManager::ConnectResManagerHooks();
  LuaManager::AddRegistration(&RegisterBootBindings);
  LuaManager::AddRegistration(&NetworkProcessor::Register);
  // Wrapped in a function so that the address is read when it is needed. A later
  // SetSERVER_GAME_URL still counts, and connecting does not run the start-up of BaseDefine.
  NetworkProcessor::SetDefaultServerURL([] { return BaseDefine::SERVER_GAME_URL(); });
  hooks.openThePush = &OfflineNotifier::OpenThePush;
  // This too must be read late: SERVER_CDN_URL throws until a content server list has been set.
  hooks.cdnBaseUrl = [] { return BaseDefine::SERVER_CDN_URL(); };
  // Lends a package file to the callback as a path and returns false, without calling it, when
  // there is no copy. The path is meant for the time of the call: Dispose follows directly, so the
  // callback must finish with it and not keep it.
  hooks.readPackageFile = [](const std::string& name, const std::function<void(const std::string&)>& use) {
    HelpLuaCommon::BytesLoader copy(name);
    if (!copy.outFile()) return false;
    use(*copy.outFile());
    copy.Dispose();
    return true;
  };
  hooks.fileDigest = [](const std::string& path) { return Md5::OfFile(path); };

  // Templates come from two places: this source looks in the bundles, the built-in one below in
  // the engine's resources, which do not need a loaded bundle. Both return a new instance, or null
  // if the name is not found.
  UICommon::SetTemplateSource([](std::string_view name) {
    return copyOf(BundleManager::Instance().GetAsset<engine::Prefab>(name, engine::AssetType::Object));
  });
  UICommon::SetBuiltInTemplateSource([](std::string_view name) {
    return copyOf(engine::Resources::Load<engine::Prefab>(name, engine::AssetType::Object));
  });
  UILabelHook::Install();
  HelpLuaCommon::Emoji::LabelTextProcessor::Install();
  UILabelHook::SetPreferredFontSource([]() -> std::shared_ptr<engine::TrueTypeFont> {
    ResManager* res = ResManager::Instance();
    // Null as long as there is no resource manager, so the hook can be asked before one exists.
    return res ? res->PreferredFont() : nullptr;
  });
  LocalizationManager::SetTableSource([](std::string_view name) -> std::optional<std::string> {
    auto table = BundleManager::Instance().GetAsset<engine::TextResource>(name, engine::AssetType::TextResource);
    // None tells the caller that the table was not found, which an empty text would not.
    if (!table) return std::nullopt;
    return table->text();
  });
  LuaManager::Instance().SetBundleSource(
      {[](const std::string& name) { return BundleManager::Instance().OpenBundle(name); },
       [](const std::string& name) { BundleManager::Instance().UnloadBundle(name); }});
}

// Separate from ConnectSubsystems because the bridge is attached to one given world, which has to
// exist first.
void ClientWiring::AttachTo(engine::World& world) { engine::AndroidBridge::AttachTo(world); }
