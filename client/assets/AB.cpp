#include "client/assets/AB.h"

#include <array>

#include "client/assets/TextFields.h"
#include "client/util/Logger.h"

namespace HelpLuaCommon::AssetsRes {

namespace {

std::string_view AfterLastSlash(std::string_view entry) {
  size_t slash = entry.rfind('/');
  return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}

}  // namespace

AB::ABIndexer::ABIndexer(std::string entry, std::shared_ptr<const AB> ab)
    : entry_(std::move(entry)), ab_(std::move(ab)) {
  std::string_view file = AfterLastSlash(entry_);
  name_.reserve(file.size() + ab_->postfix.size());
  name_.append(file);
  name_.append(ab_->postfix);
}

std::string AB::ABIndexer::Asset() const {
  std::string path;
  path.reserve(ab_->prefix.size() + entry_.size() + ab_->postfix.size());
  path.append(ab_->prefix).append(entry_).append(ab_->postfix);
  return path;
}

std::string AB::ABIndexer::ShortName() const {
  size_t dot = name_.rfind('.');
  if (dot == std::string::npos || dot == 0) return name_;
  return name_.substr(0, dot);
}

std::shared_ptr<AB> AB::Parse(std::string_view line, ParseResult* result) {
  std::array<std::string_view, 9> fields;
  size_t count = 0;
  TextFields::ForEach(line, '=', [&](std::string_view part) {
    if (count < fields.size()) fields[count] = part;
    ++count;
  });
  if (count < 5) return nullptr;
  auto fail = [&](std::string why) -> std::shared_ptr<AB> {
    if (result) *result = ParseResult::Fail(std::move(why));
    return nullptr;
  };
  if (count < 8) return fail("record line has " + std::to_string(count) + " fields, needs 8 or more: " + std::string(line.substr(0, 200)));
  auto priority = TextFields::ParseUInt(fields[2]);
  if (!priority) return fail("priority is not an unsigned number: \"" + std::string(fields[2].substr(0, 40)) + "\"");
  auto size = TextFields::ParseUInt(fields[5]);
  if (!size) return fail("size is not an unsigned number: \"" + std::string(fields[5].substr(0, 40)) + "\"");

  auto ab = std::make_shared<AB>();
  ab->bundle = fields[0];
  if (fields[1].starts_with(kHotRes)) ab->prefix = fields[1];
  ab->priority = *priority;
  ab->assets = TextFields::SplitList(fields[3], ',');
  ab->dependencies = TextFields::SplitList(fields[4], ',');
  ab->size = *size;
  ab->hash2 = fields[6];
  ab->postfix = fields[7];
  if (count >= 9) ab->hash = std::string(fields[8]);
  return ab;
}

std::string AB::ToString() const {
  std::string line;
  line.reserve(bundle.size() + prefix.size() + 64 + assets.size() * 16);
  line.append(bundle).push_back('=');
  line.append(prefix).push_back('=');
  line.append(std::to_string(priority)).push_back('=');
  line.append(TextFields::JoinList(assets, ',')).push_back('=');
  line.append(TextFields::JoinList(dependencies, ',')).push_back('=');
  line.append(std::to_string(size)).push_back('=');
  line.append(hash2).push_back('=');
  line.append(postfix).push_back('=');
  if (hash) line.append(*hash);
  return line;
}

std::shared_ptr<AB> AB::Copy() const { return std::make_shared<AB>(*this); }

void AB::SimplifyNames() {
  if (!prefix.empty()) {
    Logger::LogError("The AB has already been simplified: " + bundle);
    return;
  }
  if (assets.empty()) return;

  std::string_view directory;
  for (size_t i = 0; i < assets.size(); ++i) {
    size_t slash = assets[i].rfind('/');
    if (slash == std::string::npos) return;
    std::string_view dir = std::string_view(assets[i]).substr(0, slash + 1);
    if (i == 0) directory = dir;
    else if (dir != directory) return;
  }
  std::string common(directory);
  for (auto& entry : assets) entry.erase(0, common.size());
  prefix = std::move(common);

  std::string_view extension;
  for (size_t i = 0; i < assets.size(); ++i) {
    size_t dot = assets[i].rfind('.');
    if (dot == std::string::npos) return;
    std::string_view ext = std::string_view(assets[i]).substr(dot);
    if (i == 0) extension = ext;
    else if (ext != extension) return;
  }
  std::string ext(extension);
  for (auto& entry : assets) entry.erase(entry.size() - ext.size());
  postfix = std::move(ext);
}

bool AB::IsSafeName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

bool AB::IsReservedName(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kReserved = {
      "manifest_", "manifest_in", "manifest2", "temp", "dvid.bin", "uvid.bin", "prefs.json", "tmp", "playericons"};
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  auto startsWith = [&](std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
      if (lower(text[i]) != start[i]) return false;
    return true;
  };
  for (std::string_view reserved : kReserved) {
    if (!startsWith(name, reserved)) continue;
    // The name itself, or one of its temporaries and set-aside copies ("manifest_.tmp…").
    if (name.size() == reserved.size() || name[reserved.size()] == '.') return true;
  }
  return false;
}

bool AB::HasSafeNames() const {
  if (!IsSafeName(bundle) || IsReservedName(bundle)) return false;
  for (const auto& dependency : dependencies)
    if (!IsSafeName(dependency) || IsReservedName(dependency)) return false;
  if (hash && !hash->empty() && !IsSafeName(*hash)) return false;
  return true;
}

}  // namespace HelpLuaCommon::AssetsRes
