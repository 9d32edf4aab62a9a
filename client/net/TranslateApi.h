#pragma once
// The request token of the web translation endpoint, for scripts.
//
// The token mixes the UTF-8 bytes of the text with a seed of two decimal integers "A.B". The
// mixing steps, the modulus and the default seed are settings (TranslateApi::Settings).
#include <cstdint>
#include <string>

class TranslateApi {
 public:
  struct Settings {
    std::string defaultSeed = "406398.2087938574";
    std::string perByteSteps = "+-a^+6";     // applied after adding each byte
    std::string finalSteps = "+-3^+b+-f";    // applied once after the last byte
    int64_t modulus = 1000000;
    uint64_t maxPageBytes = 4u << 20;        // bound on the page read for the seed
  };

  // A non-empty `seed` becomes the stored seed; with an empty one the seed is read once from
  // the page at `pageUrl` (blocking). Returns the token "X.Y".
  static std::string TK(const std::string& text, const std::string& seed, const std::string& pageUrl);

  // The token for an explicit seed, without touching the stored one.
  static std::string Compute(const std::string& text, const std::string& seed);

  // The seed inside a page: from 5 characters after "tkk:" to 2 characters before
  // "experiment_ids"; empty when the markers are missing or out of order.
  static std::string SeedFromPage(const std::string& page);

  static void Configure(const Settings& settings);
  static Settings CurrentSettings();
  static void ResetStoredSeed();  // tests
};
