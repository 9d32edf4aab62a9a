/*
 * Builds a complete content release from folders of JSON descriptions and assets. loadContent
 * first merges the chain of base folders into one Content; Build then writes each bundle plain and
 * packed, the full manifest, the server bundle list, optional patches against an earlier build,
 * and the in-package copies. The order matters: digests need the plain bundles, the manifest needs
 * the digests and packed sizes, and each list is signed before it is packed. Packing and diffing
 * run on several threads through forEachAtOnce, while the manifest, the list and the log are
 * touched by one thread only. The first error ends the build and is returned as text.
 */
#include "tools/bundletool/ContentBuilder.h"

#include "client/assets/AB.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include <lua.hpp>

#include "client/assets/FullManifest.h"
#include "client/assets/MyManifest.h"
#include "client/assets/TexInfo.h"
#include "client/update/LzmaAloneWriter.h"
#include "client/update/ManifestSignature.h"
#include "engine/assets/BundleWriter.h"
#include "engine/render/Texture2D.h"
#include "tools/bundletool/BundleTool.h"
#include "client/update/Md5.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace HelpLuaCommon::AssetsRes;

namespace {

// The folder itself counts as one, so up to seven bases can follow it. A base that leads back to
// itself is stopped by this limit too.
constexpr int kMaxBaseChain = 8;

// One bundle as its nearest description defines it, before folder entries are turned into files.
struct BundleSource {
  std::string name;
  uint32_t priority = 0;
  std::vector<std::string> dependencies;
  std::vector<std::string> assets;  // entries as written: files or folders ending in "/"
  // Empty when the description does not say; Build then decides by the priority.
  std::optional<bool> package;
};

// The merged result of all layers. Build takes its settings and bundles from here and reads the
// asset files through `layers`.
struct Content {
  std::vector<fs::path> layers;  // the folder itself first, then its bases
  std::string version;
  std::string platform = "android";
  // Already joined to the folder of the layer that set it, so it needs no further base path.
  fs::path resources;
  json images = json::object();
  json videos = json::object();
  json fonts = json::object();
  std::map<std::string, BundleSource> bundles;
};

std::optional<json> readJson(const fs::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path.string();
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser counts bytes; people count lines.
    const size_t at = std::min<size_t>(e.byte, text.size());
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at > 0 ? at - 1 : 0), '\n');
    *error = path.string() + ":" + std::to_string(line) + ": not valid JSON (" +
             (at >= text.size() ? std::string("it ends too early: a missing } or ]?") : "look for a missing comma, quote or bracket") + ")";
    return std::nullopt;
  }
  // An array or a bare number is valid JSON, but the callers look up keys and need an object.
  if (!j.is_object()) {
    *error = path.string() + " is not a JSON object: write it as { \"key\": value, ... }";
    return std::nullopt;
  }
  return j;
}

// What is wrong with a content folder's content.json, as checkBundleDescription does for a bundle.
std::optional<std::string> checkContentDescription(const json& j) {
  static const char* const kKeys = "version, platform, base, resources, images, videos, fonts";
  // Only the names and types of the keys are checked here, and the first problem is returned.
  // Whether a base exists shows in loadContent, and whether the resources do shows when they are
  // copied.
  for (auto& [key, value] : j.items()) {
    const std::string quoted = "\"" + key + "\"";
    if (key == "version" || key == "platform" || key == "base" || key == "resources") {
      if (!value.is_string()) return quoted + " must be a text in quotes, not " + value.dump();
    } else if (key == "images" || key == "videos" || key == "fonts") {
      if (!value.is_object()) return quoted + " must be an object of file names, not " + value.dump();
    } else {
      return "unknown key " + quoted + "; the keys are " + kKeys;
    }
  }
  return std::nullopt;
}

// A missing key gives an empty list, and items that are not texts are passed over. loadContent
// calls this after checkBundleDescription, which has refused such items by then.
std::vector<std::string> strings(const json& j, const char* key) {
  std::vector<std::string> out;
  if (auto it = j.find(key); it != j.end() && it->is_array())
    for (auto& s : *it)
      if (s.is_string()) out.push_back(s.get<std::string>());
  return out;
}

// What is wrong with a bundle's description, in words that say how to mend it; none when it is
// good. Every key is known and of its type, so a misspelt key never silently drops a setting.
std::optional<std::string> checkBundleDescription(const json& j) {
  static const char* const kKeys = "priority, dependencies, assets, package, removed";
  for (auto& [key, value] : j.items()) {
    const std::string quoted = "\"" + key + "\"";
    if (key == "priority") {
      // The type is tested first, as reading a text as a number would throw. The range is that of
      // the uint32_t the value is stored in, so -1, 30.5 and 4294967296 are all refused.
      if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 0xFFFFFFFFLL)
        return quoted + " must be a whole number from 0 to 4294967295, not " + value.dump() +
               "; for example \"priority\": 30 (lower numbers come first)";
    } else if (key == "dependencies" || key == "assets") {
      // An empty list passes here; expandAssets refuses a bundle that ends up without assets.
      const bool ok = value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); });
      if (!ok)
        return quoted + " must be a list of names in quotes, not " + value.dump() + "; for example " + quoted +
               (key == "assets" ? ": [\"ui/\", \"scenes/Login.scene\"]" : ": [\"global_p\"]");
    } else if (key == "package" || key == "removed") {
      if (!value.is_boolean()) return quoted + " must be true or false, not " + value.dump();
    } else {
      return "unknown key " + quoted + "; the keys are " + kKeys;
    }
  }
  return std::nullopt;
}

// A script that does not compile is refused at build time, naming its file and line, so it
// never reaches a player as a silent failure.
std::optional<std::string> checkScript(const fs::path& file, const std::vector<uint8_t>& bytes) {
  // A new state for each script, which is only compiled in it and not run.
  lua_State* L = luaL_newstate();
  if (!L) return "cannot start Lua to check " + file.string();
  // The "@" tells Lua that the name is a file, so messages start with the path and line, as in
  // "ui/a.lua:3:". Lua shortens long names, and the test below then puts the full path in front.
  const std::string chunk = "@" + file.string();
  std::optional<std::string> problem;
  // Text only, as the client loads scripts.
  if (luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), chunk.c_str(), "t") != 0) {
    const char* message = lua_tostring(L, -1);
    // Copied, because the message belongs to the Lua state that is closed further down.
    std::string text = message ? message : "does not compile";
    // A precompiled chunk is refused without a position; the line still names its file.
    if (!text.starts_with(file.string())) text = file.string() + ": " + text;
    problem = text + " (the build is refused until the script compiles)";
  }
  lua_close(L);
  return problem;
}

// The name becomes a file name in several output folders, so it can hold neither a dot nor a
// slash. Build's platform folder is held to the same rule. 64 characters pass and 65 do not.
bool safeBundleName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Works in two passes: the first walks from the folder to its last base and reads each
// content.json, the second applies the layers from the last base back to the folder. A value set
// later replaces an earlier one, so version "1.1" in the folder wins over "1.0" in its base.
std::optional<Content> loadContent(const fs::path& folder, std::string* error) {
  Content content;
  fs::path at = folder;
  std::vector<json> descriptions;
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxBaseChain) {
      *error = "content bases nested too deep";
      return std::nullopt;
    }
    std::error_code ec;
    // Only bases are tested here, to name the "base" setting that is wrong; the first folder gets
    // the plain error of readJson.
    if (depth > 0 && !fs::is_regular_file(at / "content.json", ec)) {
      *error = (content.layers.back() / "content.json").string() + ": \"base\" names " + at.string() +
               ", which holds no content.json; \"base\" is the folder of the version this one builds on";
      return std::nullopt;
    }
    auto j = readJson(at / "content.json", error);
    if (!j) return std::nullopt;
    if (auto problem = checkContentDescription(*j)) {
      *error = (at / "content.json").string() + ": " + *problem;
      return std::nullopt;
    }
    content.layers.push_back(at);
    descriptions.push_back(*j);
    auto base = j->find("base");
    // The chain ends at the first layer that names no base.
    if (base == j->end() || !base->is_string()) break;
    // A relative base starts from the folder that names it, not from the working directory.
    at = fs::weakly_canonical(at / base->get<std::string>());
  }
  // The folder's own settings win over its bases'; bundles of a base show through unless
  // redefined or removed.
  for (size_t i = descriptions.size(); i-- > 0;) {
    // The index runs down to zero: with three layers the order is 2, 1, 0, the deepest base first.
    const json& d = descriptions[i];
    if (auto v = d.find("version"); v != d.end() && v->is_string()) content.version = v->get<std::string>();
    if (auto v = d.find("platform"); v != d.end() && v->is_string()) content.platform = v->get<std::string>();
    // The nearest layer that sets this replaces the folder as a whole. Images, videos and fonts
    // are merged by name instead, so a base's entries stay unless they are given again.
    if (auto v = d.find("resources"); v != d.end() && v->is_string()) content.resources = content.layers[i] / v->get<std::string>();
    if (auto v = d.find("images"); v != d.end() && v->is_object())
      for (auto& [name, value] : v->items()) content.images[name] = value;
    if (auto v = d.find("videos"); v != d.end() && v->is_object())
      for (auto& [name, value] : v->items()) content.videos[name] = value;
    if (auto v = d.find("fonts"); v != d.end() && v->is_object())
      for (auto& [name, value] : v->items()) content.fonts[name] = value;
    std::error_code ec;
    const fs::path dir = content.layers[i] / "bundles";
    std::vector<fs::path> files;
    // A layer without a bundles folder sets `ec` and gives no files, which is allowed: it may
    // change only settings.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".json") files.push_back(it->path());
    // Sorted so that the same faulty content reports the same error first on each run.
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
      const std::string name = file.stem().string();
      if (!safeBundleName(name)) {
        *error = file.string() + ": the bundle name " + name + " must be lower-case letters, digits and '_'; rename the file";
        return std::nullopt;
      }
      if (HelpLuaCommon::AssetsRes::AB::IsReservedName(name)) {
        *error = "bundle name " + name + " is reserved for the client's own files";
        return std::nullopt;
      }
      auto j = readJson(file, error);
      if (!j) return std::nullopt;
      if (auto problem = checkBundleDescription(*j)) {
        *error = file.string() + ": " + *problem;
        return std::nullopt;
      }
      // Takes away what a deeper base defined. A nearer layer can define the name again, and
      // removing an unknown name is no error.
      if (j->value("removed", false)) {
        content.bundles.erase(name);
        continue;
      }
      BundleSource b;
      b.name = name;
      b.priority = j->value("priority", 0u);
      b.dependencies = strings(*j, "dependencies");
      b.assets = strings(*j, "assets");
      if (auto p = j->find("package"); p != j->end() && p->is_boolean()) b.package = p->get<bool>();
      // The whole description is replaced, not merged: a layer that only wants another priority
      // has to repeat the assets and dependencies.
      content.bundles[name] = std::move(b);
    }
  }
  // Checked after the merge, as any layer may have set it.
  if (content.platform.empty() || !safeBundleName(content.platform)) {
    *error = "platform must be a plain folder name";
    return std::nullopt;
  }
  return content;
}

// The file for an asset path relative to the hot-resource root, from the nearest layer.
std::optional<fs::path> findFile(const Content& content, const std::string& rel) {
  // The layers are ordered from the folder to its deepest base, so the first hit is the file that
  // overrides the others.
  std::error_code ec;
  for (auto& layer : content.layers)
    if (fs::is_regular_file(layer / "hotres" / rel, ec)) return layer / "hotres" / rel;
  return std::nullopt;
}

// Turns the entries into single files relative to hotres, in the order of the description. Each
// path returned was found in at least one layer, which lets Build use findFile's result without a
// test.
std::optional<std::vector<std::string>> expandAssets(const Content& content, const BundleSource& b, std::string* error) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& entry : b.assets) {
    // The entry is joined to each layer's folder, so anything that could lead out of it is
    // refused. The empty test stands before front(), and also covers back() further down, as both
    // need at least one character.
    if (entry.find("..") != std::string::npos || entry.find('\\') != std::string::npos || entry.empty() ||
        entry.front() == '/') {
      *error = b.name + ": bad asset entry " + entry;
      return std::nullopt;
    }
    std::vector<std::string> found;
    if (entry.back() == '/') {
      // The set joins the files of all layers: a file found in two of them is listed once, and
      // files that only a base holds are included. It also gives a sorted order.
      std::set<std::string> names;
      for (auto& layer : content.layers) {
        std::error_code ec;
        const fs::path root = layer / "hotres";
        // A layer that lacks this folder sets `ec` and adds nothing.
        for (fs::recursive_directory_iterator it(root / entry, ec), end; !ec && it != end; it.increment(ec))
          if (it->is_regular_file()) names.insert(fs::relative(it->path(), root).generic_string());
      }
      found.assign(names.begin(), names.end());
      if (found.empty()) {
        *error = "bundle " + b.name + ": the \"assets\" entry \"" + entry + "\" names no file under any hotres/ folder";
        return std::nullopt;
      }
    } else {
      if (!findFile(content, entry)) {
        *error = "bundle " + b.name + ": the \"assets\" entry \"" + entry + "\" names no file under any hotres/ folder";
        return std::nullopt;
      }
      found.push_back(entry);
    }
    // Paths that differ only in case count as the same, and the first spelling is kept. "ui/"
    // followed by "ui/Login.png" therefore lists the image once, where the writer would refuse a
    // duplicate.
    for (auto& f : found)
      if (seen.insert(engine::BundleFile::ToLower(f)).second) out.push_back(f);
  }
  if (out.empty()) {
    *error = b.name + ": a bundle needs at least one asset";
    return std::nullopt;
  }
  return out;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends the signature piece to a file the build wrote.
std::optional<std::string> signFile(const fs::path& path, ManifestSignature::Kind kind, const ManifestSignature::SecretKey& key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path.string();
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The text has been read in full before the same file is opened again, because opening it for
  // writing empties it.
  in.close();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ManifestSignature::Sign(text, kind, key);
  if (!out.flush()) return "cannot write " + path.string();
  return std::nullopt;
}

// Rounds up and gives at least 1: 1024 bytes are 1 KiB, 1025 are 2, and an empty file still counts
// as 1.
uint32_t kib(uint64_t bytes) { return static_cast<uint32_t>(std::max<uint64_t>(1, (bytes + 1023) / 1024)); }

std::string fileNameOf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// Cuts at the last dot, so "a.b.png" gives "a.b". A name whose only dot is at the front, such as
// ".png", stays whole.
std::string stemOf(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// One pixel with an alpha below 255 makes the image transparent, and the search stops there. The
// atlas and built-in marks are left to the caller. None when the bytes do not decode.
std::optional<TexInfo> imageInfo(const std::string& resName, const std::vector<uint8_t>& bytes) {
  auto texture = engine::Texture2D::Decode(bytes);
  if (!texture) return std::nullopt;
  bool transparent = false;
  for (auto& p : texture->GetPixels32())
    if (p.a < 255) {
      transparent = true;
      break;
    }
  return TexInfo(resName, texture->width(), texture->height(), transparent);
}


// A font of the build machine copied into the resources under `name`: the first of the candidate
// paths that exists (fonts are large and come from Debian's font packages, so they are not kept
// in the content folder). None found: the resources go without it.
std::optional<std::string> copyFont(const std::string& name, const json& candidates, const fs::path& resources,
                                    std::ostream& log) {
  // The name is joined to the resources folder, so a slash or ".." could place the file elsewhere.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || !candidates.is_array())
    return "font " + name + ": needs a plain file name and a list of paths";
  std::error_code ec;
  for (const auto& candidate : candidates) {
    // A candidate that is not a text is passed over like a missing file; checkContentDescription
    // has not looked inside the fonts object.
    if (!candidate.is_string() || !fs::is_regular_file(candidate.get<std::string>(), ec)) continue;
    // Content without a resources setting has no such folder yet. A failure here shows up in the
    // copy that follows.
    fs::create_directories(resources, ec);
    fs::copy_file(candidate.get<std::string>(), resources / name, fs::copy_options::overwrite_existing, ec);
    if (ec) return "font " + name + ": cannot copy " + candidate.get<std::string>() + ": " + ec.message();
    log << "font " << name << ": " << candidate.get<std::string>() << "\n";
    return std::nullopt;
  }
  log << "font " << name << ": none of its files is installed; the resources go without it\n";
  return std::nullopt;
}

// Runs a program found on PATH with these arguments (no shell); its exit status, or -1 when it
// could not start.
int runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A generated clip of the content's "videos": a coloured title card whose text drifts, with a
// tone, made by ffmpeg. Without ffmpeg the clip is left out (the client goes on without it).
std::optional<std::string> makeVideo(const std::string& name, const json& settings, const fs::path& resources,
                                     std::ostream& log) {
  if (!settings.is_object() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return "video " + name + ": needs a plain file name and an object of settings";
  // Sizes and lengths out of range are brought to the nearest limit, not refused: 60 seconds
  // become 30.
  const double seconds = std::clamp(settings.value("seconds", 2.0), 0.2, 30.0);
  // Dividing and multiplying by 2 rounds down to an even number, so 321 becomes 320. The yuv420p
  // format halves the colour planes both ways and needs even sides.
  const int width = std::clamp(settings.value("width", 320), 16, 1920) / 2 * 2;
  const int height = std::clamp(settings.value("height", 180), 16, 1080) / 2 * 2;
  std::string text = settings.value("text", std::string());
  // Letters, digits and spaces only: the text becomes part of a filter description.
  if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == ' '; }))
    return "video " + name + ": the text may hold only letters, digits and spaces";
  const std::string duration = std::to_string(seconds);
  std::string picture = "color=c=0x1d2b53:s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=25:d=" + duration;
  const fs::path font = resources / settings.value("font", std::string("Arial.ttf"));
  std::error_code ec;
  // Without the font file the card is made with no text. With it, the text moves through one full
  // sine wave over the clip, by an eighth of the height each way: at 320x180 that is 22.5 pixels,
  // with a font size of 60.
  if (!text.empty() && fs::is_regular_file(font, ec))
    picture += ",drawtext=fontfile='" + font.string() + "':text='" + text + "':fontcolor=white:fontsize=" +
               std::to_string(std::min(width, height) / 3) + ":x=(w-tw)/2:y=(h-th)/2+h/8*sin(2*PI*t/" + duration + ")";
  const fs::path target = resources / name;
  // The arguments go to ffmpeg without a shell, so only its own filter syntax matters. -nostdin
  // keeps it from reading the build's input, and -y lets it replace a file of that name.
  const std::vector<std::string> args{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", picture,
                                      "-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration,
                                      "-c:v", "mpeg4", "-q:v", "3", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                      target.string()};
  const int status = runProgram(args);
  if (status != 0) {
    // A failed run can leave part of a clip behind; the resources hold a finished clip or none.
    fs::remove(target, ec);
    log << "video " << name << ": ffmpeg " << (status < 0 ? "is not installed" : "failed")
        << "; the resources go without it\n";
    return std::nullopt;
  }
  log << "video " << name << ": " << width << "x" << height << ", " << seconds << " s\n";
  return std::nullopt;
}

// Runs work(0) .. work(count - 1) on up to `jobs` threads (0: the machine's cores, at most 6, as
// the machine is often shared); the first error found, or none.
std::optional<std::string> forEachAtOnce(size_t count, unsigned jobs,
                                         const std::function<std::optional<std::string>(size_t)>& work) {
  // hardware_concurrency may return 0 when the count is unknown; the lower limit turns that into
  // one thread.
  if (jobs == 0) jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::optional<std::string> firstError;
  auto worker = [&] {
    // fetch_add gives each index to exactly one worker. Indexes are started in order but may
    // finish in any order, so `work` must not rely on another item being done.
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      if (auto e = work(i)) {
        std::lock_guard guard(lock);
        // This is the first error to reach the lock, which need not be the one with the lowest
        // index.
        if (!firstError) firstError = std::move(e);
        // Leaves no index to take, so the workers stop after the item they are busy with.
        next = count;
      }
    }
  };
  std::vector<std::thread> threads;
  // The calling thread works too, so one thread less is started: 6 jobs and 3 items give two
  // threads and the caller. With no items none is started.
  for (unsigned t = 1; t < std::min<size_t>(jobs, count); ++t) threads.emplace_back(worker);
  worker();
  // After the joins no worker is left, so the error can be read without the lock.
  for (auto& t : threads) t.join();
  return firstError;
}

}  // namespace

// Checks everything it can before it removes old output, then runs the steps in the order in which
// they need each other's files. An error later on leaves OUT partly filled.
std::optional<std::string> ContentBuilder::Build(const Options& options, std::ostream& log) {
  std::string error;
  // The key is read first: a build that was asked to sign is never left unsigned.
  std::optional<ManifestSignature::SecretKey> signKey;
  if (!options.signKey.empty()) {
    signKey.emplace();
    if (auto problem = BundleTool::ReadSecretKey(options.signKey, *signKey)) return problem;
    struct stat st{};
    // The mask keeps the permission bits of the group and of others: 0600 gives 0, while 0644
    // gives 044 and the warning. The build goes on either way.
    if (::stat(options.signKey.c_str(), &st) == 0 && (st.st_mode & 077))
      log << "warning: the key " << options.signKey << " can be read by other users (chmod 600 " << options.signKey << ")\n";
  }
  auto content = loadContent(options.content, &error);
  if (!content) return error;
  const fs::path out(options.out);
  std::error_code ec;
  // Compares the folders on disk, so two spellings of one path are noticed. OUT is cleared below,
  // which would remove the old bundles the patches are made from.
  if (!options.previous.empty() && fs::equivalent(options.previous, options.out, ec)) return "--previous must differ from OUT";
  // Checked before OUT is cleared, so that a mistyped folder costs nothing already built.
  if (!options.previous.empty() && !fs::is_regular_file(fs::path(options.previous) / "manifest", ec))
    return "--previous " + options.previous + " holds no manifest: give the OUT folder of an earlier bundletool build";
  // Only these folders are cleared. The files directly in OUT are overwritten when their turn
  // comes.
  for (const char* sub : {"cdn", "package", "bundles", "resources"}) fs::remove_all(out / sub, ec);
  const fs::path cdn = out / "cdn" / content->platform;
  for (const fs::path& dir : {cdn / "Patches", out / "package", out / "bundles"}) {
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
  }

  // Bundles in order of priority, then name.
  std::vector<const BundleSource*> order;
  // The pointers stay valid because the map is not changed after loading.
  for (auto& [name, b] : content->bundles) order.push_back(&b);
  // The map is sorted by name and a stable sort keeps that order among equal priorities, so the
  // result is the same for each build.
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->priority < b->priority; });
  // All names are checked before the search for cycles, which looks dependencies up with at() and
  // would throw on an unknown one.
  for (auto* b : order)
    for (auto& dep : b->dependencies)
      if (!content->bundles.count(dep)) return b->name + ": unknown dependency " + dep;
  // The client loads dependencies depth first, so a cycle must never reach a manifest.
  std::map<std::string, int> state;  // 1 visiting, 2 done
  // A bundle met again while still marked 1 is on the current path: for a -> b -> a the second
  // visit of a finds 1 and reports the cycle. A bundle that two others share is marked 2 by then
  // and passes.
  std::function<std::optional<std::string>(const std::string&)> visit = [&](const std::string& name) -> std::optional<std::string> {
    if (state[name] == 2) return std::nullopt;
    if (state[name] == 1) return "dependency cycle through " + name;
    state[name] = 1;
    for (auto& dep : content->bundles.at(name).dependencies)
      if (auto e = visit(dep)) return e;
    state[name] = 2;
    return std::nullopt;
  };
  for (auto* b : order)
    if (auto e = visit(b->name)) return *e;

  FullManifest manifest;
  std::vector<TexInfo> images;
  std::set<std::string> imageNames, prefabStems;
  std::map<std::string, std::vector<uint8_t>> imageBytes;
  std::vector<std::shared_ptr<AB>> records;
  for (auto* b : order) {
    auto assets = expandAssets(*content, *b, &error);
    if (!assets) return error;
    engine::BundleWriter writer;
    auto record = std::make_shared<AB>();
    record->bundle = b->name;
    record->priority = b->priority;
    record->dependencies = b->dependencies;
    // hash2 holds the content version, not a digest.
    record->hash2 = content->version;
    for (auto& rel : *assets) {
      const fs::path source = *findFile(*content, rel);
      auto bytes = readBytes(source);
      const std::string fullPath = std::string(AB::kHotRes) + rel;
      const std::string file = fileNameOf(rel);
      // Without a dot rfind gives npos, which min turns into the length, so the extension is
      // empty. "Login.PNG" gives ".png".
      const std::string lowerExt = engine::BundleFile::ToLower(file.substr(std::min(file.size(), file.rfind('.'))));
      if (!FullManifest::IsLuaBundle(b->name)) {
        // Copied, because the bytes are moved into the writer further down.
        if (lowerExt == ".png" || lowerExt == ".jpg") imageBytes[file] = bytes;
        // Collected for the image step below, which needs the prefabs of all bundles before it can
        // tell which images are atlases.
        if (lowerExt == ".prefab") prefabStems.insert(engine::BundleFile::ToLower(stemOf(file)));
      }
      // Applies to a script in any bundle, and comes before the bundle is written.
      if (lowerExt == ".lua")
        if (auto problem = checkScript(source, bytes)) return *problem;
      if (!writer.Add(fullPath, std::move(bytes))) return b->name + ": cannot add " + fullPath;
      record->assets.push_back(fullPath);
    }
    // The plain bundle is kept beside the packed one: the digest, the unpacked size and later
    // patches are all taken from it.
    const fs::path unpacked = out / "bundles" / b->name;
    if (!writer.WriteTo(unpacked.string(), &error)) return error;
    records.push_back(record);
  }
  // Digests and packing take most of a large build: one bundle per worker.
  if (auto e = forEachAtOnce(records.size(), options.jobs, [&](size_t i) -> std::optional<std::string> {
        // Each worker changes only its own record. Adding to the manifest and logging wait for the
        // loop after this, which keeps the order of priority.
        AB& record = *records[i];
        const fs::path unpacked = out / "bundles" / record.bundle;
        auto hash = Md5::OfFile(unpacked.string());
        if (!hash) return "cannot read " + unpacked.string();
        record.hash = *hash;
        if (auto e = LzmaAloneWriter::EncodeFile(unpacked.string(), (cdn / record.bundle).string()))
          return record.bundle + ": " + *e;
        // This is the packed size, the one a download has; the digest above is that of the
        // unpacked bundle.
        record.size = kib(fs::file_size(cdn / record.bundle));
        return std::nullopt;
      }))
    return e;
  for (auto& record : records) {
    manifest.AddAB(record);
    log << "bundle " << record->bundle << " " << *record->hash << " " << record->size << "KiB\n";
  }

  // The image line: every texture of the non-script bundles, atlases where a prefab of the
  // same name exists, plus the described built-in ones.
  for (auto& [file, bytes] : imageBytes) {
    auto info = imageInfo(file, bytes);
    if (!info) return "cannot read the image " + file;
    // The comparison ignores case and folders: "icons.png" is an atlas when some non-script bundle
    // holds "Icons.prefab".
    info->isAtlas = prefabStems.count(engine::BundleFile::ToLower(stemOf(file))) > 0;
    if (auto it = content->images.find(file); it != content->images.end() && it->is_object()) {
      // A description overrides what was found out, and a key it lacks keeps the computed value.
      info->isAtlas = it->value("atlas", info->isAtlas);
      info->isTransparent = it->value("transparent", info->isTransparent);
    }
    images.push_back(*info);
    imageNames.insert(file);
  }
  for (auto& [file, value] : content->images.items()) {
    // An image that a bundle already supplied is not added twice, and a description without
    // "inside" only adjusts a bundle's image.
    if (imageNames.count(file) || !value.is_object() || !value.value("inside", false)) continue;
    auto info = imageInfo(file, readBytes(content->resources / file));
    if (!info) return "cannot read the built-in image " + file;
    info->isResInside = true;
    info->isAtlas = value.value("atlas", false);
    images.push_back(*info);
  }
  if (!images.empty()) manifest.SetTexInfos(images);
  manifest.Simplify();
  if (!manifest.WriteTo((out / "manifest").string())) return "cannot write the manifest";
  // Signing stands between writing and packing, so that the packed manifest2 carries the signature
  // as well.
  if (signKey)
    if (auto e = signFile(out / "manifest", ManifestSignature::Kind::FullManifest, *signKey)) return e;
  if (auto e = LzmaAloneWriter::EncodeFile((out / "manifest").string(), (cdn / "manifest2").string())) return *e;

  // The server bundle list, with patches from the previous build for every changed bundle.
  MyManifest list;
  for (auto& ab : manifest.GetABs()) {
    // The unpacked size lets a client see whether the update fits before it writes anything.
    auto item = MyManifest::Item::FromAB(*ab);
    // Taken from the plain bundle; the record's own size is the packed one.
    item.unpackedSize = kib(fs::file_size(out / "bundles" / ab->bundle));
    list.Add(std::move(item));
  }
  if (!options.previous.empty()) {
    const fs::path prev(options.previous);
    auto previous = FullManifest::Read((prev / "manifest").string());
    if (!previous) return "no manifest in the previous build " + prev.string();
    std::vector<std::pair<std::shared_ptr<AB>, std::string>> changed;  // record, old hash
    for (auto& ab : manifest.GetABs()) {
      auto old = previous->Get(ab->bundle);
      // A new bundle has nothing to patch from and an unchanged one needs no patch, so neither is
      // listed.
      if (old && old->hash && old->hash != ab->hash) changed.emplace_back(ab, *old->hash);
    }
    if (auto e = forEachAtOnce(changed.size(), options.jobs, [&](size_t i) -> std::optional<std::string> {
          const auto& [ab, oldHash] = changed[i];
          const fs::path oldFile = prev / "bundles" / ab->bundle;
          // The patch is filed under the old digest, so it has to be made from exactly that file.
          // A missing or unreadable file gives no digest and is refused here too.
          if (Md5::OfFile(oldFile.string()) != oldHash) return "previous bundle " + oldFile.string() + " does not match its hash";
          return BundleTool::Diff(oldFile.string(), (out / "bundles" / ab->bundle).string(),
                                  (cdn / "Patches" / oldHash).string());
        }))
      return e;
    // The patch sizes are known only now that all diffs are done, and the list and the log are
    // filled by this one thread.
    for (const auto& [ab, oldHash] : changed) {
      list.SetPatch(oldHash, kib(fs::file_size(cdn / "Patches" / oldHash)));
      log << "patch " << ab->bundle << " " << oldHash << " -> " << *ab->hash << "\n";
    }
  } else {
    list.ClearPatches();
  }
  if (!list.WriteTo((out / "serverlist").string())) return "cannot write the server list";
  if (signKey) {
    if (auto e = signFile(out / "serverlist", ManifestSignature::Kind::ServerList, *signKey)) return e;
    // The 64-byte key is a 32-byte seed followed by the 32-byte public key, so the same constant
    // serves as the offset and as the length.
    const uint8_t* pub = signKey->data() + ManifestSignature::kPublicKeyBytes;  // the key pair's public half
    log << "signed serverlist and manifest2 for the public key "
        << ManifestSignature::ToText(pub, ManifestSignature::kPublicKeyBytes) << "\n";
    // The key is overwritten after its last use; both signatures have been made by then.
    std::fill(signKey->begin(), signKey->end(), uint8_t{0});
  }
  // Packed after signing, like the manifest, but placed in OUT itself and not in the cdn folder.
  if (auto e = LzmaAloneWriter::EncodeFile((out / "serverlist").string(), (out / "serverlist.lzma").string())) return *e;

  // The in-package copies: required bundles unless a description says otherwise.
  FullManifest inpack;
  for (auto& ab : manifest.GetABs()) {
    const auto& source = content->bundles.at(ab->bundle);
    // Without a setting, priority 9 goes into the package and 10 does not. "package": true brings
    // in a bundle of priority 30, and false keeps out one of priority 0.
    if (!source.package.value_or(ab->priority <= 9)) continue;
    fs::copy_file(cdn / ab->bundle, out / "package" / ab->bundle, fs::copy_options::overwrite_existing, ec);
    if (ec) return "cannot copy " + ab->bundle + " into the package: " + ec.message();
    // A copy of the record, so the two manifests do not share one.
    inpack.AddAB(ab->Copy());
  }
  // The image line is taken over whole, including images of bundles that are not in the package.
  inpack.SetImageString(manifest);
  if (!inpack.WriteTo((out / "package" / "manifest_in").string())) return "cannot write manifest_in";

  // Comes before the videos, because makeVideo looks for its font file in the copied folder.
  if (!content->resources.empty()) {
    fs::copy(content->resources, out / "resources", fs::copy_options::recursive, ec);
    if (ec) return "cannot copy the resources: " + ec.message();
  }
  for (auto& [name, settings] : content->videos.items()) {
    if (auto problem = makeVideo(name, settings, out / "resources", log)) return problem;
  }
  for (auto& [name, candidates] : content->fonts.items()) {
    if (auto problem = copyFont(name, candidates, out / "resources", log)) return problem;
  }
  return std::nullopt;
}
