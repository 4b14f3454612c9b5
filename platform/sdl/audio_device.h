// The SDL audio device the mixer plays through. Where there is no sound card (a build machine,
// Xvfb) the game goes on silent, as it does headless.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "platform/sdl/mixer.h"

namespace rt::desktop {

class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default device and installs the mixer as the audio backend. False (silent, with a
  // debug line) when there is no device.
  bool open(const std::filesystem::path& assetDir);
  void close();
  Mixer* mixer() const { return mixer_.get(); }

 private:
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<Mixer> mixer_;
  bool initialised_ = false;
  static void callback(void* self, Uint8* stream, int bytes);
};

}  // namespace rt::desktop
