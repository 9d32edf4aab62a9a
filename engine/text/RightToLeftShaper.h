#pragma once
// Prepares right-to-left text (Arabic, Farsi, Hebrew) for a layout that draws left to right:
// Arabic letters take their joined presentation forms (lam-alef ligatures included), and each
// line is reordered from logical to display order by the bidirectional algorithm. Lines are
// the parts between line feeds and are reordered one by one, so wrapped text stays wrapped.
#include <string>
#include <string_view>

namespace engine {

class RightToLeftShaper {
 public:
  enum class Numbers {
    European,  // digits stay 0-9
    Arabic,    // every digit becomes an Arabic-Indic digit
    ByContext  // digits that follow Arabic letters (or open a line before them) become Arabic-Indic
  };
  struct Options {
    Numbers numbers = Numbers::ByContext;
    // On: a line whose direction is not clear is laid out left to right; off: right to left.
    bool leftToRightContext = false;
  };

  static std::u32string Shape(std::u32string_view text, const Options& options);
  static std::u32string Shape(std::u32string_view text) { return Shape(text, Options{}); }
};

}  // namespace engine
