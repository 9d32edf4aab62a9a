/*
 * Hooks into text labels: left-to-right text passes through unchanged, while right-to-left text is
 * decoded from UTF-8, converted and encoded again.
 */
#include "client/text/LabelTextProcessor.h"

#include "client/text/UnicodeText.h"
#include "engine/ui/TextLabel.h"

namespace HelpLuaCommon::Emoji {

void LabelTextProcessor::Install() { engine::TextLabel::SetTextProcessor(&Process); }

std::string LabelTextProcessor::Process(const engine::TextLabel& label, const std::string& wrapped) {
  if (!label.rightToLeft()) return wrapped;
  UnicodeText text = UnicodeText::FromUtf8(wrapped, label.supportEmoji());
  text.ToArabic(label.supportEmoji());
  return text.Utf8();
}

}  // namespace HelpLuaCommon::Emoji
