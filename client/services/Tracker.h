#pragma once
// Analytics events for outside attribution and analytics services. This deployment wires none
// of them: the AppsFlyer posts write a log line, the TrackingIO calls make sure that SDK's
// component exists, and every other operation accepts its arguments and does nothing.
#include <cstdint>
#include <string_view>

class Tracker {
 public:
  // --- AppsFlyer: log "AppFlyer " + event + ":" + value --------------------------------------
  static void PostAppsFlyerData(std::string_view event, std::string_view value);
  static void PostAppsFlyerData2(std::string_view event, std::string_view key, std::string_view value);
  static void PostAppsFlyerData3(std::string_view event, std::string_view value);

  // --- Google Analytics and AdWords: no effect -------------------------------------------------
  static void PostGAEvent(std::string_view, std::string_view, std::string_view, int64_t) {}
  static void PostGAScreen(std::string_view) {}
  static void PostGATiming(std::string_view, int64_t, std::string_view) {}
  static void PostGASocial(std::string_view, std::string_view, std::string_view) {}
  static void PostAdwroksEventConversion(std::string_view, std::string_view, std::string_view, int32_t) {}
  static void PostAdworkdsRemarketConversion(std::string_view, std::string_view) {}
  // Called by the boot for every accepted sign-on answer (native callers only).
  static void PostGASSOEvent(std::string_view, std::string_view, int64_t) {}

  // --- TalkingData: no effect ------------------------------------------------------------------
  static void TalkingDataRegister(std::string_view) {}
  static void TalkingDataLogin(std::string_view) {}
  static void TalkingDataCustEvent(int32_t) {}

  // --- TrackingIO: the SDK's component exists afterwards ---------------------------------------
  static void TrakingIORegister(std::string_view account);
  static void TrakingIOLogin(std::string_view account);
  static void TrakingIOSetEvent(std::string_view event);

  // --- Firebase and Facebook: no effect --------------------------------------------------------
  static void InitFirebase() {}
  static void FirebaseLogEventString(std::string_view, std::string_view, std::string_view) {}
  static void FirebaseLogEventInt(std::string_view, std::string_view, int32_t) {}
  static void FirebaseLogEventDouble(std::string_view, std::string_view, double) {}
  static void FirebaseLogEvent(std::string_view) {}
  static void InitFacebook() {}
  static void FacebookLogEvent(std::string_view, int32_t) {}
  static void FacebookLogEventString(std::string_view, std::string_view) {}
  static void FacebookLogEventCompletedTutorial(int32_t, int32_t) {}
};
