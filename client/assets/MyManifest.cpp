/*
 * Reads, edits and writes the bundle list: text pieces separated by '=', each an item with
 * comma-separated fields or a "P:" block of patch sizes separated by '|'. ReadFrom limits the
 * number of bytes and hands the text to Parse, which fills a new list and returns it only when no
 * number in it was malformed; ToString writes the same layout back. Items and patches each live in
 * a hash map with a vector of its keys beside it. Both must change together, because output walks
 * the vector and expects every key to be in the map.
 */
#include "client/assets/MyManifest.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/assets/TextFields.h"
#include "client/util/Logger.h"

namespace HelpLuaCommon::AssetsRes {

namespace {

constexpr std::string_view kPatchPrefix = "P:";

std::optional<std::string> ReadBounded(std::istream& in, size_t limit, ParseResult* result) {
  std::string text;
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    auto got = static_cast<size_t>(in.gcount());
    // Tested before the append, so the text never grows past the limit, whatever the stream
    // delivers.
    if (text.size() + got > limit) {
      if (result) *result = ParseResult::Fail("bundle list is larger than " + std::to_string(limit) + " bytes");
      return std::nullopt;
    }
    text.append(buffer, got);
  }
  // The loop ends at the end of the stream as well as on an error; only bad() tells the two apart.
  if (in.bad()) {
    if (result) *result = ParseResult::Fail("bundle list could not be read");
    return std::nullopt;
  }
  return text;
}

}  // namespace

MyManifest::Item::Item(std::string bundle, uint32_t priority, uint32_t size)
    : bundle(std::move(bundle)), priority(priority), size(size) {}

MyManifest::Item MyManifest::Item::FromAB(const AB& ab) {
  Item item(ab.bundle, ab.priority, ab.size);
  item.hash2 = ab.hash2;
  item.hash = ab.hash;
  return item;
}

bool MyManifest::Item::FromString(std::string_view text, ParseResult* result) {
  std::array<std::string_view, 7> fields;
  size_t count = 0;
  TextFields::ForEach(text, ',', [&](std::string_view part) {
    if (count < fields.size()) fields[count] = part;
    ++count;
  });
  // Returns false without setting result, so Parse skips a short or empty piece, whereas a bad
  // number below makes it refuse the whole list.
  if (count < 5) return false;
  auto priorityValue = TextFields::ParseUInt(fields[2]);
  auto sizeValue = TextFields::ParseUInt(fields[3]);
  if (!priorityValue || !sizeValue) {
    if (result) *result = ParseResult::Fail("bundle list item has a priority or size that is not an unsigned number: \"" +
                                           std::string(text.substr(0, 120)) + "\"");
    return false;
  }
  // Members change only after both numbers were read, so a failed call leaves the item as it was.
  // "a.ab,,3,120,H2,H1" gives priority 3, size 120, hash2 "H2", hash "H1" and no unpackedSize.
  bundle = fields[0];
  priority = *priorityValue;
  size = *sizeValue;
  hash2 = fields[4];
  if (count >= 6) hash = std::string(fields[5]);
  else hash.reset();
  // Only a size: a list that uses the field for anything else is read as if it had none.
  unpackedSize.reset();
  if (count >= 7)
    if (auto value = TextFields::ParseUInt(fields[6])) unpackedSize = static_cast<uint32_t>(*value);
  return true;
}

std::string MyManifest::Item::ToString() const {
  // A missing hash is written as an empty field, which keeps the unpacked size in seventh place:
  // "a.ab,,3,120,H2,,300".
  return bundle + ",," + std::to_string(priority) + "," + std::to_string(size) + "," + hash2 + "," + hash.value_or("") +
         (unpackedSize ? "," + std::to_string(*unpackedSize) : std::string());
}

void MyManifest::Add(Item item) {
  auto found = bundleHashMap.find(item.bundle);
  if (found != bundleHashMap.end()) {
    // Replacing an item leaves order_ alone, so the bundle keeps its first place in the written
    // list.
    found->second = std::move(item);
    return;
  }
  order_.push_back(item.bundle);
  // The key needs its own copy, because the item holding the name is moved in the same call.
  std::string key = item.bundle;
  bundleHashMap.emplace(std::move(key), std::move(item));
}

void MyManifest::Add(const AB& ab) { Add(Item::FromAB(ab)); }

bool MyManifest::Add(std::string_view text) {
  Item item;
  if (!item.FromString(text)) return false;
  Add(std::move(item));
  return true;
}

void MyManifest::Remove(std::string_view bundle) {
  auto found = bundleHashMap.find(bundle);
  if (found == bundleHashMap.end()) return;
  bundleHashMap.erase(found);
  // The name is read again here, after the erase, so callers must not pass a view into the stored
  // item itself.
  order_.erase(std::find(order_.begin(), order_.end(), bundle));
}

uint32_t MyManifest::GetPatch(std::string_view hash) const {
  if (!patches) return 0;
  auto found = patches->find(hash);
  return found == patches->end() ? 0 : found->second;
}

void MyManifest::SetPatch(std::string oldHash, uint32_t size) {
  if (!patches) patches.emplace();
  // GetPatch answers 0 for "no patch", so a listed size of 0 is stored as 1 to stay
  // distinguishable.
  auto [it, added] = patches->insert_or_assign(oldHash, std::max<uint32_t>(1, size));
  if (added) patchOrder_.push_back(std::move(oldHash));
}

void MyManifest::ClearPatches() {
  patches.reset();
  patchOrder_.clear();
}

const MyManifest::Item* MyManifest::Get(std::string_view bundle) const {
  auto found = bundleHashMap.find(bundle);
  return found == bundleHashMap.end() ? nullptr : &found->second;
}

std::vector<const MyManifest::Item*> MyManifest::Items() const {
  std::vector<const Item*> out;
  out.reserve(order_.size());
  // The pointers lead into the map's nodes: they survive further additions, but not the removal of
  // their item or the end of the list.
  for (const auto& name : order_) out.push_back(&bundleHashMap.find(name)->second);
  return out;
}

std::shared_ptr<MyManifest> MyManifest::Parse(std::string_view text, ParseResult* result) {
  auto list = std::make_shared<MyManifest>();
  ParseResult status;
  TextFields::ForEach(text, '=', [&](std::string_view piece) {
    // A return ends only the current piece, so after a failure the remaining pieces are passed
    // over here.
    if (!status) return;
    if (piece.starts_with(kPatchPrefix)) {
      std::string_view block = TextFields::Trim(piece.substr(kPatchPrefix.size()));
      std::vector<std::string_view> parts;
      TextFields::ForEach(block, '|', [&](std::string_view part) { parts.push_back(part); });
      // A later patch block replaces an earlier one instead of adding to it.
      list->ClearPatches();
      list->patches.emplace();
      // Parts are taken in pairs, and a last part without a partner is dropped: "h1|5|h2" lists
      // only h1, with size 5.
      for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        auto size = TextFields::ParseUInt(parts[i + 1]);
        if (!size) {
          status = ParseResult::Fail("patch size is not an unsigned number: \"" + std::string(parts[i + 1].substr(0, 40)) + "\"");
          return;
        }
        list->SetPatch(std::string(parts[i]), *size);
      }
      return;
    }
    Item item;
    if (!item.FromString(piece, &status)) return;
    if (!AB::IsSafeName(item.bundle) || (item.hash && !item.hash->empty() && !AB::IsSafeName(*item.hash))) {
      Logger::LogError("Refused bundle list item with an unsafe name: \"" + std::string(piece.substr(0, 120)) + "\"");
      // A refused name costs only its own item; status stays good and the rest of the list is
      // still read.
      return;
    }
    if (AB::IsReservedName(item.bundle)) {
      Logger::LogError("Refused bundle list item with a name reserved for the client's own files: " + item.bundle);
      return;
    }
    list->Add(std::move(item));
  });
  if (!status) {
    Logger::LogException("Failed to parse the bundle list: " + status.error);
    if (result) *result = status;
    return nullptr;
  }
  if (result) *result = ParseResult::Ok();
  return list;
}

std::shared_ptr<MyManifest> MyManifest::ReadFrom(std::istream& reader, ParseResult* result) {
  auto text = ReadBounded(reader, maxListBytes, result);
  if (!text) {
    Logger::LogException("Failed to read the bundle list: " + (result ? result->error : std::string("read error")));
    return nullptr;
  }
  return Parse(*text, result);
}

std::shared_ptr<MyManifest> MyManifest::ReadFrom(const std::string& path, ParseResult* result) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Logger::LogWarning("MyManifest does not exist: " + path);
    // An ok result together with a null list is how callers tell a missing file from one that
    // could not be opened or parsed.
    if (result) *result = ParseResult::Ok();
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (result) *result = ParseResult::Fail("cannot open " + path);
    Logger::LogException("Failed to read the bundle list: cannot open " + path);
    return nullptr;
  }
  return ReadFrom(in, result);
}

std::string MyManifest::ToString() const {
  std::string out;
  for (const auto& name : order_) {
    out += bundleHashMap.find(name)->second.ToString();
    out.push_back('=');
  }
  if (patches) {
    out += kPatchPrefix;
    for (size_t i = 0; i < patchOrder_.size(); ++i) {
      if (i) out.push_back('|');
      out += patchOrder_[i];
      out.push_back('|');
      out += std::to_string(patches->find(patchOrder_[i])->second);
    }
    out.push_back('=');
  }
  return out;
}

bool MyManifest::WriteTo(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string text = ToString();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing writes out what is still buffered, so a late write error shows in the stream state
  // tested next.
  out.close();
  if (!out) {
    Logger::LogError("Failed to write the bundle list: " + path);
    return false;
  }
  return true;
}

}  // namespace HelpLuaCommon::AssetsRes
