#include "engine/text/RightToLeftShaper.h"

#include <vector>

#include <fribidi.h>

namespace engine {

namespace {

constexpr char32_t kArabicIndicZero = 0x0660;

bool IsStrongRightToLeft(FriBidiCharType t) { return t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_RTL; }
bool IsStrong(FriBidiCharType t) { return t == FRIBIDI_TYPE_LTR || IsStrongRightToLeft(t); }

void ConvertDigits(std::vector<FriBidiChar>& line, const std::vector<FriBidiCharType>& types,
                   RightToLeftShaper::Numbers numbers) {
  if (numbers == RightToLeftShaper::Numbers::European) return;
  // The context of a digit is the nearest strong letter before it, or after it at a line's start.
  FriBidiCharType before = FRIBIDI_TYPE_ON;
  for (size_t i = 0; i < line.size(); ++i) {
    if (IsStrong(types[i])) before = types[i];
    if (line[i] < '0' || line[i] > '9') continue;
    bool arabic = numbers == RightToLeftShaper::Numbers::Arabic;
    if (!arabic) {
      FriBidiCharType context = before;
      for (size_t k = i + 1; context == FRIBIDI_TYPE_ON && k < line.size(); ++k)
        if (IsStrong(types[k])) context = types[k];
      arabic = context == FRIBIDI_TYPE_AL;
    }
    if (arabic) line[i] = kArabicIndicZero + (line[i] - '0');
  }
}

void ShapeLine(std::u32string_view text, const RightToLeftShaper::Options& options, std::u32string& out) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  if (n == 0) return;
  std::vector<FriBidiChar> line(text.begin(), text.end());
  std::vector<FriBidiCharType> types(line.size());
  fribidi_get_bidi_types(line.data(), n, types.data());
  ConvertDigits(line, types, options.numbers);
  fribidi_get_bidi_types(line.data(), n, types.data());
  std::vector<FriBidiBracketType> brackets(line.size());
  fribidi_get_bracket_types(line.data(), n, types.data(), brackets.data());
  std::vector<FriBidiLevel> levels(line.size());
  FriBidiParType base = options.leftToRightContext ? FRIBIDI_PAR_ON : FRIBIDI_PAR_RTL;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data())) {
    out.append(text);
    return;
  }
  std::vector<FriBidiArabicProp> joining(line.size());
  fribidi_get_joining_types(line.data(), n, joining.data());
  fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  fribidi_shape(flags, levels.data(), n, joining.data(), line.data());
  // The result is the highest level, 0 both for a plain left-to-right line and on failure,
  // where the line is left in logical order: nothing to act on.
  [[maybe_unused]] FriBidiLevel highest =
      fribidi_reorder_line(flags, types.data(), n, 0, base, levels.data(), line.data(), nullptr);
  // A lam-alef ligature leaves a fill character where its second letter was.
  for (FriBidiChar c : line)
    if (c != FRIBIDI_CHAR_FILL) out += static_cast<char32_t>(c);
}

}  // namespace

std::u32string RightToLeftShaper::Shape(std::u32string_view text, const Options& options) {
  std::u32string out;
  out.reserve(text.size());
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(U'\n', start);
    if (end == std::u32string_view::npos) end = text.size();
    ShapeLine(text.substr(start, end - start), options, out);
    if (end == text.size()) break;
    out += U'\n';
    start = end + 1;
  }
  return out;
}

}  // namespace engine
