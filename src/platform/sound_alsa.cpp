#include "platform/sound_alsa.h"

#ifdef VEMKO_HAVE_ALSA

#include <alsa/asoundlib.h>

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

class AlsaSink : public ToneSink {
 public:
  explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaSink() override { snd_pcm_close(pcm_); }
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  void Play(const ToneEvent& tone) override {
    if (broken_) return;
    ToneSynth synth(tone);
    if (synth.total() == 0) return;
    // After the last drain the device waits in the set-up state.
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm_) < 0) {
      broken_ = true;
      return;
    }
    std::vector<int16_t> block(1024);
    int failures = 0;
    while (size_t n = synth.Fill(block.data(), block.size())) {
      const int16_t* p = block.data();
      while (n > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, p, n);
        if (written < 0) {
          // An underrun or a suspend: start over and write the rest.
          if (++failures > kMaxRecoveries ||
              snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
            broken_ = true;
            return;
          }
          continue;
        }
        p += written;
        n -= static_cast<size_t>(written);
      }
    }
    // Blocks until the last sample has been played.
    if (snd_pcm_drain(pcm_) < 0) snd_pcm_drop(pcm_);
  }

 private:
  snd_pcm_t* pcm_;
  bool broken_ = false;  // the device failed for good: stay silent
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
  return std::make_unique<AlsaSink>(pcm);
}

}  // namespace vemko

#else

namespace vemko {
std::unique_ptr<ToneSink> OpenAlsaSink() { return nullptr; }
}  // namespace vemko

#endif
