/*
 * Turns a clip, read from a file path or from bytes in memory, into RGBA frames and PCM audio
 * through FFmpeg functions looked up at run time. Open builds a State with the demuxer, the codec
 * and their buffers; Next then pulls packets from the demuxer, feeds the codec and converts one
 * finished frame per call. DecodeAudio reads through the same demuxer with a codec of its own, so
 * it moves the read position and ends with Rewind. FFmpeg calls go through Ff(), whose error has
 * to be checked before the first of them.
 */
#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine/assets/VideoClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/SharedLibrary.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// FFmpeg and the many libraries it needs are loaded when the first clip opens, not when the
// program starts: binding them costs every start about 60 ms, and most runs play no video.
#define VIDEO_FFMPEG_FUNCTIONS(X) \
  X(avutil, av_frame_alloc) \
  X(avutil, av_frame_free) \
  X(avutil, av_frame_unref) \
  X(avutil, av_freep) \
  X(avutil, av_get_packed_sample_fmt) \
  X(avutil, av_malloc) \
  X(avutil, av_sample_fmt_is_planar) \
  X(avutil, av_strerror) \
  X(avcodec, av_packet_alloc) \
  X(avcodec, av_packet_free) \
  X(avcodec, av_packet_unref) \
  X(avcodec, avcodec_alloc_context3) \
  X(avcodec, avcodec_find_decoder) \
  X(avcodec, avcodec_flush_buffers) \
  X(avcodec, avcodec_free_context) \
  X(avcodec, avcodec_open2) \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_receive_frame) \
  X(avcodec, avcodec_send_packet) \
  X(avformat, av_find_best_stream) \
  X(avformat, av_read_frame) \
  X(avformat, av_seek_frame) \
  X(avformat, avformat_alloc_context) \
  X(avformat, avformat_close_input) \
  X(avformat, avformat_find_stream_info) \
  X(avformat, avformat_open_input) \
  X(avformat, avio_alloc_context) \
  X(avformat, avio_context_free) \
  X(swscale, sws_freeContext) \
  X(swscale, sws_getCachedContext) \
  X(swscale, sws_scale)

// Each function member takes its type from the FFmpeg headers, so calls through the table are
// type-checked like direct ones. A member stays null if loading stopped before reaching it.
struct FfmpegApi {
#define VIDEO_FFMPEG_MEMBER(lib, name) decltype(&::name) name = nullptr;
  VIDEO_FFMPEG_FUNCTIONS(VIDEO_FFMPEG_MEMBER)
#undef VIDEO_FFMPEG_MEMBER
  std::string error;  // why it could not be loaded; empty when every function was found
};

FfmpegApi LoadFfmpeg() {
  FfmpegApi api;
  const std::pair<const char*, int> libraries[] = {{"avutil", LIBAVUTIL_VERSION_MAJOR},
                                                   {"avcodec", LIBAVCODEC_VERSION_MAJOR},
                                                   {"avformat", LIBAVFORMAT_VERSION_MAJOR},
                                                   {"swscale", LIBSWSCALE_VERSION_MAJOR}};
  std::unordered_map<std::string, std::pair<void*, std::string>> handles;  // the library and its file
  for (const auto& [lib, major] : libraries) {
    // The major version of the headers is part of the file name, since struct layouts may differ
    // between majors: with LIBAVUTIL_VERSION_MAJOR at 58 the file is libavutil.so.58.
    const std::string file = std::string("lib") + lib + ".so." + std::to_string(major);
    void* handle = SharedLibrary::Open(file, api.error);
    if (!handle) return api;
    handles[lib] = {handle, file};
  }
#define VIDEO_FFMPEG_FIND(lib, name) \
  if (!SharedLibrary::Find(handles[#lib].first, handles[#lib].second, #name, api.name, api.error)) return api;
  VIDEO_FFMPEG_FUNCTIONS(VIDEO_FFMPEG_FIND)
#undef VIDEO_FFMPEG_FIND
  return api;  // the libraries stay loaded for the rest of the process
}

// The table is built on the first call and kept, a failed one too, so loading is not tried again
// in this process.
const FfmpegApi& Ff() {
  static const FfmpegApi api = LoadFfmpeg();
  return api;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  Ff().av_strerror(code, text, sizeof text);
  return text;
}

// A clip held in memory is read through these callbacks.
struct MemoryReader {
  // Points at the clip's own bytes without a copy, so the clip must outlive the decoder.
  const std::vector<uint8_t>* bytes = nullptr;
  int64_t position = 0;

  // Reports the end as AVERROR_EOF, as FFmpeg expects, not as 0. With 100 bytes and position 90, a
  // request for 64 returns 10 and the next one AVERROR_EOF.
  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* r = static_cast<MemoryReader*>(opaque);
    int64_t left = static_cast<int64_t>(r->bytes->size()) - r->position;
    if (left <= 0) return AVERROR_EOF;
    int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, r->bytes->data() + r->position, static_cast<size_t>(n));
    r->position += n;
    return n;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(opaque);
    const auto size = static_cast<int64_t>(r->bytes->size());
    if (whence == AVSEEK_SIZE) return size;
    // The mask drops flag bits such as AVSEEK_FORCE that may come with whence. For 100 bytes,
    // SEEK_END with offset -10 gives 90.
    int64_t base = (whence & 3) == SEEK_CUR ? r->position : (whence & 3) == SEEK_END ? size : 0;
    int64_t target = base + offset;
    // A target equal to size is allowed, and the next Read then reports the end. A refused seek
    // leaves position unchanged.
    if (target < 0 || target > size) return -1;
    r->position = target;
    return target;
  }
};

// Integer formats are scaled to about -1 to 1; float formats pass as they are and may go beyond,
// so DecodeAudio clamps. A format outside the switch reads as silence.
float SampleAt(const AVFrame* f, int channel, int index, int channels) {
  const auto format = static_cast<AVSampleFormat>(f->format);
  const bool planar = Ff().av_sample_fmt_is_planar(format);
  const uint8_t* plane = f->extended_data[planar ? channel : 0];
  // Planar audio has a plane per channel, packed audio interleaves the channels in plane 0: in
  // packed stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
  const int at = planar ? index : index * channels + channel;
  switch (Ff().av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (plane[at] - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(plane)[at] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const int32_t*>(plane)[at] / 2147483648.0);
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(plane)[at];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(plane)[at]);
    default: return 0.0f;
  }
}

}  // namespace

// FFmpeg keeps the address of reader, so a State must stay where it was created; passing on the
// unique_ptr does not move it. Create one only after Ff().error was found empty, because the
// destructor calls through the table.
struct VideoDecoder::State {
  MemoryReader reader;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  // Set when the file has run out and the codec is handing out the frames it held back; Rewind
  // clears it.
  bool draining = false;
  std::vector<uint8_t> scratch;  // the scaler's output

  // Also runs for a half-built State when Open fails midway, which works because these FFmpeg free
  // functions accept null.
  ~State() {
    Ff().sws_freeContext(scaler);
    Ff().av_frame_free(&frame);
    Ff().av_packet_free(&packet);
    Ff().avcodec_free_context(&codec);
    Ff().avformat_close_input(&format);
    // avformat_close_input leaves a caller's own io alone, so it is freed here, after the demuxer
    // that reads through it. The buffer is taken from io because FFmpeg may have replaced the one
    // Open passed in.
    if (io) {
      Ff().av_freep(&io->buffer);
      Ff().avio_context_free(&io);
    }
  }
  AVStream* videoStream() const { return format->streams[stream]; }
};

// A clip with a path is read from its file, any other from its bytes. Failures return through
// fail, and the destruction of s then frees whatever had been built.
std::unique_ptr<VideoDecoder> VideoDecoder::Open(const VideoClip& clip, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = clip.name() + ": " + std::move(why);
    return nullptr;
  };
  if (!Ff().error.empty()) return fail("no video decoder: " + Ff().error);
  auto s = std::make_unique<State>();
  s->format = Ff().avformat_alloc_context();
  if (clip.path().empty()) {
    if (clip.bytes().empty()) return fail("the clip is empty");
    s->reader.bytes = &clip.bytes();
    constexpr int kBuffer = 1 << 16;
    auto* buffer = static_cast<uint8_t*>(Ff().av_malloc(kBuffer));
    s->io = Ff().avio_alloc_context(buffer, kBuffer, 0, &s->reader, &MemoryReader::Read, nullptr, &MemoryReader::Seek);
    // Must be set before avformat_open_input, which then reads through the callbacks and needs no
    // url.
    s->format->pb = s->io;
  }
  const char* url = clip.path().empty() ? nullptr : clip.path().c_str();
  if (int rc = Ff().avformat_open_input(&s->format, url, nullptr, nullptr); rc < 0) {
    s->format = nullptr;  // freed by the failed open
    return fail("cannot open: " + AvError(rc));
  }
  if (int rc = Ff().avformat_find_stream_info(s->format, nullptr); rc < 0) return fail("unreadable: " + AvError(rc));
  const AVCodec* decoder = nullptr;
  s->stream = Ff().av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (s->stream < 0 || !decoder) return fail("no video stream");
  s->codec = Ff().avcodec_alloc_context3(decoder);
  Ff().avcodec_parameters_to_context(s->codec, s->videoStream()->codecpar);
  if (int rc = Ff().avcodec_open2(s->codec, decoder, nullptr); rc < 0) return fail("cannot decode: " + AvError(rc));
  if (s->codec->width <= 0 || s->codec->height <= 0 || s->codec->width > Texture2D::kMaxSize ||
      s->codec->height > Texture2D::kMaxSize)
    return fail("frame size " + std::to_string(s->codec->width) + "x" + std::to_string(s->codec->height) +
                " is out of range");
  s->packet = Ff().av_packet_alloc();
  s->frame = Ff().av_frame_alloc();
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(s)));
}

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::width() const { return state_->codec->width; }
int VideoDecoder::height() const { return state_->codec->height; }

// Unknown durations are zero or negative and fall through to the next source. The stream counts in
// its own time base, so 900000 at 1/90000 is 10 seconds; the container counts in AV_TIME_BASE
// units.
double VideoDecoder::length() const {
  const AVStream* v = state_->videoStream();
  if (v->duration > 0) return static_cast<double>(v->duration) * av_q2d(v->time_base);
  if (state_->format->duration > 0) return static_cast<double>(state_->format->duration) / AV_TIME_BASE;
  return 0;
}

// The result is above 0 in every case, which VideoPlayer relies on when it divides by it.
double VideoDecoder::frameRate() const {
  AVRational rate = state_->videoStream()->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = state_->videoStream()->r_frame_rate;
  return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
}

long VideoDecoder::frameCount() const {
  if (state_->videoStream()->nb_frames > 0) return static_cast<long>(state_->videoStream()->nb_frames);
  // Adding 0.5 rounds to the nearest frame: 10 seconds at 29.97 give 299.7 and so 300.
  return static_cast<long>(length() * frameRate() + 0.5);
}

int VideoDecoder::audioTrackCount() const {
  int n = 0;
  for (unsigned i = 0; i < state_->format->nb_streams; ++i)
    if (state_->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++n;
  return n;
}

// Asks the codec for a frame first and feeds it only on EAGAIN, since one packet may yield no
// frame or several. The end of the stream leaves *error untouched, which is how a caller tells it
// from a failure.
std::optional<VideoDecoder::Frame> VideoDecoder::Next(std::string* error) {
  State& s = *state_;
  while (true) {
    int rc = Ff().avcodec_receive_frame(s.codec, s.frame);
    if (rc == 0) break;
    if (rc == AVERROR_EOF) return std::nullopt;
    if (rc != AVERROR(EAGAIN)) {
      if (error) *error = "decoding failed: " + AvError(rc);
      return std::nullopt;
    }
    if (s.draining) return std::nullopt;
    // Feed the decoder the next packet of the video stream.
    while (true) {
      rc = Ff().av_read_frame(s.format, s.packet);
      // A read error counts as the end of the file too. The null packet switches the codec to
      // draining: it gives out its delayed frames, then AVERROR_EOF.
      if (rc < 0) {
        s.draining = true;
        Ff().avcodec_send_packet(s.codec, nullptr);
        break;
      }
      if (s.packet->stream_index == s.stream) {
        rc = Ff().avcodec_send_packet(s.codec, s.packet);
        Ff().av_packet_unref(s.packet);
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
          if (error) *error = "broken packet: " + AvError(rc);
          return std::nullopt;
        }
        break;
      }
      Ff().av_packet_unref(s.packet);
    }
  }
  const int w = s.codec->width, h = s.codec->height;
  if (s.frame->width != w || s.frame->height != h) {
    if (error) *error = "the frame size changed inside the clip";
    Ff().av_frame_unref(s.frame);
    return std::nullopt;
  }
  // The size stays the same and only the pixel format changes. The context is reused as long as
  // size and format match the previous call.
  s.scaler = Ff().sws_getCachedContext(s.scaler, w, h, static_cast<AVPixelFormat>(s.frame->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
  // The scaler's vector code writes whole blocks, past a row's end and past the last row: it
  // gets an aligned, padded buffer of its own, and the rows are copied out of it.
  const int stride = FFALIGN(w * 4, 64);
  // With w = 100 a row takes 400 bytes and the stride becomes 448. Two spare rows take writes past
  // the bottom, and 64 more bytes leave room to shift base to an aligned address. The storage may
  // move on resize, so base is worked out for each frame.
  s.scratch.resize(static_cast<size_t>(stride) * (h + 2) + 64);
  auto* base = reinterpret_cast<uint8_t*>(FFALIGN(reinterpret_cast<uintptr_t>(s.scratch.data()), 64));
  uint8_t* planes[4] = {base, nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  if (!s.scaler || Ff().sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, h, planes, strides) != h) {
    if (error) *error = "cannot convert the frame to RGBA";
    Ff().av_frame_unref(s.frame);
    return std::nullopt;
  }
  Frame out;
  out.pixels.resize(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row)
    std::memcpy(out.pixels.data() + static_cast<size_t>(row) * w, base + static_cast<size_t>(row) * stride,
                static_cast<size_t>(w) * 4);
  int64_t pts = s.frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = 0;
  const AVStream* v = s.videoStream();
  const int64_t start = v->start_time == AV_NOPTS_VALUE ? 0 : v->start_time;
  // Times count from the stream's own start: at a time base of 1/90000, start 9000 and pts 12600
  // give 0.04 seconds.
  out.time = std::max(0.0, static_cast<double>(pts - start) * av_q2d(v->time_base));
  Ff().av_frame_unref(s.frame);
  return out;
}

bool VideoDecoder::Rewind() {
  State& s = *state_;
  if (Ff().av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Without the flush, frames from the old position could still come out, and a drained codec
  // would take no new packets.
  Ff().avcodec_flush_buffers(s.codec);
  s.draining = false;
  return true;
}

// Reads the whole file and throws away the packets of other streams, so the video is back at its
// start afterwards. A missing track returns null with *error untouched.
std::shared_ptr<AudioClip> VideoDecoder::DecodeAudio(int track, std::string* error) {
  State& s = *state_;
  int index = -1;
  for (unsigned i = 0, n = 0; i < s.format->nb_streams; ++i) {
    if (s.format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    // n counts audio streams alone: in a file with video, audio, audio, track 1 is stream 2.
    if (static_cast<int>(n++) == track) index = static_cast<int>(i);
  }
  if (index < 0) return nullptr;
  const AVCodecParameters* par = s.format->streams[index]->codecpar;
  const AVCodec* decoder = Ff().avcodec_find_decoder(par->codec_id);
  if (!decoder) {
    if (error) *error = "no decoder for audio track " + std::to_string(track);
    return nullptr;
  }
  AVCodecContext* codec = Ff().avcodec_alloc_context3(decoder);
  Ff().avcodec_parameters_to_context(codec, par);
  std::vector<int16_t> pcm;
  int channels = 0, rate = 0;
  if (Ff().avcodec_open2(codec, decoder, nullptr) == 0) {
    AVPacket* packet = Ff().av_packet_alloc();
    AVFrame* frame = Ff().av_frame_alloc();
    auto drain = [&] {
      while (Ff().avcodec_receive_frame(codec, frame) == 0) {
        channels = frame->ch_layout.nb_channels;
        rate = frame->sample_rate;
        // A block that would take pcm past kMaxSamples is left out whole. Samples are stored
        // interleaved, and 0.5 becomes 16383.
        if (channels > 0 && pcm.size() + static_cast<size_t>(frame->nb_samples) * channels <= AudioClip::kMaxSamples) {
          for (int i = 0; i < frame->nb_samples; ++i)
            for (int c = 0; c < channels; ++c)
              pcm.push_back(static_cast<int16_t>(std::clamp(SampleAt(frame, c, i, channels), -1.0f, 1.0f) * 32767.0f));
        }
        Ff().av_frame_unref(frame);
      }
    };
    Ff().av_seek_frame(s.format, -1, 0, AVSEEK_FLAG_BACKWARD);
    while (Ff().av_read_frame(s.format, packet) >= 0) {
      if (packet->stream_index == index && Ff().avcodec_send_packet(codec, packet) == 0) drain();
      Ff().av_packet_unref(packet);
    }
    // Makes the codec release the samples it still holds, or the tail of the track could be lost.
    Ff().avcodec_send_packet(codec, nullptr);
    drain();
    Ff().av_frame_free(&frame);
    Ff().av_packet_free(&packet);
  }
  Ff().avcodec_free_context(&codec);
  // The shared demuxer has been read to its end, so Next would find no video packets without this.
  Rewind();
  // Also catches a codec that did not open, since channels is then still 0.
  if (channels <= 0 || rate <= 0 || pcm.empty()) {
    if (error) *error = "audio track " + std::to_string(track) + " holds no samples";
    return nullptr;
  }
  auto clip = AudioClip::Create("audio " + std::to_string(track), static_cast<int>(pcm.size() / channels), channels, rate);
  if (!clip || !clip->SetData(pcm, 0)) return nullptr;
  return clip;
}

}  // namespace engine
