/*
 * Plays audio sources through OpenAL, one voice per source, keyed by the source's instance id.
 * Update runs once per frame: it finds or creates the voice, restarts it when the source's play
 * count or clip changed, sends changed settings, and writes the position the device reached back
 * into the source. Loaded clips share one cached buffer per clip, while streamed clips are decoded
 * into a small queue that Refill keeps full. The AL calls act on the current context, which
 * makeContext sets and the destructor clears last. Output goes to a sound device, a WAV file or a
 * loopback device that mixes only when Render is called.
 */
#include "engine/audio/OpenAlDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace {

// Each streaming voice keeps this many buffers of this many frames queued: about 0.75 s at
// 44.1 kHz, so a slow frame does not starve the device.
constexpr int kStreamBuffers = 4;
constexpr long kStreamFrames = 8192;

ALenum formatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// The device takes mono and stereo; wider layouts are mixed down to mono.
const int16_t* fitChannels(const int16_t* samples, long frames, int channels, std::vector<int16_t>& scratch) {
  // Mono and stereo come back as the same pointer without a copy. For wider layouts the result
  // lives in scratch and lasts until scratch is next changed. Four channels of 100, 200, 300 and
  // 400 become (1000 / 4) = 250.
  if (channels <= 2) return samples;
  scratch.resize(static_cast<size_t>(frames));
  for (long f = 0; f < frames; ++f) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[f * channels + c];
    scratch[static_cast<size_t>(f)] = static_cast<int16_t>(sum / channels);
  }
  return scratch.data();
}

// Must agree with fitChannels, since the byte counts given to alBufferData are built from it: 6
// channels give 1.
int outputChannels(int channels) { return channels == 2 ? 2 : 1; }

// ALSA's messages, one line each, into the engine log instead of standard error.
void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  // Longer messages are cut to 511 characters and the terminator.
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string message = std::string("ALSA ") + (file ? file : "") + ":" + std::to_string(line) + " (" +
                        (function ? function : "") + ") " + text;
  if (err != 0) message += std::string(": ") + snd_strerror(err);
  EngineLog::Warning(message);
}

}  // namespace

// renderedFrames is the clock of a loopback device; openedAt is the fallback for a device without
// a clock of its own.
struct OpenAlDevice::Native {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool hasClock = false;
  int64_t renderedFrames = 0;
  std::chrono::steady_clock::time_point openedAt = std::chrono::steady_clock::now();
};

// Owns one AL buffer and is held through shared_ptr by the cache and by the voices playing it. The
// last holder to let go deletes the buffer, so this has to happen while the context is current and
// no source has it attached.
struct OpenAlDevice::ClipBuffer {
  ALuint id = 0;
  ClipBuffer() { alGenBuffers(1, &id); }
  ~ClipBuffer() { alDeleteBuffers(1, &id); }
};

// The weak pointer lets a clip die although its samples are cached; version is the clip's
// dataVersion at the time of the upload.
struct OpenAlDevice::CachedBuffer {
  std::weak_ptr<AudioClip> clip;
  uint32_t version = 0;
  std::shared_ptr<ClipBuffer> buffer;
};

// What the device was last told about one source, so that Update sends only what changed. The AL
// source handle outlives the voice: Free puts it into freeSources_ for the next one.
struct OpenAlDevice::Voice {
  ALuint source = 0;
  uint32_t playCount = 0;
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<ClipBuffer> buffer;  // a loaded clip's samples
  // A streamed clip: its decoder, the buffers in the device's queue with the clip frame each
  // starts at, and the spare ones.
  std::unique_ptr<AudioDecoder> stream;
  std::deque<std::pair<ALuint, int64_t>> queued;
  std::vector<ALuint> spare;
  // The clip frame the next Read will deliver, which is ahead of what is being heard.
  int64_t decodeFrame = 0;
  bool streamEnded = false;
  float startAt = 0;
  bool waiting = true;   // not started on the device yet (clip loading, or paused from the start)
  bool paused = false;   // what the device was told
  bool held = false;     // paused by the mixer's pause
  // Real gains are 0 or more and real pitches at least 0.001, so -1 differs from both and forces
  // the first send.
  float gain = -1, pitch = -1;
  int looping = -1;
};

// Expects the context to be current already. The rate is read back because a device may run at
// another one than was asked for.
OpenAlDevice::OpenAlDevice(std::unique_ptr<Native> native) : native_(std::move(native)) {
  alcGetIntegerv(native_->device, ALC_FREQUENCY, 1, &frequency_);
  native_->hasClock = alcIsExtensionPresent(native_->device, "ALC_SOFT_device_clock");
  // Turns distance attenuation off, so only the gains set here decide the loudness.
  alDistanceModel(AL_NONE);
}

namespace {

// Takes over the device: on failure it is closed here, and the callers have nothing left to clean
// up.
std::unique_ptr<OpenAlDevice::Native> makeContext(ALCdevice* device, const ALCint* attributes, std::string& error) {
  auto native = std::make_unique<OpenAlDevice::Native>();
  native->device = device;
  native->context = alcCreateContext(device, attributes);
  if (!native->context || !alcMakeContextCurrent(native->context)) {
    error = "the sound device refused a context (" + std::to_string(alcGetError(device)) + ")";
    if (native->context) alcDestroyContext(native->context);
    alcCloseDevice(device);
    return nullptr;
  }
  return native;
}

}  // namespace

// Call this before the first device is opened, because OpenAL Soft reads its log level when it
// starts. The ALSA handler is installed whether or not quiet is set.
void OpenAlDevice::QuietLibraryMessages(bool quiet) {
  // OpenAL Soft loads ALSA into this process, so the handler set here is the one it uses.
  snd_lib_error_set_handler(&alsaMessage);
  if (quiet) ::setenv("ALSOFT_LOGLEVEL", "0", 0);  // a level given in the environment stays
}

// An empty name selects the system's default device.
std::unique_ptr<OpenAlDevice> OpenAlDevice::Open(const std::string& deviceName, std::string& error) {
  ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    error = deviceName.empty() ? "no sound device could be opened" : "cannot open the sound device " + deviceName;
    return nullptr;
  }
  auto native = makeContext(device, nullptr, error);
  if (!native) return nullptr;
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(native)));
}

// Writes a temporary configuration that selects OpenAL Soft's wave driver, opens the default
// device under it, then removes the file and the environment variables again.
std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenWaveFile(const std::string& path, int frequency, std::string& error) {
  // The path goes into the library's configuration text, where a line break would start a new setting.
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos) {
    error = "unusable file name for the sound output: " + path;
    return nullptr;
  }
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::absolute(path, ec);
  // An old file has to go first, because the check after opening takes the file's existence as
  // proof that the library is writing to it.
  std::filesystem::remove(target, ec);
  // The process id keeps two programs that open an output at the same time from sharing one
  // configuration.
  const auto config = std::filesystem::temp_directory_path(ec) / ("sound-out-" + std::to_string(::getpid()) + ".conf");
  {
    // The inner scope closes the file, and so flushes it, before the library reads it.
    std::ofstream out(config);
    out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=" << std::max(8000, frequency)
        << "\n[wave]\nfile=" << target.string() << "\n";
    if (!out) {
      error = "cannot write the sound output's configuration " + config.string();
      return nullptr;
    }
  }
  ::setenv("ALSOFT_CONF", config.c_str(), 1);
  ::setenv("ALSOFT_DRIVERS", "wave", 1);
  auto device = Open("", error);
  ::unsetenv("ALSOFT_CONF");
  ::unsetenv("ALSOFT_DRIVERS");
  std::filesystem::remove(config, ec);
  // OpenAL Soft reads its configuration once per process. If it had started earlier, the open
  // succeeds on the previously chosen driver and no file appears; returning null then closes that
  // device.
  if (device && !std::filesystem::exists(target, ec)) {
    error = "the sound library was already running, so it cannot write " + target.string();
    return nullptr;
  }
  if (!device) error = "cannot write the sound output " + target.string() + ": " + error;
  return device;
}

// Opens a device that is heard nowhere: sound is mixed only when Render asks for it, as
// interleaved 16-bit stereo.
std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenLoopback(int frequency, std::string& error) {
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) {
    error = "the sound library offers no loopback device";
    return nullptr;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, frequency, 0};
  // Asked before the context is created, while closing the device is all the cleanup needed.
  if (!alcIsRenderFormatSupportedSOFT(device, frequency, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
    alcCloseDevice(device);
    error = "the loopback device cannot mix at " + std::to_string(frequency) + " Hz";
    return nullptr;
  }
  auto native = makeContext(device, attributes, error);
  if (!native) return nullptr;
  native->loopback = true;
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(native)));
}

OpenAlDevice::~OpenAlDevice() {
  // Voices let go of their buffers before the buffers, and both before the context.
  for (auto& [id, voice] : voices_) {
    Silence(*voice);
    // Handles of live voices join the idle ones, so one call below deletes them all.
    freeSources_.push_back(voice->source);
  }
  voices_.clear();
  // ClipBuffer's destructor calls AL, so the cache must be emptied while the context is still
  // current.
  buffers_.clear();
  if (!freeSources_.empty()) alDeleteSources(static_cast<ALsizei>(freeSources_.size()), freeSources_.data());
  // A context must not be current when it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(native_->context);
  alcCloseDevice(native_->device);
}

// out needs room for frames * 2 samples. On a device that is not a loopback, or for a count of 0
// or less, it is left untouched.
void OpenAlDevice::Render(int16_t* out, int frames) {
  if (!native_->loopback || frames <= 0) return;
  alcRenderSamplesSOFT(native_->device, out, frames);
  native_->renderedFrames += frames;
}

double OpenAlDevice::OutputTime() const {
  // 24000 frames rendered at 48000 Hz read as 0.5 s, however long the rendering took.
  if (native_->loopback) return frequency_ > 0 ? static_cast<double>(native_->renderedFrames) / frequency_ : 0.0;
  if (native_->hasClock) {
    ALCint64SOFT nanoseconds = 0;
    alcGetInteger64vSOFT(native_->device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return static_cast<double>(nanoseconds) / 1e9;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - native_->openedAt).count();
}

void OpenAlDevice::SetVolume(float volume) { alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f)); }

// Pauses only voices that are sounding and marks them held, so that resuming wakes exactly those.
// A voice whose own source is paused stays paused.
void OpenAlDevice::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (auto& [id, voice] : voices_) {
    if (paused && !voice->waiting && !voice->paused) {
      alSourcePause(voice->source);
      voice->held = true;
    } else if (!paused && voice->held) {
      alSourcePlay(voice->source);
      voice->held = false;
    }
  }
}

void OpenAlDevice::Release(const AudioSource& source) { Free(source.GetInstanceID()); }

// Gives the AL source back for reuse. An id without a voice is ignored, so releasing a source that
// never played does nothing.
void OpenAlDevice::Free(int sourceId) {
  auto it = voices_.find(sourceId);
  if (it == voices_.end()) return;
  Silence(*it->second);
  freeSources_.push_back(it->second->source);
  voices_.erase(it);
}

// Returns a voice to an empty state but keeps its AL source. The order matters: OpenAL refuses to
// delete a buffer that is attached or queued, so the source is stopped and detached first, and
// only then are the stream buffers deleted and the shared one let go.
void OpenAlDevice::Silence(Voice& voice) {
  alSourceStop(voice.source);
  alSourcei(voice.source, AL_BUFFER, 0);  // also empties a stream's queue
  for (auto& [buffer, frame] : voice.queued) voice.spare.push_back(buffer);
  voice.queued.clear();
  if (!voice.spare.empty()) alDeleteBuffers(static_cast<ALsizei>(voice.spare.size()), voice.spare.data());
  voice.spare.clear();
  voice.stream.reset();
  voice.buffer.reset();
}

// Expects a loaded clip that is not streamed. The entry is reused only if it belongs to this very
// clip object and its samples have not changed since; otherwise a new buffer is made, and voices
// still playing the old one keep it through their own pointer.
std::shared_ptr<OpenAlDevice::ClipBuffer> OpenAlDevice::BufferOf(const std::shared_ptr<AudioClip>& clip) {
  auto& cached = buffers_[clip->GetInstanceID()];
  if (cached && cached->version == clip->dataVersion() && cached->clip.lock() == clip) return cached->buffer;
  cached = std::make_unique<CachedBuffer>();
  cached->clip = clip;
  cached->version = clip->dataVersion();
  cached->buffer = std::make_shared<ClipBuffer>();
  std::vector<int16_t> scratch;
  const auto& pcm = clip->data();
  const long frames = clip->samples();
  const int16_t* samples = fitChannels(pcm.data(), frames, clip->channels(), scratch);
  const int channels = outputChannels(clip->channels());
  // alBufferData copies the samples, so scratch may go afterwards. One second of stereo at 44100
  // Hz is 44100 * 2 * 2 = 176400 bytes.
  alBufferData(cached->buffer->id, formatOf(channels), samples,
               static_cast<ALsizei>(static_cast<size_t>(frames) * channels * sizeof(int16_t)), clip->frequency());
  return cached->buffer;
}

void OpenAlDevice::DropStaleBuffers() {
  // A clip unloaded, changed or gone: the cache lets go; voices still playing it keep their copy.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    auto clip = it->second->clip.lock();
    bool stale = !clip || clip->dataVersion() != it->second->version || clip->loadState() != AudioDataLoadState::Loaded;
    it = stale ? buffers_.erase(it) : std::next(it);
  }
}

// False has two meanings: the clip is still loading and Update tries again next frame, or it
// cannot be played and the source was told that it ended. Update tells them apart by isPlaying.
bool OpenAlDevice::Start(Voice& voice, AudioSource& source) {
  const auto& clip = voice.clip;
  const AudioDataLoadState state = clip ? clip->loadState() : AudioDataLoadState::Failed;
  if (state == AudioDataLoadState::Loading) return false;
  if (state != AudioDataLoadState::Loaded || clip->frequency() <= 0) {
    source.DeviceEnded();
    return false;
  }
  if (clip->streamed()) {
    std::string error;
    voice.stream = clip->OpenStream(error);
    // The start time becomes a frame number: 1.5 s at 44100 Hz is frame 66150.
    voice.decodeFrame = static_cast<int64_t>(std::llround(voice.startAt * clip->frequency()));
    if (!voice.stream || !voice.stream->Seek(voice.decodeFrame)) {
      source.DeviceEnded();
      return false;
    }
    voice.streamEnded = false;
    voice.spare.resize(kStreamBuffers);
    alGenBuffers(kStreamBuffers, voice.spare.data());
    // The queue has to hold sound before alSourcePlay, since a source with nothing queued stops at
    // once.
    Refill(voice, source);
  } else {
    voice.buffer = BufferOf(clip);
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.buffer->id));
    alSourcef(voice.source, AL_SEC_OFFSET, voice.startAt);
  }
  voice.waiting = false;
  voice.paused = false;
  alSourcePlay(voice.source);
  return true;
}

// Takes back the buffers the device has finished and fills every spare one with the next block,
// until none is spare or the stream ends.
void OpenAlDevice::Refill(Voice& voice, const AudioSource& source) {
  ALint processed = 0;
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && !voice.queued.empty(); --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(voice.source, 1, &buffer);
    // The device finishes buffers in the order they were queued, so the front entry is the one
    // just unqueued.
    voice.queued.pop_front();
    voice.spare.push_back(buffer);
  }
  const int channels = voice.stream->channels();
  std::vector<int16_t> block(static_cast<size_t>(kStreamFrames) * channels), scratch;
  while (!voice.spare.empty() && !voice.streamEnded) {
    long got = voice.stream->Read(block.data(), kStreamFrames);
    // A looping stream starts over from frame 0 at its end. The decodeFrame test stops a sound
    // without frames from rewinding forever.
    if (got == 0 && source.loop() && voice.decodeFrame > 0 && voice.stream->Seek(0)) {
      voice.decodeFrame = 0;
      continue;
    }
    // Damaged data (-1) ends the stream like a normal end; what is already queued still plays out.
    if (got <= 0) {
      voice.streamEnded = true;
      break;
    }
    const ALuint buffer = voice.spare.back();
    voice.spare.pop_back();
    const int16_t* samples = fitChannels(block.data(), got, channels, scratch);
    const int out = outputChannels(channels);
    alBufferData(buffer, formatOf(out), samples, static_cast<ALsizei>(static_cast<size_t>(got) * out * sizeof(int16_t)),
                 voice.stream->frequency());
    alSourceQueueBuffers(voice.source, 1, &buffer);
    // Full blocks from the start of a clip are noted as starting at 0, 8192, 16384 and 24576,
    // which lets Update turn a queue offset into a clip position.
    voice.queued.emplace_back(buffer, voice.decodeFrame);
    voice.decodeFrame += got;
  }
}

// The seconds matter only to sources that get no device voice; for the others the device's own
// progress counts.
void OpenAlDevice::Update(const std::vector<AudioSource*>& sources, double seconds) {
  if (!buffers_.empty()) DropStaleBuffers();
  for (AudioSource* source : sources) {
    const bool wanted = source->isPlaying() || source->isPaused();
    auto it = voices_.find(source->GetInstanceID());
    if (it == voices_.end()) {
      if (!wanted) continue;
      auto voice = std::make_unique<Voice>();
      if (!freeSources_.empty()) {
        voice->source = freeSources_.back();
        freeSources_.pop_back();
      } else {
        // Clears any earlier error, so that the check below speaks of alGenSources alone.
        alGetError();
        alGenSources(1, &voice->source);
        if (alGetError() != AL_NO_ERROR) {
          source->Advance(seconds);  // out of device voices: the source runs on silently
          continue;
        }
        // Needed once per AL source, since a recycled one keeps the setting.
        alSourcei(voice->source, AL_SOURCE_RELATIVE, AL_TRUE);
      }
      // A play count of 0 wraps to 4294967295, which still differs and so triggers the setup
      // below.
      voice->playCount = source->playCount() - 1;  // never seen: starts below
      it = voices_.emplace(source->GetInstanceID(), std::move(voice)).first;
    }
    Voice& voice = *it->second;
    // Play, Stop, SetTime and a new clip all end up here: the voice is emptied and begins again at
    // the source's current time.
    if (voice.playCount != source->playCount() || voice.clip != source->clip()) {
      Silence(voice);
      voice.playCount = source->playCount();
      voice.clip = source->clip();
      voice.startAt = source->time();
      voice.waiting = true;
      // Resetting the remembered values makes the lines below send all settings again.
      voice.gain = voice.pitch = -1;
      voice.looping = -1;
    }
    if (!wanted) {
      // A source that has stopped hands its voice back for others to use.
      Free(source->GetInstanceID());
      continue;
    }

    const float gain = source->mute() ? 0.0f : source->volume();
    if (gain != voice.gain) alSourcef(voice.source, AL_GAIN, voice.gain = gain);
    // OpenAL accepts only positive pitches: -1.5 plays forward at 1.5, as in AudioSource::Advance,
    // and 0 becomes 0.001.
    const float pitch = std::max(0.001f, std::fabs(source->pitch()));
    if (pitch != voice.pitch) alSourcef(voice.source, AL_PITCH, voice.pitch = pitch);
    // AL_LOOPING on a stream would repeat the queued buffers, so Refill rewinds the decoder
    // instead.
    const int looping = source->loop() && !(voice.clip && voice.clip->streamed());
    if (looping != voice.looping) alSourcei(voice.source, AL_LOOPING, voice.looping = looping);

    if (voice.waiting) {
      // A source paused before it ever sounded stays waiting and starts once it is unpaused.
      if (source->isPaused()) continue;
      if (!Start(voice, *source)) {
        if (!source->isPlaying()) Free(source->GetInstanceID());
        continue;
      }
    } else if (source->isPaused() != voice.paused) {
      voice.paused = source->isPaused();
      // alSourcePlay on a paused source carries on from where it stopped.
      voice.paused ? alSourcePause(voice.source) : alSourcePlay(voice.source);
    }
    if (voice.stream) Refill(voice, *source);

    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    // Refill has just removed the finished buffers, so a non-empty queue means there is sound left
    // to play; in the other cases stopped means the end.
    if (state == AL_STOPPED) {
      if (voice.stream && !voice.queued.empty()) {
        alSourcePlay(voice.source);  // the queue ran dry for a moment: carry on
      } else {
        source->DeviceEnded();
        Free(source->GetInstanceID());
        continue;
      }
    }
    if (voice.stream) {
      ALint offset = 0;
      alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
      // The offset counts from the oldest buffer still queued. If that one starts at frame 16384
      // and the offset is 1000, the position is frame 17384, about 0.394 s at 44100 Hz.
      const int64_t frame = (voice.queued.empty() ? voice.decodeFrame : voice.queued.front().second) + offset;
      source->SetDeviceTime(static_cast<float>(static_cast<double>(frame) / voice.stream->frequency()));
    } else {
      ALfloat offset = 0;
      alGetSourcef(voice.source, AL_SEC_OFFSET, &offset);
      source->SetDeviceTime(offset);
    }
  }
}

}  // namespace engine
