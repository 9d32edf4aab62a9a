#include "client/text/LabelTextProcessor.h"

#include "client/text/UnicodeText.h"
#include "engine/ui/UILabel.h"

namespace HelpLuaCommon::Emoji {

void LabelTextProcessor::Install() { engine::UILabel::SetTextProcessor(&Process); }

std::string LabelTextProcessor::Process(const engine::UILabel& label, const std::string& wrapped) {
  if (!label.rightToLeft()) return wrapped;
  UnicodeText text = UnicodeText::FromUtf8(wrapped, label.supportEmoji());
  text.ToArabic(label.supportEmoji());
  return text.Utf8();
}

}  // namespace HelpLuaCommon::Emoji
