#pragma once
// The sign-on answer record (GameStart.JsonObject), read from JSON by key name.
//
// Keys the record does not have are ignored; absent keys (and JSON nulls) keep the default. A key
// whose value has the wrong type (a text where a number belongs, a number out of range, a
// fraction for an integer) makes the whole answer unreadable, as does text that is not one JSON
// object. The boot's GameStart uses it as `GameStart::JsonObject`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct GameStartJsonObject {
  bool succ = false;
  int32_t err = 0;
  std::optional<std::string> bd_url;
  std::optional<std::string> s_url;
  int64_t uid = 0;
  std::optional<std::string> au_k;
  std::optional<std::string> s_h_url;
  std::optional<std::string> up_icon;
  std::optional<std::string> down_icon;
  std::optional<std::string> ext0;
  std::optional<std::string> c_d_url;
  int32_t err_t = 0;
  std::optional<std::string> mf_d;
  std::optional<std::string> vs_uid;
  bool crn = false;
  int32_t c_bundle = 0;
  int32_t sid = 0;
  std::optional<std::string> feed_url;
  bool auto_gc = true;
  int32_t bundle_size = 0;

  // The record, or none with the reason in `error`.
  static std::optional<GameStartJsonObject> FromJson(std::string_view text, std::string* error = nullptr);
};
