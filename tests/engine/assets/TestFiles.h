#pragma once
// Temporary folders and small asset bytes shared by the asset tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "tests/support/TestFolder.h"

namespace testfiles {

// The test's own folder, removed when it passes (see TestFolder).
inline TestFolder TempDir(const std::string& tag) { return TestFolder("engassets-" + tag); }

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> Png(int w, int h, engine::Color32 colour) {
  auto t = engine::Texture2D::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, colour);
  return t->EncodeToPNG();
}

inline std::vector<uint8_t> Wav(int frames) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {  // byte by byte: GCC 12 reads a four-byte insert as an overflow
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  put(36 + frames * 2, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(8000, 4);
  put(16000, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(frames * 2, 4);
  for (int i = 0; i < frames; ++i) put(static_cast<uint32_t>(i), 2);
  return out;
}

}  // namespace testfiles
