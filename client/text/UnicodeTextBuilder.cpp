/*
 * Collects codes in one flat list and converts them to a UnicodeText at the end. The list doesn't
 * record whether an item is a UTF-16 unit or a code point; the flag given to ToUnicodeText decides
 * how all of them are read.
 */
#include "client/text/UnicodeTextBuilder.h"

#include <stdexcept>

namespace HelpLuaCommon::Emoji {

// `limit` is exclusive, so callers choose whether the end position counts as valid.
void UnicodeTextBuilder::CheckIndex(const char* operation, int i, int limit) const {
  if (i < 0 || i >= limit)
    throw std::out_of_range(std::string("UnicodeTextBuilder.") + operation + ": index " + std::to_string(i) +
                            " is outside a list of length " + std::to_string(Length()));
}

void UnicodeTextBuilder::SetLength(int length) {
  if (length < 0)
    throw std::out_of_range("UnicodeTextBuilder.Length: " + std::to_string(length) + " is negative");
  if (length < Length()) items.resize(static_cast<size_t>(length));
}

int32_t UnicodeTextBuilder::Item(int i) const {
  CheckIndex("Item", i, Length());
  return items[static_cast<size_t>(i)];
}

void UnicodeTextBuilder::SetItem(int i, int32_t code) {
  CheckIndex("Item", i, Length());
  items[static_cast<size_t>(i)] = code;
}

void UnicodeTextBuilder::Append(const std::optional<std::u16string>& text) {
  if (!text) return;
  for (char16_t unit : *text) items.push_back(unit);
}

void UnicodeTextBuilder::Append(const UnicodeText& text) {
  if (text.codes()) items.insert(items.end(), text.codes()->begin(), text.codes()->end());
  else Append(std::optional<std::u16string>(text.text()));
}

void UnicodeTextBuilder::Insert(int index, const std::u16string& text) {
  // The extra 1 admits index == Length(), which inserts at the end.
  CheckIndex("Insert", index, Length() + 1);
  items.insert(items.begin() + index, text.begin(), text.end());
}

// Pairs appended as separate units need useCodes false, which joins D83D DE00 again; with true
// each half is skipped because it is no character by itself.
UnicodeText UnicodeTextBuilder::ToUnicodeText(bool useCodes) const {
  return UnicodeText(UnicodeText::ToText(items, useCodes), useCodes);
}

}  // namespace HelpLuaCommon::Emoji
