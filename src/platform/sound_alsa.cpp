// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_alsa.h"

#ifdef VEMKO_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/library_file.h"
#include "platform/sound_synth.h"

namespace vemko {
namespace {

// The functions of the ALSA library that the sink uses, found at run time:
// the program then starts, silent, where the library is not installed.
struct Alsa {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_nonblock) pcm_nonblock;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_state) pcm_state;
  decltype(&snd_pcm_prepare) pcm_prepare;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_drain) pcm_drain;
  decltype(&snd_pcm_drop) pcm_drop;
  decltype(&snd_pcm_close) pcm_close;
};

// The library stays loaded for the life of the process: a device thread
// stuck in it may outlive the sink. A file cut short, or one that lacks a
// function, counts as not installed.
bool LoadAlsa(const char* library, Alsa* alsa) {
  // The file looked at is the one loaded; one the search does not find is
  // left to the loader's own places.
  std::string file = FindLibraryFile(library);
  if (!file.empty() && !LibraryFileWhole(file)) return false;
  void* handle = ::dlopen(file.empty() ? library : file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  bool all = true;
  auto find = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
    if (!function) all = false;
  };
  find(alsa->lib_error_set_handler, "snd_lib_error_set_handler");
  find(alsa->pcm_open, "snd_pcm_open");
  find(alsa->pcm_nonblock, "snd_pcm_nonblock");
  find(alsa->pcm_set_params, "snd_pcm_set_params");
  find(alsa->pcm_state, "snd_pcm_state");
  find(alsa->pcm_prepare, "snd_pcm_prepare");
  find(alsa->pcm_writei, "snd_pcm_writei");
  find(alsa->pcm_recover, "snd_pcm_recover");
  find(alsa->pcm_drain, "snd_pcm_drain");
  find(alsa->pcm_drop, "snd_pcm_drop");
  find(alsa->pcm_close, "snd_pcm_close");
  if (!all) ::dlclose(handle);
  return all;
}

// The terminal shows the screen: ALSA must not write to it.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Short enough that a cue ends soon after its last sample was written.
constexpr unsigned kLatencyMicroseconds = 50000;
// Recoveries allowed within one tone before the device is given up.
constexpr int kMaxRecoveries = 8;
// How much longer than the tone itself the program waits for the device,
// and how long the exit waits for the device to close.
constexpr std::chrono::milliseconds kGrace{500};

// Writes one tone and waits until it has been played. False when the
// device failed for good.
bool PlayOnDevice(const Alsa& alsa, snd_pcm_t* pcm, ToneSynth& synth) {
  // After the last drain the device waits in the set-up state.
  if (alsa.pcm_state(pcm) != SND_PCM_STATE_PREPARED && alsa.pcm_prepare(pcm) < 0) return false;
  std::vector<int16_t> block(1024);
  int failures = 0;
  while (size_t n = synth.Fill(block.data(), block.size())) {
    const int16_t* p = block.data();
    while (n > 0) {
      snd_pcm_sframes_t written = alsa.pcm_writei(pcm, p, n);
      if (written < 0) {
        // An underrun or a suspend: start over and write the rest.
        if (++failures > kMaxRecoveries ||
            alsa.pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
          return false;
        }
        continue;
      }
      p += written;
      n -= static_cast<size_t>(written);
    }
  }
  if (alsa.pcm_drain(pcm) < 0) alsa.pcm_drop(pcm);
  return true;
}

// What the program and the device's thread share. The thread owns a share
// of it too, so a thread stuck in the device may outlive the sink.
struct Device {
  Alsa alsa;
  snd_pcm_t* pcm = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_ptr<ToneSynth> tone;  // handed over, not yet played
  bool busy = false;                // a tone is with the device
  bool broken = false;              // the device failed for good
  bool quit = false;
  bool closed = false;
};

// The device's thread: plays the tones handed over, one at a time, and
// closes the device at the end.
void Serve(std::shared_ptr<Device> d) {
  std::unique_lock lock(d->mutex);
  for (;;) {
    d->changed.wait(lock, [&] { return d->tone || d->quit; });
    if (!d->tone) break;
    std::unique_ptr<ToneSynth> tone = std::move(d->tone);
    lock.unlock();
    bool ok = PlayOnDevice(d->alsa, d->pcm, *tone);
    lock.lock();
    if (!ok) d->broken = true;
    d->busy = false;
    d->changed.notify_all();
  }
  lock.unlock();
  d->alsa.pcm_close(d->pcm);
  lock.lock();
  d->closed = true;
  d->changed.notify_all();
}

// The device is waited for only about as long as a tone lasts: a device
// that stops taking samples (a suspended sound server, a sink gone away)
// must not hold the program. While it still holds an earlier tone, later
// tones are dropped; once it has played that one, tones sound again.
class AlsaSink : public ToneSink {
 public:
  AlsaSink(const Alsa& alsa, snd_pcm_t* pcm) : device_(std::make_shared<Device>()) {
    device_->alsa = alsa;
    device_->pcm = pcm;
    // Signals are for the program's own thread; only a fault in the
    // device's thread is its own.
    sigset_t all, old;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS}) {
      sigdelset(&all, sig);
    }
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      thread_ = std::thread(Serve, device_);
    } catch (...) {
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      throw;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~AlsaSink() override {
    std::unique_lock lock(device_->mutex);
    device_->quit = true;
    device_->changed.notify_all();
    if (device_->changed.wait_for(lock, kGrace, [&] { return device_->closed; })) {
      lock.unlock();
      thread_.join();
    } else {
      // Stuck in the device: the thread ends with the process.
      lock.unlock();
      thread_.detach();
    }
  }
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  bool Audible() const override {
    std::lock_guard lock(device_->mutex);
    return !device_->broken;
  }

  void Play(const ToneEvent& tone) override {
    auto synth = std::make_unique<ToneSynth>(tone);
    if (synth->total() == 0) return;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration<double>(double(synth->total()) / kSoundRate) + kGrace;
    std::unique_lock lock(device_->mutex);
    if (device_->broken || device_->busy) return;
    device_->tone = std::move(synth);
    device_->busy = true;
    device_->changed.notify_all();
    device_->changed.wait_until(lock, deadline, [&] { return !device_->busy; });
  }

 private:
  std::shared_ptr<Device> device_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<ToneSink> OpenAlsaSink(std::string* notice, const char* library) {
  Alsa alsa;
  if (!LoadAlsa(library, &alsa)) {
    if (notice) {
      char line[128];
      std::snprintf(line, sizeof line, "No sound: the ALSA library %s is not installed", library);
      *notice = line;
    }
    return nullptr;
  }
  alsa.lib_error_set_handler(QuietAlsaErrors);
  snd_pcm_t* pcm = nullptr;
  // Opened without waiting, so a busy device cannot hold up the start.
  if (alsa.pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  if (alsa.pcm_nonblock(pcm, 0) < 0 ||
      alsa.pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                          kSoundRate, 1, kLatencyMicroseconds) < 0) {
    alsa.pcm_close(pcm);
    return nullptr;
  }
  try {
    return std::make_unique<AlsaSink>(alsa, pcm);
  } catch (const std::system_error&) {  // no thread to play on
    alsa.pcm_close(pcm);
    return nullptr;
  }
}

}  // namespace vemko

#else

namespace vemko {
std::unique_ptr<ToneSink> OpenAlsaSink(std::string*, const char*) { return nullptr; }
}  // namespace vemko

#endif
