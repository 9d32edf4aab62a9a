#include "client/boot/GameStartJsonObject.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using nlohmann::json;

[[noreturn]] void WrongType(const char* key, const char* wanted) {
  throw std::invalid_argument(std::string("the key \"") + key + "\" is not " + wanted);
}

void Read(const json& doc, const char* key, bool& out) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (!it->is_boolean()) WrongType(key, "a boolean");
  out = it->get<bool>();
}

template <class Int>
void Read(const json& doc, const char* key, Int& out) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (it->is_number_unsigned()) {
    const auto v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<Int>::max())) WrongType(key, "an integer in range");
    out = static_cast<Int>(v);
    return;
  }
  if (!it->is_number_integer()) WrongType(key, "an integer");
  const auto v = it->get<int64_t>();
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) WrongType(key, "an integer in range");
  out = static_cast<Int>(v);
}

void Read(const json& doc, const char* key, std::optional<std::string>& out) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return;
  if (!it->is_string()) WrongType(key, "a text");
  out = it->get<std::string>();
}

}  // namespace

std::optional<GameStartJsonObject> GameStartJsonObject::FromJson(std::string_view text, std::string* error) {
  try {
    const json doc = json::parse(text.begin(), text.end());
    if (!doc.is_object()) throw std::invalid_argument("the answer is not a JSON object");
    GameStartJsonObject r;
    Read(doc, "succ", r.succ);
    Read(doc, "err", r.err);
    Read(doc, "bd_url", r.bd_url);
    Read(doc, "s_url", r.s_url);
    Read(doc, "uid", r.uid);
    Read(doc, "au_k", r.au_k);
    Read(doc, "s_h_url", r.s_h_url);
    Read(doc, "up_icon", r.up_icon);
    Read(doc, "down_icon", r.down_icon);
    Read(doc, "ext0", r.ext0);
    Read(doc, "c_d_url", r.c_d_url);
    Read(doc, "err_t", r.err_t);
    Read(doc, "mf_d", r.mf_d);
    Read(doc, "vs_uid", r.vs_uid);
    Read(doc, "crn", r.crn);
    Read(doc, "c_bundle", r.c_bundle);
    Read(doc, "sid", r.sid);
    Read(doc, "feed_url", r.feed_url);
    Read(doc, "auto_gc", r.auto_gc);
    Read(doc, "bundle_size", r.bundle_size);
    return r;
  } catch (const std::exception& e) {
    if (error) *error = std::string("unreadable sign-on answer: ") + e.what();
    return std::nullopt;
  }
}
