#include "platform/sdl/audio_device.h"

#include <string>

#include "platform/core/log.h"

namespace rt::desktop {

AudioDevice::~AudioDevice() {
  close();
}

bool AudioDevice::open(const std::filesystem::path& assetDir) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::debug(std::string("no audio: ") + SDL_GetError() + "; the game stays silent");
    return false;
  }
  initialised_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 21 ms: short enough for a click to feel immediate
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  // The mixer is made for the rate the device settles on; it must exist before the callback runs.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    Log::debug(std::string("no audio device: ") + SDL_GetError() + "; the game stays silent");
    close();
    return false;
  }
  mixer_ = std::make_unique<Mixer>(have.freq, assetDir);
  AudioLog::useBackend(mixer_.get());
  SDL_PauseAudioDevice(device_, 0);
  Log::debug("audio: " + std::to_string(have.freq) + " Hz stereo through " +
             std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
  return true;
}

void AudioDevice::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish
    device_ = 0;
  }
  if (mixer_ && AudioLog::backend() == mixer_.get()) AudioLog::useBackend(nullptr);
  mixer_.reset();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initialised_ = false;
}

void AudioDevice::callback(void* self, Uint8* stream, int bytes) {
  auto* d = static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  int frames = bytes / static_cast<int>(2 * sizeof(float));
  if (d->mixer_)
    d->mixer_->render(out, frames);
  else
    SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

}  // namespace rt::desktop
