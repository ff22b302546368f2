#include "platform/sound_alsa.h"

#ifdef VEMKO_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sound_synth.h"

namespace vemko {
namespace {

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
bool PlayOnDevice(snd_pcm_t* pcm, ToneSynth& synth) {
  // After the last drain the device waits in the set-up state.
  if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm) < 0) return false;
  std::vector<int16_t> block(1024);
  int failures = 0;
  while (size_t n = synth.Fill(block.data(), block.size())) {
    const int16_t* p = block.data();
    while (n > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm, p, n);
      if (written < 0) {
        // An underrun or a suspend: start over and write the rest.
        if (++failures > kMaxRecoveries ||
            snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
          return false;
        }
        continue;
      }
      p += written;
      n -= static_cast<size_t>(written);
    }
  }
  if (snd_pcm_drain(pcm) < 0) snd_pcm_drop(pcm);
  return true;
}

// What the program and the device's thread share. The thread owns a share
// of it too, so a thread stuck in the device may outlive the sink.
struct Device {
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
    bool ok = PlayOnDevice(d->pcm, *tone);
    lock.lock();
    if (!ok) d->broken = true;
    d->busy = false;
    d->changed.notify_all();
  }
  lock.unlock();
  snd_pcm_close(d->pcm);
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
  explicit AlsaSink(snd_pcm_t* pcm) : device_(std::make_shared<Device>()) {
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

std::unique_ptr<ToneSink> OpenAlsaSink() {
  snd_lib_error_set_handler(QuietAlsaErrors);
  snd_pcm_t* pcm = nullptr;
  // Opened without waiting, so a busy device cannot hold up the start.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         kSoundRate, 1, kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  try {
    return std::make_unique<AlsaSink>(pcm);
  } catch (const std::system_error&) {  // no thread to play on
    snd_pcm_close(pcm);
    return nullptr;
  }
}

}  // namespace vemko

#else

namespace vemko {
std::unique_ptr<ToneSink> OpenAlsaSink() { return nullptr; }
}  // namespace vemko

#endif
