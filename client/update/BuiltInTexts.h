#pragma once
// The update's own copy of the texts it shows, for a string table that lacks them: the table
// comes with the content, and a player's stored table may be from a version older than the
// client (or not loaded yet). Chinese for the client's language, English otherwise.
#include <string>
#include <string_view>

class BuiltInTexts {
 public:
  // The text of `key` in the language numbered `language` (the platform's numbering: 6 and 40
  // are Chinese); empty for a key the client does not carry.
  static std::string Get(std::string_view key, int language = 40);
};
