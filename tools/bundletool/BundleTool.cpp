#include "tools/bundletool/BundleTool.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/assets/FullManifest.h"
#include "client/assets/MyManifest.h"
#include "client/update/BSDiffPatch.h"
#include "client/update/LzmaAloneWriter.h"
#include "client/update/lzma.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"

extern char** environ;

namespace fs = std::filesystem;
using HelpLuaCommon::AssetsRes::FullManifest;
using HelpLuaCommon::AssetsRes::MyManifest;

namespace {

const char* kindName(engine::AssetKind kind) {
  switch (kind) {
    case engine::AssetKind::Text: return "text";
    case engine::AssetKind::Texture: return "texture";
    case engine::AssetKind::Audio: return "audio";
    case engine::AssetKind::Object: return "object";
  }
  return "?";
}

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::string> BundleTool::Pack(const std::string& dir, const std::string& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "not a folder: " + dir;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) return "cannot read " + dir + ": " + ec.message();
  std::sort(files.begin(), files.end());
  engine::BundleWriter writer;
  for (const auto& file : files) {
    const std::string rel = fs::relative(file, dir).generic_string();
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!writer.Add(rel, std::move(bytes))) return "cannot add " + rel + " (invalid or duplicate path)";
  }
  std::string error;
  if (!writer.WriteTo(out, &error)) return error;
  return std::nullopt;
}

std::optional<std::string> BundleTool::List(const std::string& bundle, std::ostream& out) {
  std::string error;
  auto b = engine::AssetBundle::Open(bundle, &error);
  if (!b) return bundle + ": " + error;
  for (const auto& name : b->GetAllAssetNames()) {
    const auto* e = b->FindEntry(name);
    out << name << ' ' << kindName(e->kind) << ' ' << e->size << '\n';
  }
  b->Unload(false);
  return std::nullopt;
}

std::optional<std::string> BundleTool::Compress(const std::string& in, const std::string& out) {
  return LzmaAloneWriter::EncodeFile(in, out);
}

std::optional<std::string> BundleTool::Unpack(const std::string& in, const std::string& out) {
  std::string error;
  std::lock_guard guard(lzma::LockObj);
  if (lzma::LzmaUtilDecode(in, out, error) != lzma::kSuccess) return in + ": " + (error.empty() ? "cannot unpack" : error);
  return std::nullopt;
}

std::optional<std::string> BundleTool::Patch(const std::string& oldFile, const std::string& patch, const std::string& newFile) {
  return BSDiffPatch::ApplyFiles(oldFile, patch, newFile);
}

std::optional<std::string> BundleTool::Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return "cannot run " + argv[0] + ": " + std::strerror(rc);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return "cannot wait for " + argv[0];
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return argv[0] + " failed";
  return std::nullopt;
}

std::optional<std::string> BundleTool::Diff(const std::string& oldFile, const std::string& newFile, const std::string& patch) {
  std::error_code ec;
  for (const auto* f : {&oldFile, &newFile}) {
    auto size = fs::file_size(*f, ec);
    if (ec) return "cannot read " + *f;
    if (size == 0) return "bsdiff cannot map the empty file " + *f;
  }
  return Run({"bsdiff", oldFile, newFile, patch});
}

std::optional<std::string> BundleTool::Manifest(const std::string& file, std::ostream& out) {
  auto text = readText(file);
  if (!text) return "cannot read " + file;
  // A full manifest has one record per line; a server bundle list is one line of '='-ended items.
  const bool fullManifest = text->find('\n') != std::string::npos && text->find(",,") == std::string::npos;
  if (fullManifest) {
    FullManifest manifest;
    auto result = manifest.ReadFrom(*text);
    if (!result) return file + ": " + result.error;
    out << "full manifest: " << manifest.GetABs().size() << " bundles" << (manifest.IsSimplified() ? ", simplified" : "")
        << '\n';
    for (auto& ab : manifest.GetABs()) {
      out << ab->bundle << " priority=" << ab->priority << " size=" << ab->size << "KiB hash=" << ab->hash.value_or("")
          << " assets=" << ab->assets.size() << " dependencies=";
      for (size_t i = 0; i < ab->dependencies.size(); ++i) out << (i ? "," : "") << ab->dependencies[i];
      out << '\n';
    }
    if (auto images = manifest.GetTexInfos()) out << "images: " << images->size() << '\n';
    if (manifest.GetImageLine() && !manifest.GetTexInfos()) return file + ": unreadable image line";
    return std::nullopt;
  }
  HelpLuaCommon::AssetsRes::ParseResult result;
  auto list = MyManifest::Parse(*text, &result);
  if (!list) return file + ": " + result.error;
  out << "server bundle list: " << list->Count() << " bundles\n";
  for (auto* item : list->Items())
    out << item->bundle << " priority=" << item->priority << " size=" << item->size << "KiB hash=" << item->hash.value_or("")
        << '\n';
  if (auto& patches = list->GetPatches())
    for (auto& [hash, size] : *patches) out << "patch " << hash << ' ' << size << "KiB\n";
  return std::nullopt;
}
