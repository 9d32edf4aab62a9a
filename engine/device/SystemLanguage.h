#pragma once
// The device's language in the numbering stored preferences and locale bundle names use
// (Chinese 6, English 10, Chinese Simplified 40, ...).
#include <string_view>

namespace engine {

enum class SystemLanguage : int {
  Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6,
  Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13,
  French = 14, German = 15, Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19,
  Indonesian = 20, Italian = 21, Japanese = 22, Korean = 23, Latvian = 24, Lithuanian = 25,
  Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29, Russian = 30, SerboCroatian = 31,
  Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37,
  Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42,
};

// "Chinese", "English", "ChineseSimplified", ... ; "Unknown" for values outside the list.
std::string_view SystemLanguageName(SystemLanguage language);

// The language of a POSIX locale name such as "zh_CN.UTF-8", "en_US", "pt_BR@euro" or "C".
// Chinese with a territory of Taiwan, Hong Kong or Macau (or the Hant script) is Traditional,
// other Chinese with a territory is Simplified, bare "zh" is Chinese; "C"/"POSIX" is English.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

}  // namespace engine
