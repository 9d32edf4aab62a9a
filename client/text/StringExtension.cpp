/*
 * Turns backslash escapes into control characters and answers letter-case questions about UTF-8
 * text. Both case tests decode the string through AllCodePoints, which stops at the first letter
 * of the wrong case. ASCII is compared directly; other characters go through one locale object
 * that both tests share.
 */
#include "client/text/StringExtension.h"

#include <clocale>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

namespace {

// The UTF-8 locale gives the full Unicode case classes; without it only ASCII is known.
locale_t UnicodeLocale() {
  // Created once, at the first non-ASCII character tested, and kept for the rest of the program.
  // It stays null when neither spelling of the locale name exists.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

// Calls f for each code point; a malformed byte counts as a code point of its own that is no letter.
template <class F>
bool AllCodePoints(std::string_view s, F f) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte such
    // as 0x89 fits no case and gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    if (ok) {
      cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
      for (size_t k = 1; k < len && ok; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        ok = (cc >> 6) == 0x2;
        // Each continuation byte adds six bits: 0xC3 0x89 gives (3 << 6) | 9 = 0xC9.
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    if (!ok) {
      // Moves one byte only, so a valid character right after a broken lead byte is still tested.
      i += 1;
      continue;
    }
    if (!f(cp)) return false;
    i += len;
  }
  return true;
}

bool IsUpperCp(char32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z';
  locale_t l = UnicodeLocale();
  return l && iswupper_l(static_cast<wint_t>(cp), l);
}

bool IsLowerCp(char32_t cp) {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z';
  locale_t l = UnicodeLocale();
  return l && iswlower_l(static_cast<wint_t>(cp), l);
}

// `from` must not be empty, or the search would match at the same place forever. Inserted text is
// not searched again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (true) {
    size_t at = s.find(from, i);
    if (at == std::string::npos) break;
    out.append(s, i, at - i);
    out.append(to);
    i = at + from.size();
  }
  out.append(s, i, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::string StringExtension::DecodeSlashChar(std::string_view s) {
  std::string out(s);
  ReplaceAll(out, "\\n", "\n");
  ReplaceAll(out, "\\t", "\t");
  return out;
}

std::string StringExtension::ToLowerFast(std::string_view s) {
  std::string out(s);
  if (IsLower(s)) return out;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool StringExtension::IsLower(std::string_view s) {
  return AllCodePoints(s, [](char32_t cp) { return !IsUpperCp(cp); });
}

bool StringExtension::IsUpper(std::string_view s) {
  return AllCodePoints(s, [](char32_t cp) { return !IsLowerCp(cp); });
}
