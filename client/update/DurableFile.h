#pragma once
// Putting a finished file in its place so that a crash or a power cut leaves either the old file
// or the complete new one: the new file is flushed to disk, renamed over the old one, and the
// folder is flushed so the rename itself survives. Also the reasons file writes fail, in words a
// log reader acts on (disk full, read-only), and the free space of a folder.
#include <cstdint>
#include <optional>
#include <string>

class DurableFile {
 public:
  // Flushes `from` to disk, renames it to `to` and flushes `to`'s folder. On failure `from` is
  // removed, `to` is left as it was and the reason is returned.
  static std::optional<std::string> Publish(const std::string& from, const std::string& to);
  // Flushes a file's content to disk; false when it cannot be opened or flushed.
  static bool Sync(const std::string& path);
  // Flushes a folder's entries (after a rename or an unlink in it).
  static void SyncFolder(const std::string& folder);
  // Bytes a non-privileged writer may still put into `folder`'s file system; none when unknown.
  static std::optional<uint64_t> FreeBytes(const std::string& folder);
  // The reason for an errno value: "disk full", "read-only disk", otherwise the system's text.
  static std::string Reason(int error);
};
