#include "engine/assets/Resources.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetDecoder.h"
#include "engine/assets/TextResource.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/assets/VideoClip.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct State {
  std::string folder;
  std::unordered_map<std::string, std::shared_ptr<Object>> cache;
};
State& state() {
  static State s;
  return s;
}

bool acceptableName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.size() > 1024) return false;
  for (char c : name)
    if (c == '\0' || c == '\\') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::shared_ptr<Object> loadFile(const std::string& file, std::string_view name, AssetType type) {
  // A video streams from its file when it plays; it is not read here.
  if (type != AssetType::TextResource && VideoClip::IsVideoPath(file))
    return std::make_shared<VideoClip>(AssetDecoder::NameOf(file), file);
  // Read in blocks: the fallback font is megabytes, which a byte at a time takes milliseconds of
  // the first frame over.
  auto read = Files::ReadBytes(file);
  if (!read) return nullptr;
  std::vector<uint8_t> bytes = std::move(*read);
  if (type == AssetType::TextResource) return std::make_shared<TextResource>(AssetDecoder::NameOf(file), std::move(bytes));
  AssetResolver resolver = [](std::string_view path, AssetType t) -> std::shared_ptr<Object> {
    for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles())
      if (bundle->Contains(path)) return bundle->LoadAsset(path, t);
    return Resources::Load(path, t);
  };
  std::string error;
  auto object = AssetDecoder::Decode(fs::path(file).filename().string(), BundleFile::KindForPath(file), std::move(bytes),
                                     resolver, &error);
  if (!object) EngineLog::Warning("Resources: cannot load " + std::string(name) + ": " + error);
  return object;
}

}  // namespace

void Resources::SetFolder(std::string folder) {
  Clear();
  state().folder = std::move(folder);
  ++folderSets_;
}

std::string Resources::folder() {
  if (!state().folder.empty()) return state().folder;
  return Paths::resourcesPath();
}

std::string Resources::Locate(std::string_view name, std::string_view extension) {
  if (!acceptableName(name)) return {};
  const fs::path root(folder());
  std::error_code ec;
  // A full file name first ("Arial.ttf"), then a name without its extension ("default").
  fs::path direct = root / std::string(name);
  if (extension.empty() && fs::is_regular_file(direct, ec)) return direct.string();
  if (!extension.empty() && fs::is_regular_file(root / (std::string(name) + std::string(extension)), ec))
    return (root / (std::string(name) + std::string(extension))).string();
  const fs::path dir = direct.parent_path();
  const std::string stem = BundleFile::ToLower(direct.filename().string());
  const std::string wantExt = BundleFile::ToLower(extension);
  std::string found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path p = it->path();
    if (BundleFile::ToLower(p.stem().string()) != stem) continue;
    if (!wantExt.empty() && BundleFile::ToLower(p.extension().string()) != wantExt) continue;
    if (BundleFile::ToLower(p.filename().string()) == stem) continue;  // no extension: not a resource
    // The exact spelling wins over a case-insensitive match; otherwise the first in name order.
    if (p.stem().string() == direct.filename().string()) return p.string();
    if (found.empty() || p.string() < found) found = p.string();
  }
  return found;
}

std::shared_ptr<Object> Resources::Load(std::string_view name, AssetType type) {
  if (!acceptableName(name)) {
    EngineLog::Warning("Resources: refused name " + std::string(name));
    return nullptr;
  }
  const std::string file = Locate(name);
  if (file.empty()) return nullptr;
  const std::string key = file + (type == AssetType::TextResource ? "#text" : "");
  auto& cache = state().cache;
  if (auto it = cache.find(key); it != cache.end()) {
    if (AssetDecoder::Matches(it->second.get(), type)) return it->second;
    if (type != AssetType::TextResource) return nullptr;
  }
  auto object = loadFile(file, name, type);
  if (!object) return nullptr;
  cache[key] = object;
  return AssetDecoder::Matches(object.get(), type) ? object : nullptr;
}

std::shared_ptr<TrueTypeFont> Resources::GetBuiltinFont(std::string_view fileName) {
  return Load<TrueTypeFont>(fileName, AssetType::Font);
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  auto& cache = state().cache;
  for (auto it = cache.begin(); it != cache.end();) it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
  for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) bundle->ReleaseUnused();
  auto op = std::make_shared<AsyncOperation>();
  op->Finish(true);
  return op;
}

size_t Resources::cachedCount() { return state().cache.size(); }

void Resources::Clear() { state().cache.clear(); }

}  // namespace engine
