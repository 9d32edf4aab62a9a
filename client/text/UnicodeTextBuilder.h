#pragma once
// A growable list of codes (UTF-16 units or code points) turned into a UnicodeText. Indices are
// checked: one outside the list is an error (std::out_of_range), never a read past the end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/text/UnicodeText.h"

namespace HelpLuaCommon::Emoji {

class UnicodeTextBuilder {
 public:
  int Length() const { return static_cast<int>(items.size()); }
  // A smaller length drops the items from there on; a larger one changes nothing.
  void SetLength(int length);

  int32_t Item(int i) const;
  void SetItem(int i, int32_t code);

  // Each UTF-16 unit of the string as one item (pairs are not combined); none appends nothing.
  void Append(const std::optional<std::u16string>& text);
  void Append(int32_t code) { items.push_back(code); }
  // Code mode: every code (placeholders included); plain mode: the text's units.
  void Append(const UnicodeText& text);
  // The string's units at index, index + 1, ...; index may be Length() (appending).
  void Insert(int index, const std::u16string& text);

  UnicodeText ToUnicodeText(bool useCodes) const;

  std::vector<int32_t> items;

 private:
  void CheckIndex(const char* operation, int i, int limit) const;
};

}  // namespace HelpLuaCommon::Emoji
