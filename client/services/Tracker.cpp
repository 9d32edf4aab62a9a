/*
 * Sends the AppsFlyer posts to one log helper and the TrackingIO calls to TrackingIO::Instance,
 * whose result is ignored. The account or event given to a TrackingIO call goes no further.
 */
#include "client/services/Tracker.h"

#include <string>

#include "client/services/TrackingIO.h"
#include "client/util/Logger.h"

namespace {
void LogAppsFlyer(std::string_view event, std::string_view value) {
  std::string line = "AppFlyer ";
  line.append(event);
  line += ':';
  line.append(value);
  Logger::Log(line);
}
}  // namespace

void Tracker::PostAppsFlyerData(std::string_view event, std::string_view value) { LogAppsFlyer(event, value); }
// The key is not logged: event "buy", key "id" and value "7" give "AppFlyer buy:7".
void Tracker::PostAppsFlyerData2(std::string_view event, std::string_view, std::string_view value) {
  LogAppsFlyer(event, value);
}
void Tracker::PostAppsFlyerData3(std::string_view event, std::string_view value) { LogAppsFlyer(event, value); }

void Tracker::TrakingIORegister(std::string_view) { TrackingIO::Instance(); }
void Tracker::TrakingIOLogin(std::string_view) { TrackingIO::Instance(); }
void Tracker::TrakingIOSetEvent(std::string_view) { TrackingIO::Instance(); }
