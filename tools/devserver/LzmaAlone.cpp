/*
 * Converts between plain bytes and LZMA-alone files through liblzma, keeping no state between
 * calls. Pack writes the header by hand and appends the raw encoder's output to it, while Unpack
 * peeks at the size field and then hands the whole input to liblzma's own LZMA-alone decoder. Both
 * pump data through a 64 KiB stack buffer until liblzma answers something other than LZMA_OK, and
 * only LZMA_STREAM_END counts as success.
 */
#include "tools/devserver/LzmaAlone.h"

#include <lzma.h>

namespace devserver {

std::optional<std::string> LzmaAlone::Pack(std::string_view data, uint32_t preset) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, preset)) return std::nullopt;
  // With the size known, the raw encoder leaves out the end marker, as the header promises.
  options.ext_flags = 0;
  options.ext_size_low = static_cast<uint32_t>(data.size());
  options.ext_size_high = static_cast<uint32_t>(static_cast<uint64_t>(data.size()) >> 32);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters) != LZMA_OK) return std::nullopt;

  std::string out(13, '\0');
  // Packs three settings into one byte: preset 6 has pb 2, lp 0 and lc 3, which gives (2 * 5 + 0)
  // * 9 + 3 = 93, or 0x5D.
  out[0] = static_cast<char>((options.pb * 5 + options.lp) * 9 + options.lc);
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<char>((options.dict_size >> (8 * i)) & 0xFF);
  const uint64_t size = data.size();
  for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);

  stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
  stream.avail_in = data.size();
  uint8_t buffer[1 << 16];
  lzma_ret ret = LZMA_OK;
  do {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    ret = lzma_code(&stream, LZMA_FINISH);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream.avail_out);
  } while (ret == LZMA_OK);
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END) return std::nullopt;
  return out;
}

std::optional<std::string> LzmaAlone::Unpack(std::string_view packed, uint64_t maxBytes) {
  if (packed.size() < 13) return std::nullopt;
  uint64_t declared = 0;
  for (int i = 0; i < 8; ++i) declared |= static_cast<uint64_t>(static_cast<uint8_t>(packed[5 + i])) << (8 * i);
  // All bits set means the size is unknown, so only a real size can be refused before decoding
  // starts.
  if (declared != UINT64_MAX && declared > maxBytes) return std::nullopt;
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<const uint8_t*>(packed.data());
  stream.avail_in = packed.size();
  std::string out;
  uint8_t buffer[1 << 16];
  lzma_ret ret = LZMA_OK;
  do {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    ret = lzma_code(&stream, LZMA_FINISH);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream.avail_out);
    // An unknown size gives no early bound, so growth is checked after every buffer; out passes
    // maxBytes by at most 64 KiB before the loop ends.
    if (out.size() > maxBytes) ret = LZMA_MEMLIMIT_ERROR;
  } while (ret == LZMA_OK);
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace devserver
