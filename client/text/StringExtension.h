#pragma once
// String operations that scripts call as methods of strings. Strings are UTF-8.
#include <string>
#include <string_view>

class StringExtension {
 public:
  // Backslash + "n" becomes a line feed, then backslash + "t" a tab; nothing else changes.
  static std::string DecodeSlashChar(std::string_view s);
  // Lowers only the ASCII letters A-Z; a string with no upper-case letter comes back as it is.
  static std::string ToLowerFast(std::string_view s);
  // No character is an upper-case letter (any script). True for the empty string.
  static bool IsLower(std::string_view s);
  // No character is a lower-case letter (any script). True for the empty string.
  static bool IsUpper(std::string_view s);
};
