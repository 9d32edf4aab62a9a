/*
 * Carries out the commands that pack, list, compress, patch, sign and check content files. The
 * functions share no state of their own; they pass paths to the engine and client libraries and
 * turn a failure into a text for the user. Commands that read a bundle or a manifest first find
 * out from the bytes what they were given, so that a packed file leads to a hint and not to a
 * parser error. Diff starts an external program through Run, while Patch works inside the process.
 * KeyGen writes the key file that ReadSecretKey reads back, and Verify takes the public half.
 */
#include "tools/bundletool/BundleTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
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
#include "client/update/ManifestSignature.h"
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

// An LZMA-alone header: properties below 225, a dictionary of 4 KiB to 1 GiB, and a real or
// "unknown" size. Enough to tell a packed file from a bundle or a manifest and say so.
bool looksPacked(const std::string& bytes) {
  // The properties byte is (pb * 5 + lp) * 9 + lc, which is at most 224. A header takes 13 bytes:
  // one for the properties, four for the dictionary and eight for the size.
  if (bytes.size() < 13 || static_cast<unsigned char>(bytes[0]) >= 225) return false;
  uint32_t dictionary = 0;
  // The number is stored lowest byte first, so it is read from byte 4 down to byte 1: 00 00 80 00
  // gives 0x800000, which is 8 MiB.
  for (int i = 4; i >= 1; --i) dictionary = dictionary << 8 | static_cast<unsigned char>(bytes[i]);
  // Encoders write a dictionary of 2^n or 3 * 2^(n-1) bytes.
  const uint32_t low = dictionary & (~dictionary + 1);
  // `low` is the lowest set bit. 8 MiB equals its own lowest bit, and 12 MiB is three times its
  // lowest bit of 4 MiB; 5 MiB has a lowest bit of 1 MiB and is refused. The shape has at most two
  // bits set, so four characters of plain text cannot pass for a dictionary size.
  const bool shaped = dictionary == low || dictionary == 3 * (low);
  uint64_t size = 0;
  for (int i = 12; i >= 5; --i) size = size << 8 | static_cast<unsigned char>(bytes[i]);
  // All ones stands for an unknown size; a real one has to be below 2^40. A dictionary of zero
  // gets past the shape test and is stopped by the lower bound here.
  return shaped && dictionary >= 4096 && dictionary <= (1u << 30) && (size == ~uint64_t{0} || size < (1ull << 40));
}

std::optional<std::string> readHead(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(count, '\0');
  in.read(head.data(), static_cast<std::streamsize>(count));
  // A file shorter than `count` gives a shorter string, not one padded with zeros, so looksPacked
  // can refuse it by its length.
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

std::string packedHint(const std::string& path) {
  return path + " is packed (LZMA-alone); unpack it first: bundletool unpack " + path + " " + path + ".unpacked";
}

// A parser's message may quote the input: keep it one printable line of reasonable length.
std::string printable(std::string text) {
  // Line feeds and tabs are replaced too, which keeps the message on one line. Bytes from 0x80 up
  // stay as they are.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = '?';
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return text;
}

}  // namespace

// Adds every regular file below `dir` to a writer and writes the bundle at the end, so a refused
// path leaves `out` untouched.
std::optional<std::string> BundleTool::Pack(const std::string& dir, const std::string& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "not a folder: " + dir;
  std::vector<fs::path> files;
  // With an error code the iterator reports a failure through `ec` and ends. The test after the
  // loop then refuses the folder, where a bundle of only the files seen so far would look
  // complete.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) return "cannot read " + dir + ": " + ec.message();
  // The file system gives the entries in no fixed order; sorting makes the same folder add its
  // files in the same order each time.
  std::sort(files.begin(), files.end());
  engine::BundleWriter writer;
  for (const auto& file : files) {
    // generic_string puts '/' between the parts, whatever the platform uses.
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
  if (!b) {
    // The head is read only after the bundle failed to open, to explain why. 13 bytes are all that
    // looksPacked needs.
    if (auto head = readHead(bundle, 13); head && looksPacked(*head)) return packedHint(bundle);
    return bundle + ": " + error;
  }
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
  // Held until the function returns, so decodes that take this lock run one after another.
  std::lock_guard guard(lzma::LockObj);
  // The decoder may fail without a text, and the caller still needs something to show.
  if (lzma::LzmaUtilDecode(in, out, error) != lzma::kSuccess) return in + ": " + (error.empty() ? "cannot unpack" : error);
  return std::nullopt;
}

std::optional<std::string> BundleTool::Patch(const std::string& oldFile, const std::string& patch, const std::string& newFile) {
  if (auto error = BSDiffPatch::ApplyFiles(oldFile, patch, newFile)) return patch + ": " + *error;
  return std::nullopt;
}

// `argv` must not be empty, as its first item names the program. The pointers in `args` borrow the
// strings of `argv`, which outlive the call.
std::optional<std::string> BundleTool::Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The list of arguments has to end with a null pointer.
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches the PATH and returns the error number itself instead of setting errno.
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return "cannot run " + argv[0] + ": " + std::strerror(rc);
  int status = 0;
  // A signal can interrupt the wait. Waiting again keeps the child's exit status from being lost.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return "cannot wait for " + argv[0];
  // A program ended by a signal has no exit code and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return argv[0] + " failed";
  return std::nullopt;
}

std::optional<std::string> BundleTool::Diff(const std::string& oldFile, const std::string& newFile, const std::string& patch) {
  std::error_code ec;
  // Both files are checked before bsdiff starts, so the message names the file at fault.
  for (const auto* f : {&oldFile, &newFile}) {
    auto size = fs::file_size(*f, ec);
    if (ec) return "cannot read " + *f;
    if (size == 0) return "bsdiff cannot map the empty file " + *f;
  }
  return Run({"bsdiff", oldFile, newFile, patch});
}

// Tells the two formats apart by their content, not by the file name, then parses the text and
// prints one line for each bundle.
std::optional<std::string> BundleTool::Manifest(const std::string& file, std::ostream& out) {
  auto text = readText(file);
  if (!text) return "cannot read " + file;
  // This test comes before the one for zero bytes, because a packed header usually holds some and
  // would get the less helpful message.
  if (looksPacked(*text)) return packedHint(file);
  if (text->find('\0') != std::string::npos) return file + " holds binary data, not a manifest or a server bundle list";
  // A full manifest has one record per line; a server bundle list is one line of '='-ended items.
  const bool fullManifest = text->find('\n') != std::string::npos && text->find(",,") == std::string::npos;
  // A text without a line feed, or with two commas in a row, goes on to the server bundle list
  // parser below.
  if (fullManifest) {
    FullManifest manifest;
    auto result = manifest.ReadFrom(*text);
    if (!result) return file + ": " + printable(result.error);
    // Text that parses but yields no record is most likely the wrong file. An empty manifest of
    // blanks and line feeds alone is accepted.
    if (manifest.GetABs().empty() && text->find_first_not_of(" \t\r\n") != std::string::npos)
      return file + " holds no bundle records: is it a manifest (\"manifest2\", \"manifest_\", \"manifest_in\") or a "
                    "server bundle list (\"serverlist\")?";
    out << "full manifest: " << manifest.GetABs().size() << " bundles" << (manifest.IsSimplified() ? ", simplified" : "")
        << '\n';
    for (auto& ab : manifest.GetABs()) {
      out << ab->bundle << " priority=" << ab->priority << " size=" << ab->size << "KiB hash=" << ab->hash.value_or("")
          << " assets=" << ab->assets.size() << " dependencies=";
      for (size_t i = 0; i < ab->dependencies.size(); ++i) out << (i ? "," : "") << ab->dependencies[i];
      out << '\n';
    }
    if (auto images = manifest.GetTexInfos()) out << "images: " << images->size() << '\n';
    // The image line is there but did not parse. The bundles have been printed by then, so the
    // output is useful even with this error.
    if (manifest.GetImageLine() && !manifest.GetTexInfos()) return file + ": unreadable image line";
    return std::nullopt;
  }
  HelpLuaCommon::AssetsRes::ParseResult result;
  auto list = MyManifest::Parse(*text, &result);
  if (!list) return file + ": " + printable(result.error);
  out << "server bundle list: " << list->Count() << " bundles\n";
  for (auto* item : list->Items())
    out << item->bundle << " priority=" << item->priority << " size=" << item->size << "KiB hash=" << item->hash.value_or("")
        << '\n';
  if (auto& patches = list->GetPatches())
    for (auto& [hash, size] : *patches) out << "patch " << hash << ' ' << size << "KiB\n";
  return std::nullopt;
}

namespace {

// Writes `text` to a new file that only its owner can read; fails when the file exists.
std::optional<std::string> writePrivateFile(const std::string& path, const std::string& text) {
  // O_EXCL makes the check and the creation one step, so a file that appears after KeyGen's own
  // check is not overwritten. O_NOFOLLOW refuses a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create " + path + ": " + std::strerror(errno);
  // The umask can take bits away from the mode given to open; this sets exactly 0600.
  bool ok = ::fchmod(fd, 0600) == 0;
  size_t done = 0;
  // write may take only part of the text, so `done` moves on by what was accepted. An interrupted
  // call is repeated, and a result of zero counts as a failure so that the loop ends.
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The call stands before `ok` in both lines, so the file is synced and closed even when an
  // earlier step failed.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // A partly written key is removed; left behind, it would also stop the next attempt, which
  // refuses existing files.
  if (!ok) {
    ::unlink(path.c_str());
    return "cannot write " + path;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BundleTool::KeyGen(const std::string& out, std::ostream& log) {
  const std::string pub = out + ".pub";
  std::error_code ec;
  // symlink_status looks at the link itself, so a link that points nowhere counts as existing too.
  for (const auto* path : {&out, &pub})
    if (fs::exists(fs::symlink_status(*path, ec))) return *path + " exists; a key is never replaced (remove it first)";
  auto pair = ManifestSignature::Generate();
  if (!pair) return "cannot make a key: the signature library does not start";
  std::string secret = ManifestSignature::ToText(pair->secretKey.data(), pair->secretKey.size()) + "\n";
  auto error = writePrivateFile(out, secret);
  // Both copies are overwritten before `error` is looked at, so a failed write passes through here
  // as well.
  std::fill(secret.begin(), secret.end(), '\0');
  std::fill(pair->secretKey.begin(), pair->secretKey.end(), uint8_t{0});
  if (error) return error;
  const std::string publicText = ManifestSignature::ToText(pair->publicKey.data(), pair->publicKey.size());
  {
    std::ofstream file(pub, std::ios::binary);
    file << publicText << "\n";
    // The stream buffers its output, so a full disk may not show until the flush.
    if (!file.flush()) return "cannot write " + pub;
  }
  log << "secret key " << out << " (mode 0600: keep it private, sign with bundletool build --sign " << out << ")\n"
      << "public key " << pub << ": " << publicText << "\n"
      << "clients check with the setting update.public_key=" << publicText << "\n";
  return std::nullopt;
}

// `key` is changed only on success.
std::optional<std::string> BundleTool::ReadSecretKey(const std::string& path, std::array<uint8_t, 64>& key) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return "cannot read the key " + path + ": " + std::strerror(errno);
  // The file type is checked before the read, since reading a pipe could wait without end.
  if (!S_ISREG(st.st_mode)) return "the key " + path + " is not a file";
  // A key file is one short line; the limit keeps a mistaken path to a large file from being read
  // into memory.
  if (st.st_size > 4096) return path + " is not a key written by bundletool keygen";
  auto text = readText(path);
  if (!text) return "cannot read the key " + path;
  auto parsed = ManifestSignature::ParseSecretKey(*text);
  std::fill(text->begin(), text->end(), '\0');
  if (!parsed) return path + " is not a secret key written by bundletool keygen";
  key = *parsed;
  std::fill(parsed->begin(), parsed->end(), uint8_t{0});
  return std::nullopt;
}

std::optional<std::string> BundleTool::Verify(const std::string& file, const std::string& publicKey, std::ostream& out) {
  std::error_code ec;
  std::string keyText = publicKey;
  // An existing file of that name wins; otherwise the argument itself is taken as the key's text.
  if (fs::is_regular_file(publicKey, ec)) {
    auto text = readText(publicKey);
    if (!text) return "cannot read " + publicKey;
    keyText = *text;
  }
  auto key = ManifestSignature::ParsePublicKey(keyText);
  if (!key) return publicKey + " is neither a KEY.pub file nor a Base64 public key";
  auto text = readText(file);
  if (!text) return "cannot read " + file;
  if (looksPacked(*text)) return packedHint(file);
  // A server bundle list ends with "=", a full manifest with a line feed.
  const bool list = !text->empty() && text->back() == '=';
  // The kind comes from the last byte alone, so an empty file is treated as a full manifest. It is
  // passed to the check together with the text.
  const auto kind = list ? ManifestSignature::Kind::ServerList : ManifestSignature::Kind::FullManifest;
  if (auto problem = ManifestSignature::Verify(*text, kind, *key)) return file + ": " + *problem;
  out << file << ": the " << (list ? "server bundle list" : "full manifest") << "'s signature verifies\n";
  return std::nullopt;
}
