// Reads any bytes as a sign-on answer, and its "mf_d" as Base64. A failed read says why; a
// record that reads writes back to JSON that reads as the same record; decoded Base64 encodes
// to text that decodes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "client/boot/Base64.h"
#include "client/boot/GameStartJsonObject.h"

namespace {

nlohmann::json Write(const GameStartJsonObject& r) {
  nlohmann::json j = {{"succ", r.succ}, {"err", r.err}, {"uid", r.uid},           {"err_t", r.err_t},
                      {"crn", r.crn},   {"c_bundle", r.c_bundle}, {"sid", r.sid}, {"auto_gc", r.auto_gc},
                      {"bundle_size", r.bundle_size}};
  auto text = [&](const char* key, const std::optional<std::string>& v) {
    if (v) j[key] = *v;
  };
  text("bd_url", r.bd_url);
  text("s_url", r.s_url);
  text("au_k", r.au_k);
  text("s_h_url", r.s_h_url);
  text("up_icon", r.up_icon);
  text("down_icon", r.down_icon);
  text("ext0", r.ext0);
  text("c_d_url", r.c_d_url);
  text("mf_d", r.mf_d);
  text("vs_uid", r.vs_uid);
  text("feed_url", r.feed_url);
  return j;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto record = GameStartJsonObject::FromJson(input, &error);
  if (!record) {
    if (error.empty()) std::abort();
  } else {
    const nlohmann::json written = Write(*record);
    std::string again;
    try {
      again = written.dump();
    } catch (const nlohmann::json::exception&) {
      return 0;  // texts that are not UTF-8 cannot be written back as JSON
    }
    auto reread = GameStartJsonObject::FromJson(again);
    if (!reread || Write(*reread) != written) std::abort();
    if (record->mf_d) {
      if (auto bytes = Base64::Decode(*record->mf_d)) {
        auto back = Base64::Decode(Base64::Encode(bytes->data(), bytes->size()));
        if (!back || *back != *bytes) std::abort();
      }
    }
  }
  if (auto bytes = Base64::Decode(input)) {
    auto back = Base64::Decode(Base64::Encode(bytes->data(), bytes->size()));
    if (!back || *back != *bytes) std::abort();
  }
  return 0;
}
