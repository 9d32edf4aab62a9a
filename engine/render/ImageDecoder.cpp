#include "engine/render/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace engine {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A progressive JPEG may hold any number of scans, each a full pass over the image: a hostile
// file with thousands of them takes minutes to decode. Real images have a dozen at most.
constexpr int kMaxJpegScans = 500;
// What libjpeg may allocate for one image (an 8192 x 8192 progressive image needs about 400 MiB).
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;

bool sizeFits(uint32_t width, uint32_t height, int maxSize) {
  return width >= 1 && height >= 1 && width <= static_cast<uint32_t>(maxSize) && height <= static_cast<uint32_t>(maxSize);
}

std::nullopt_t fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// decoder's frame, which holds no object with a destructor between the jump and its target.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}  // warnings (a corrupt but decodable stream) are not errors

void jpegScanLimit(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxJpegScans) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(err->message, sizeof(err->message), "JPEG with more than %d scans", kMaxJpegScans);
    std::longjmp(err->jump, 1);
  }
}

// Decodes into `out`, which the caller sized from the header. Returns false with the message
// in err->message. Kept free of C++ objects, as error_exit jumps out of it.
bool jpegDecodeInto(jpeg_decompress_struct* cinfo, JpegError* err, uint8_t* out, int width, int height) {
  if (setjmp(err->jump)) return false;
  jpeg_start_decompress(cinfo);
  if (static_cast<int>(cinfo->output_width) != width || static_cast<int>(cinfo->output_height) != height ||
      cinfo->output_components != 4) {
    std::snprintf(err->message, sizeof(err->message), "unexpected JPEG output format");
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  while (cinfo->output_scanline < cinfo->output_height) {
    // Files hold the top row first, the texture the bottom row first.
    JSAMPROW row = out + static_cast<size_t>(height - 1 - static_cast<int>(cinfo->output_scanline)) * rowBytes;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
      std::snprintf(err->message, sizeof(err->message), "truncated JPEG");
      return false;
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

// Makes the decompressor (its allocations can fail too).
bool jpegCreate(jpeg_decompress_struct* cinfo, JpegError* err) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  return true;
}

// Attaches the bytes and reads the header; false with the message on failure.
bool jpegReadHeader(jpeg_decompress_struct* cinfo, JpegError* err, std::span<const uint8_t> encoded) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(cinfo, encoded.data(), static_cast<unsigned long>(encoded.size()));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(err->message, sizeof(err->message), "no JPEG image");
    return false;
  }
  cinfo->out_color_space = JCS_EXT_RGBA;
  return true;
}

}  // namespace

std::optional<DecodedImage> ImageDecoder::Decode(std::span<const uint8_t> encoded, int maxSize, std::string* error) {
  if (encoded.size() >= sizeof(kPngSignature) && std::memcmp(encoded.data(), kPngSignature, sizeof(kPngSignature)) == 0)
    return DecodePng(encoded, maxSize, error);
  if (encoded.size() >= 3 && encoded[0] == 0xFF && encoded[1] == 0xD8 && encoded[2] == 0xFF)
    return DecodeJpeg(encoded, maxSize, error);
  return fail(error, "not an image (neither PNG nor JPEG)");
}

std::optional<DecodedImage> ImageDecoder::DecodePng(std::span<const uint8_t> encoded, int maxSize, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, encoded.data(), encoded.size())) {
    std::string why = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return fail(error, why);
  }
  if (!sizeFits(image.width, image.height, maxSize)) {
    png_image_free(&image);
    return fail(error, "image size out of range");
  }
  image.format = PNG_FORMAT_RGBA;
  DecodedImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A negative stride stores the bottom row first, as the texture keeps its rows.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), stride, nullptr)) {
    std::string why = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return fail(error, why);
  }
  return out;
}

std::optional<DecodedImage> ImageDecoder::DecodeJpeg(std::span<const uint8_t> encoded, int maxSize, std::string* error) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  std::memset(&cinfo, 0, sizeof(cinfo));
  std::memset(&err, 0, sizeof(err));
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegQuiet;
  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof(progress));
  progress.progress_monitor = jpegScanLimit;
  std::optional<DecodedImage> result;
  std::string why;
  const bool created = jpegCreate(&cinfo, &err);
  if (created) {
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
  }
  if (!created) {
    why = std::string("cannot decode JPEG: ") + err.message;
  } else if (!jpegReadHeader(&cinfo, &err, encoded)) {
    why = std::string("bad JPEG: ") + err.message;
  } else if (!sizeFits(cinfo.image_width, cinfo.image_height, maxSize)) {
    why = "image size out of range";
  } else {
    DecodedImage out;
    out.width = static_cast<int>(cinfo.image_width);
    out.height = static_cast<int>(cinfo.image_height);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    if (jpegDecodeInto(&cinfo, &err, out.rgba.data(), out.width, out.height))
      result = std::move(out);
    else
      why = std::string("bad JPEG: ") + err.message;
  }
  jpeg_destroy_decompress(&cinfo);
  if (!result) return fail(error, why);
  return result;
}

}  // namespace engine
