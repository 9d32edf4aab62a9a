#pragma once
// Result codes of channel operations (sign-in and the like).

namespace Assets::Scripts::Channels {

struct ChannelErrors {
  static constexpr int SUCCESS = 1;
  static constexpr int INIT_FAIL = 10001;
  static constexpr int LOGIN_FAIL = 10002;
  static constexpr int NETWORK_ERROR = 20001;
};

}  // namespace Assets::Scripts::Channels
