#pragma once
// What labels do with their wrapped text before it is laid out: a label shaped right to left
// (its own switch or the global one) converts it with UnicodeText::ToArabic, in code mode when
// it supports emoji, so emoji survive the conversion as whole code points.
#include <string>

namespace engine {
class TextLabel;
}

namespace HelpLuaCommon::Emoji {

class LabelTextProcessor {
 public:
  // Makes every label use Process.
  static void Install();
  static std::string Process(const engine::TextLabel& label, const std::string& wrapped);
};

}  // namespace HelpLuaCommon::Emoji
