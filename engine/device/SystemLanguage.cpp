/*
 * Turns a locale name into a SystemLanguage value and such a value into its English name. Language
 * codes go through an exact-match table, but Chinese is settled before that by looking at the
 * script and territory parts. Neither function keeps state, so they can be called in any order,
 * and a code that matches nothing ends as Unknown.
 */
#include "engine/device/SystemLanguage.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace engine {

namespace {

// Indexed by the enum's numeric value, so the order must follow SystemLanguage exactly. Unknown
// stays last because SystemLanguageName falls back to back().
constexpr std::array<std::string_view, 43> kNames = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech",
    "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek",
    "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian",
    "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian",
    "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese",
    "ChineseSimplified", "ChineseTraditional", "Unknown",
};

using L = SystemLanguage;
// Several codes may share a value, as nb and nn do with no. Codes are lower case because they are
// compared with lowered input, and zh is absent because it is decided earlier.
constexpr std::pair<std::string_view, SystemLanguage> kCodes[] = {
    {"af", L::Afrikaans}, {"ar", L::Arabic}, {"eu", L::Basque}, {"be", L::Belarusian},
    {"bg", L::Bulgarian}, {"ca", L::Catalan}, {"cs", L::Czech}, {"da", L::Danish},
    {"nl", L::Dutch}, {"en", L::English}, {"et", L::Estonian}, {"fo", L::Faroese},
    {"fi", L::Finnish}, {"fr", L::French}, {"de", L::German}, {"el", L::Greek},
    {"he", L::Hebrew}, {"iw", L::Hebrew}, {"hu", L::Hungarian}, {"is", L::Icelandic},
    {"id", L::Indonesian}, {"in", L::Indonesian}, {"it", L::Italian}, {"ja", L::Japanese},
    {"ko", L::Korean}, {"lv", L::Latvian}, {"lt", L::Lithuanian}, {"no", L::Norwegian},
    {"nb", L::Norwegian}, {"nn", L::Norwegian}, {"pl", L::Polish}, {"pt", L::Portuguese},
    {"ro", L::Romanian}, {"ru", L::Russian}, {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian},
    {"bs", L::SerboCroatian}, {"sh", L::SerboCroatian}, {"sk", L::Slovak}, {"sl", L::Slovenian},
    {"es", L::Spanish}, {"sv", L::Swedish}, {"th", L::Thai}, {"tr", L::Turkish},
    {"uk", L::Ukrainian}, {"vi", L::Vietnamese},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, so each char goes through unsigned
  // char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  // A negative value wraps to a huge size_t, so the single upper bound test below rejects it too.
  auto index = static_cast<size_t>(static_cast<int>(language));
  return index < kNames.size() ? kNames[index] : kNames.back();
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; "zh-Hant-TW" style tags are read the same way.
  std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return L::English;
  size_t sep = base.find_first_of("_-");
  std::string language = Lower(base.substr(0, sep));
  std::string rest = sep == std::string_view::npos ? std::string() : Lower(base.substr(sep + 1));
  if (language == "zh") {
    if (rest.empty()) return L::Chinese;
    bool traditional = false;
    // For "zh-Hant-TW", rest is "hant-tw" and the parts are "hant" and "tw". The last part ends at
    // rest.size(), so end + 1 passes the size and stops the loop.
    for (size_t at = 0; at <= rest.size();) {
      size_t end = rest.find_first_of("_-", at);
      if (end == std::string::npos) end = rest.size();
      std::string_view part = std::string_view(rest).substr(at, end - at);
      if (part == "hant" || part == "tw" || part == "hk" || part == "mo") traditional = true;
      at = end + 1;
    }
    return traditional ? L::ChineseTraditional : L::ChineseSimplified;
  }
  for (auto& [code, value] : kCodes)
    if (code == language) return value;
  return L::Unknown;
}

}  // namespace engine
