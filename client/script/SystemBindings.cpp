/*
 * Describes the resource, time, file, web, sound and tracking classes to the Lua registrar. The
 * free functions come first and adapt what cannot be bound directly: they give each overload its
 * own function, turn Lua's floating-point numbers into integers and back, and reduce richer
 * results to plain ones. Register then attaches them and the directly bound members to the names
 * scripts use. Classes reached through an Instance getter are not constructed by scripts, while
 * those with a factory entry are.
 */
#include "client/script/SystemBindings.h"

#include "client/assets/ImageResGroup.h"
#include "client/assets/ResManager.h"
#include "client/net/MyHttpWebResponse.h"
#include "client/net/TranslateApi.h"
#include "client/services/AdvertManager.h"
#include "client/services/OfflineNotifier.h"
#include "client/services/Tracker.h"
#include "client/sound/SoundManager.h"
#include "client/util/DateTimeUtility.h"
#include "client/util/IOUtils.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/lua/LuaClass.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/web/HttpRequest.h"

using HelpLuaCommon::DateTimeUtility;
using HelpLuaCommon::Sound::SoundManager;

namespace {

// ---- ResManager ----
ResManager* ResInstance() { return ResManager::Instance(); }
// Each overload gets a function with its own signature, since a bare name such as GetAsset would
// not say which one to bind.
std::shared_ptr<engine::Object> ResGetAsset1(ResManager* r, std::string_view name) { return r->GetAsset(name); }
std::shared_ptr<engine::Object> ResGetAsset2(ResManager* r, std::string_view name, std::string_view type) {
  auto t = engine::AssetTypeFromName(type);
  // An unknown type name ends here, before the manager is asked for anything, and the message
  // carries the name that failed.
  if (!t) throw std::runtime_error("Can not find type " + std::string(type));
  return r->GetAsset(name, *t);
}
std::shared_ptr<engine::Shader> ResGetShader(std::string_view name) { return ResManager::GetShader(name); }
std::shared_ptr<engine::Shader> ResGetShader2(std::string_view name, std::string_view fallback) {
  return ResManager::GetShader(name, fallback);
}
void ResLoadScene1(ResManager* r, std::string name) { r->LoadScene(std::move(name)); }
// The callback receives a bool; the form above loads without one.
void ResLoadScene2(ResManager* r, std::string name, std::function<void(bool)> done) { r->LoadScene(std::move(name), std::move(done)); }
// The field is a handle, so Get turns it into the plain pointer the binding returns.
engine::Component* LoadingUI(ResManager* r) { return r->loadingUI.Get(); }
void SetLoadingUI(ResManager* r, engine::Component* c) { r->loadingUI = c; }

// ---- DateTimeUtility and IOUtils (instances exist only for scripts that make one) ----
std::shared_ptr<DateTimeUtility> NewDateTimeUtility() { return std::make_shared<DateTimeUtility>(); }
// The cast drops the fraction towards zero: 12.9 becomes 12 and -1.5 becomes -1. The number must
// be finite and fit 64 bits, as the cast is undefined otherwise.
double PassedTime(double seconds) { return DateTimeUtility::PassedTime(static_cast<int64_t>(seconds)); }
std::string ToLocal(double seconds) { return DateTimeUtility::ConvertToLocalTime(static_cast<int64_t>(seconds)); }
double ToUtc(int y, int mo, int d, int h, int mi, int s) {
  // A double holds whole numbers exactly up to 2 to the power 53, far beyond any ordinary count of
  // seconds.
  return static_cast<double>(DateTimeUtility::ConvertToUTCTime(y, mo, d, h, mi, s));
}
std::shared_ptr<IOUtils> NewIOUtils() { return std::make_shared<IOUtils>(); }
// Only whether there is a result reaches the script; the value inside it is dropped.
bool DirectoryCreate(std::string path) { return IOUtils::DirectoryCreate(path).has_value(); }
// Of what WriteBytesToFile may accept, scripts get the texture form alone.
bool WriteTexture(std::string path, engine::Texture2D* texture) { return IOUtils::WriteBytesToFile(path, texture); }

// ---- ImageResGroup, TranslateApi, MyHttpWebResponse ----
std::shared_ptr<ImageResGroup> NewImageResGroup(std::vector<std::string> names, int groups) {
  // The names and the group count go to the constructor unchecked.
  return std::make_shared<ImageResGroup>(names, groups);
}
std::shared_ptr<MyHttpWebResponse> NewResponse(std::string url) { return std::make_shared<MyHttpWebResponse>(url); }
std::string ResponseResult(MyHttpWebResponse* r) { return r->Result(); }
std::string RequestUrl(engine::HttpRequest* r) { return r->url(); }
// Scripts get a copy of the text, so a change must go back through the setter.
std::string RequestMethod(engine::HttpRequest* r) { return r->method; }
void SetRequestMethod(engine::HttpRequest* r, std::string m) { r->method = std::move(m); }
double RequestTimeout(engine::HttpRequest* r) { return static_cast<double>(r->timeoutMs); }
// Timeouts are whole milliseconds, so 1500.9 is stored as 1500. Reading gives the stored value,
// not the one assigned.
void SetRequestTimeout(engine::HttpRequest* r, double ms) { r->timeoutMs = static_cast<long>(ms); }

SoundManager* SoundInstance() { return SoundManager::Instance(); }

}  // namespace

void SystemBindings::Register(engine::LuaRegistrar& reg) {
  // GetAsset, LoadScene and GetShader are each registered twice under one name, and the two forms
  // differ in their number of arguments. GetShader is static and needs no instance. Instance can
  // be read but not assigned.
  reg.Class<ResManager>("ResManager")
      .Base<engine::Behaviour>()
      .StaticGetter<&ResInstance>("Instance")
      .Method<&ResManager::ClearAllCachedAsset>("ClearAllCachedAsset")
      .Method<&ResManager::HasBundle>("HasBundle")
      .Method<&ResManager::GetTexture>("GetTexture")
      .Method<&ResGetAsset1>("GetAsset")
      .Method<&ResGetAsset2>("GetAsset")
      .Method<&ResLoadScene1>("LoadScene")
      .Method<&ResLoadScene2>("LoadScene")
      .Method<&ResManager::AddDontDestroyGo>("AddDontDestroyGo")
      .Method<&ResManager::DestroyDontDestroyGo>("DestroyDontDestroyGo")
      .Method<&ResManager::HasImage>("HasImage")
      .Static<&ResGetShader>("GetShader")
      .Static<&ResGetShader2>("GetShader")
      .Property<&LoadingUI, &SetLoadingUI>("loadingUI")
      .Property<&ResManager::PreferredFont, &ResManager::SetPreferredFont>("PreferredFont");

  // This name carries its namespace as a dotted prefix, unlike the plain IOUtils below, and
  // scripts must use it in full.
  reg.Class<DateTimeUtility>("HelpLuaCommon.DateTimeUtility")
      .Factory<&NewDateTimeUtility>()
      .Static<&ToLocal>("ConvertToLocalTime")
      .Static<&PassedTime>("PassedTime")
      .Static<&ToUtc>("ConvertToUTCTime");
  // The useful calls are static, so a script need not make an instance to use them.
  reg.Class<IOUtils>("IOUtils")
      .Factory<&NewIOUtils>()
      .Static<&DirectoryCreate>("DirectoryCreate")
      .Static<&IOUtils::DirectoryExists>("DirectoryExists")
      .Static<&WriteTexture>("WriteBytesToFile");
  // Both values are read-only to scripts: another grouping means constructing another object.
  reg.Class<ImageResGroup>("ImageResGroup")
      .Factory<&NewImageResGroup>()
      .Getter<&ImageResGroup::Groups>("Groups")
      .Getter<&ImageResGroup::Frames>("Frames");
  reg.Class<TranslateApi>("TranslateApi").Static<&TranslateApi::TK>("TK");
  // No factory entry: scripts reach a request through the Request getter of MyHttpWebResponse
  // below. The address is read-only, while method and timeout can be changed.
  reg.Class<engine::HttpRequest>("engine.HttpRequest")
      .Getter<&RequestUrl>("RequestUri")
      .Property<&RequestMethod, &SetRequestMethod>("Method")
      .Property<&RequestTimeout, &SetRequestTimeout>("Timeout");
  // Constructing and starting are separate calls, which leaves a script room to adjust Request
  // before it calls Start.
  reg.Class<MyHttpWebResponse>("MyHttpWebResponse")
      .Factory<&NewResponse>()
      .Method<&MyHttpWebResponse::Start>("Start")
      .Getter<&MyHttpWebResponse::keepWaiting>("keepWaiting")
      .Getter<&MyHttpWebResponse::SharedRequest>("Request")
      .Getter<&MyHttpWebResponse::Success>("Success")
      .Getter<&ResponseResult>("Result");
  // BkVolumn is bound as a bare field, so assigning it runs no code in the manager; the two enable
  // switches go through setters, which can act on the change.
  reg.Class<SoundManager>("SoundManager")
      .Base<engine::Behaviour>()
      .StaticGetter<&SoundInstance>("Instance")
      .Method<&SoundManager::Clear>("Clear")
      .Method<&SoundManager::Warm>("Warm")
      .Method<&SoundManager::PlayBkMusic>("PlayBkMusic")
      .Method<&SoundManager::PlayBkMusic2>("PlayBkMusic2")
      .Method<&SoundManager::StopBkMusic>("StopBkMusic")
      .Method<&SoundManager::Stop>("Stop")
      .Method<&SoundManager::GetSound>("GetSound")
      .Method<&SoundManager::ClearLoopsAndStopped>("ClearLoopsAndStopped")
      .Method<&SoundManager::Play>("Play")
      .Field<&SoundManager::BkVolumn>("BkVolumn")
      .Property<&SoundManager::SoundEnable, &SoundManager::SetSoundEnable>("SoundEnable")
      .Property<&SoundManager::MusicEnable, &SoundManager::SetMusicEnable>("MusicEnable");

  // A set of static calls with no instance and no factory. Each script name repeats the C++
  // member's spelling, unusual ones such as PostAdwroksEventConversion included, so renaming a
  // member must not touch the quoted name.
  reg.Class<Tracker>("Tracker")
      .Static<&Tracker::PostAppsFlyerData>("PostAppsFlyerData")
      .Static<&Tracker::PostAppsFlyerData2>("PostAppsFlyerData2")
      .Static<&Tracker::PostAppsFlyerData3>("PostAppsFlyerData3")
      .Static<&Tracker::PostGAEvent>("PostGAEvent")
      .Static<&Tracker::PostGAScreen>("PostGAScreen")
      .Static<&Tracker::PostGATiming>("PostGATiming")
      .Static<&Tracker::PostGASocial>("PostGASocial")
      .Static<&Tracker::PostAdwroksEventConversion>("PostAdwroksEventConversion")
      .Static<&Tracker::PostAdworkdsRemarketConversion>("PostAdworkdsRemarketConversion")
      .Static<&Tracker::TalkingDataRegister>("TalkingDataRegister")
      .Static<&Tracker::TalkingDataLogin>("TalkingDataLogin")
      .Static<&Tracker::TalkingDataCustEvent>("TalkingDataCustEvent")
      .Static<&Tracker::TrakingIORegister>("TrakingIORegister")
      .Static<&Tracker::TrakingIOLogin>("TrakingIOLogin")
      .Static<&Tracker::TrakingIOSetEvent>("TrakingIOSetEvent")
      .Static<&Tracker::InitFirebase>("InitFirebase")
      .Static<&Tracker::FirebaseLogEventString>("FirebaseLogEventString")
      .Static<&Tracker::FirebaseLogEventInt>("FirebaseLogEventInt")
      .Static<&Tracker::FirebaseLogEventDouble>("FirebaseLogEventDouble")
      .Static<&Tracker::FirebaseLogEvent>("FirebaseLogEvent")
      .Static<&Tracker::InitFacebook>("InitFacebook")
      .Static<&Tracker::FacebookLogEvent>("FacebookLogEvent")
      .Static<&Tracker::FacebookLogEventString>("FacebookLogEventString")
      .Static<&Tracker::FacebookLogEventCompletedTutorial>("FacebookLogEventCompletedTutorial");
  // This class and the next expose a single static call each.
  reg.Class<OfflineNotifier>("OfflineNotifier").Static<&OfflineNotifier::OpenThePush>("OpenThePush");
  reg.Class<AdvertManager>("AdvertManager").Static<&AdvertManager::ShowAgeTip>("ShowAgeTip");
}
