// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker cues as samples: the WAV file sink and the sound card through
// ALSA (captured by ALSA's file plugin), checked for the frequency and the
// length of every tone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "platform/library_file.h"
#include "platform/sound.h"
#include "platform/sound_alsa.h"
#include "platform/sound_synth.h"
#include "platform/sound_wav.h"

#ifdef VEMKO_HAVE_ALSA
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#endif

namespace vemko {
namespace {

using test::NullDisplay;
using test::ReadFile;
using test::ScriptedKeys;
using test::TempDataDir;

constexpr double kTick = 1 / 18.2;

uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

uint16_t Get16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(Get16(bytes, 2 * i));
  return s;
}

// The samples of a WAV file; fails the test when the file is not a valid
// 16-bit mono PCM WAV whose sizes agree with the file's length.
std::vector<int16_t> ReadWav(const std::string& path) {
  std::string b = ReadFile(path);
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return {};
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(Get32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Get32(b, 16), 16u);
  EXPECT_EQ(Get16(b, 20), 1);   // PCM
  EXPECT_EQ(Get16(b, 22), 1);   // mono
  EXPECT_EQ(Get32(b, 24), static_cast<uint32_t>(kSoundRate));
  EXPECT_EQ(Get32(b, 28), static_cast<uint32_t>(kSoundRate * 2));
  EXPECT_EQ(Get16(b, 32), 2);
  EXPECT_EQ(Get16(b, 34), 16);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(Get32(b, 40), b.size() - 44);
  return Samples(b.substr(44));
}

struct Heard {
  double frequency;
  double sound_seconds;
  double silent_seconds;  // up to the next tone or the end
};

// Splits the samples into stretches of sound (a square wave never touches
// zero) and the silence after each; the frequency comes from the sign
// changes between the first and the last one of a stretch.
std::vector<Heard> Listen(const std::vector<int16_t>& s) {
  std::vector<Heard> heard;
  size_t i = 0;
  while (i < s.size() && s[i] == 0) ++i;
  while (i < s.size()) {
    size_t start = i, first = 0, last = 0, changes = 0;
    for (++i; i < s.size() && s[i] != 0; ++i) {
      if ((s[i] > 0) != (s[i - 1] > 0)) {
        if (changes++ == 0) first = i;
        last = i;
      }
    }
    double freq = changes > 1 ? (changes - 1) * kSoundRate / (2.0 * (last - first)) : 0;
    size_t end = i;
    while (i < s.size() && s[i] == 0) ++i;
    heard.push_back({freq, double(end - start) / kSoundRate, double(i - end) / kSoundRate});
  }
  return heard;
}

std::string Describe(const std::vector<Heard>& h) {
  std::string out;
  for (const auto& t : h) {
    out += std::to_string(t.frequency) + " Hz " + std::to_string(t.sound_seconds) + " s + " +
           std::to_string(t.silent_seconds) + " s\n";
  }
  return out;
}

// Frequencies within 2%, lengths within 3% (or one millisecond).
void ExpectHeard(const std::vector<Heard>& heard, const std::vector<Heard>& want) {
  ASSERT_EQ(heard.size(), want.size()) << Describe(heard);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i + 1) + "\n" + Describe(heard));
    EXPECT_NEAR(heard[i].frequency, want[i].frequency, want[i].frequency * 0.02);
    EXPECT_NEAR(heard[i].sound_seconds, want[i].sound_seconds,
                std::max(want[i].sound_seconds * 0.03, 0.001));
    EXPECT_NEAR(heard[i].silent_seconds, want[i].silent_seconds,
                std::max(want[i].silent_seconds * 0.03, 0.001));
  }
}

// A note of length 1/n at tempo t: 7/8 sounding, 1/8 silent.
Heard Note(double frequency, int n, int tempo) {
  double seconds = 240.0 / (n * tempo);
  return {frequency, seconds * 7 / 8, seconds / 8};
}

struct CueCase {
  const char* name;
  std::function<void(Console&)> play;
  std::vector<Heard> heard;
};

const std::vector<CueCase>& Cues() {
  static const std::vector<CueCase> cases = {
      // Five ticks of 1400 Hz back to back: one stretch of sound.
      {"ErrorSignal", [](Console& c) { c.ErrorSignal(); }, {{1400, 5 * kTick, 0}}},
      {"refusal tone", [](Console& c) { c.PlayTone(800, 1); }, {{800, kTick, 0}}},
      {"t180 l20 ab", [](Console& c) { c.PlayTune("t180 l20 ab"); },
       {Note(1760, 20, 180), Note(1976, 20, 180)}},
      // The trailing "o4" and the tempo and length reach the next tune.
      {"o0 l28 t180 a o4, then b",
       [](Console& c) {
         c.PlayTune("o0 l28 t180 a o4");
         c.PlayTune("b");
       },
       {Note(110, 28, 180), Note(1976, 28, 180)}},
      // A tune of settings alone sounds nothing.
      {"t180, o1, then l29ca",
       [](Console& c) {
         c.PlayTune("t180");
         c.PlayTune("o1");
         c.PlayTune("l29ca");
       },
       {Note(131, 29, 180), Note(220, 29, 180)}},
      // A dot lengthens a rest by half, as it does a note.
      {"t120 l8 a p4. a", [](Console& c) { c.PlayTune("t120 l8 a p4. a"); },
       {{1760, 0.25 * 7 / 8, 0.25 / 8 + 0.75}, Note(1760, 8, 120)}},
  };
  return cases;
}

double TotalSeconds(const std::vector<Heard>& h) {
  double t = 0;
  for (const auto& x : h) t += x.sound_seconds + x.silent_seconds;
  return t;
}

void PlayOn(ToneSink& sink, const CueCase& cue) {
  NullDisplay display;
  ScriptedKeys keys;
  Console console(display, keys, sink);
  cue.play(console);
}

TEST(SoundWav, CuesHaveTheirFrequenciesAndLengths) {
  TempDataDir dir;
  for (const auto& cue : Cues()) {
    SCOPED_TRACE(cue.name);
    std::string path = (dir.path() / "cue.wav").string();
    {
      auto sink = MakeToneSink(("wav:" + path).c_str());
      PlayOn(*sink, cue);
    }
    auto samples = ReadWav(path);
    EXPECT_NEAR(double(samples.size()) / kSoundRate, TotalSeconds(cue.heard), 0.001);
    ExpectHeard(Listen(samples), cue.heard);
  }
}

TEST(SoundWav, FileIsCompleteAfterEveryToneWhileStillOpen) {
  TempDataDir dir;
  std::string path = (dir.path() / "open.wav").string();
  auto sink = WavSink::Create(path);
  ASSERT_TRUE(sink);
  EXPECT_TRUE(ReadWav(path).empty());
  sink->Play({1000, 0.1, 0.05});
  EXPECT_EQ(ReadWav(path).size(), SampleCount(0.15));
  sink->Play({0, 0, 0.2});  // a rest
  sink->Play({500, 0.1, 0});
  auto samples = ReadWav(path);
  EXPECT_EQ(samples.size(), SampleCount(0.15) + SampleCount(0.2) + SampleCount(0.1));
  ExpectHeard(Listen(samples), {{1000, 0.1, 0.25}, {500, 0.1, 0}});
}

TEST(SoundSink, SettingChoosesTheSink) {
  TempDataDir dir;
  struct Case {
    std::string setting;
    const char* wav_file;  // the file a WAV sink must create, or null
  } cases[] = {
      {"off", nullptr},
      {"loud", nullptr},
      {"wav:", nullptr},
      {"wav:no-such-folder/x.wav", nullptr},
      {"wav:cues.wav", "cues.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    auto sink = MakeToneSink(c.setting.c_str());
    ASSERT_TRUE(sink);
    EXPECT_EQ(dynamic_cast<SilentSink*>(sink.get()) != nullptr, c.wav_file == nullptr);
    // Only a sink that takes the tones somewhere counts as sound.
    EXPECT_EQ(sink->Audible(), c.wav_file != nullptr);
    sink->Play({800, kTick, 0});
    if (c.wav_file) {
      EXPECT_EQ(ReadWav(c.wav_file).size(), SampleCount(kTick));
    }
  }
}

#ifdef VEMKO_HAVE_ALSA

// ALSA reads ~/.asoundrc once, at its first use in a process, so every
// case runs in a forked child that points HOME at its own folder and drops
// any configuration already read.
void WriteAsoundrc(const std::filesystem::path& home, const std::string& text) {
  std::ofstream(home / ".asoundrc") << text;
}

void UseHome(const std::filesystem::path& home) {
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  snd_config_update_free_global();
}

TEST(SoundAlsa, DefaultDeviceGetsTheCues) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child shares our folder
  TempDataDir dir;
  std::string capture = (dir.path() / "capture.raw").string();
  // Whatever the sink opens with, the file holds 16-bit mono at our rate.
  WriteAsoundrc(dir.path(),
                "pcm.!default { type plug slave { pcm \"capture\" format S16_LE rate " +
                    std::to_string(kSoundRate) + " channels 1 } }\n"
                "pcm.capture { type file slave.pcm \"null\" file \"" + capture +
                    "\" format \"raw\" }\n");
  const auto& cues = Cues();
  EXPECT_EXIT(
      {
        UseHome(dir.path());
        auto sink = MakeToneSink(nullptr);
        if (dynamic_cast<SilentSink*>(sink.get())) std::_Exit(3);
        PlayOn(*sink, cues[2]);  // t180 l20 ab
        PlayOn(*sink, cues[0]);  // ErrorSignal
        sink.reset();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^$");
  std::vector<Heard> want = cues[2].heard;
  want.insert(want.end(), cues[0].heard.begin(), cues[0].heard.end());
  auto samples = Samples(ReadFile(capture));
  EXPECT_NEAR(double(samples.size()) / kSoundRate, TotalSeconds(want), 0.005);
  ExpectHeard(Listen(samples), want);
}

TEST(SoundAlsa, MissingLibraryMeansSilenceAndOneNotice) {
  std::string notice;
  EXPECT_EQ(OpenAlsaSink(&notice, "libasound-not-installed.so.2"), nullptr);
  EXPECT_EQ(notice, "No sound: the ALSA library libasound-not-installed.so.2 is not installed");
  EXPECT_LE(notice.size(), 80u);
}

// The end of the last loadable segment of an ELF file: the loader maps up
// to there.
uint64_t LoadedEnd(const std::string& bytes) {
  ElfW(Ehdr) header;
  std::memcpy(&header, bytes.data(), sizeof header);
  uint64_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// A library cut short faults on its first page past the end once mapped
// (SIGBUS); one that loads but lacks a function is no better. Both count
// as not installed, with the same notice.
TEST(SoundAlsa, DamagedLibraryCountsAsMissing) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Dl_info info;
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&snd_pcm_open), &info), 0);
  const std::string whole = ReadFile(info.dli_fname);
  const uint64_t loaded = LoadedEnd(whole);
  ASSERT_GT(loaded, 4096u);
  Dl_info libm;
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::cos)), &libm), 0);
  TempDataDir dir;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"cut within its program headers", whole.substr(0, 100)},
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"cut one byte short of its last segment", whole.substr(0, loaded - 1)},
      {"another library, without ALSA's functions", ReadFile(libm.dli_fname)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = (dir.path() / "libasound.so.2").string();
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes; }
    EXPECT_EXIT(
        {
          std::string notice;
          auto sink = OpenAlsaSink(&notice, path.c_str());
          std::_Exit(sink == nullptr && notice == "No sound: the ALSA library " + path + " is not installed" ? 0 : 3);
        },
        testing::ExitedWithCode(0), "^$");
  }
  // Cut only past what is loaded (section headers, symbols): still whole.
  std::string path = (dir.path() / "tail-cut.so").string();
  { std::ofstream(path, std::ios::binary) << whole.substr(0, loaded); }
  EXPECT_TRUE(LibraryFileWhole(path));
  EXPECT_TRUE(LibraryFileWhole(info.dli_fname));
}

TEST(SoundAlsa, NoDeviceMeansSilenceAndNoMessage) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDataDir dir;
  WriteAsoundrc(dir.path(), "pcm.!default { type hw card \"nosuchcard\" }\n");
  EXPECT_EXIT(
      {
        UseHome(dir.path());
        std::string notice;
        auto sink = MakeToneSink("", &notice);
        bool silent = dynamic_cast<SilentSink*>(sink.get()) != nullptr && !sink->Audible();
        sink->Play({800, kTick, 0});
        std::_Exit(silent && notice.empty() ? 0 : 3);
      },
      testing::ExitedWithCode(0), "^$");
}

// A device that fails for good mid-run (the reader of its samples gone):
// the sink says it no longer sounds, and the refusals flash the screen
// from then on, as with the sound off.
TEST(SoundAlsa, DeviceThatFailsMidRunFallsBackToTheFlash) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDataDir dir;
  std::string fifo = (dir.path() / "card.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteAsoundrc(dir.path(),
                "pcm.!default { type plug slave { pcm \"capture\" format S16_LE rate " +
                    std::to_string(kSoundRate) + " channels 1 } }\n"
                "pcm.capture { type file slave.pcm \"null\" file \"" + fifo +
                    "\" format \"raw\" }\n");
  EXPECT_EXIT(
      {
        ::alarm(20);
        UseHome(dir.path());
        int pipe = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (pipe < 0) std::_Exit(4);
        auto sink = MakeToneSink(nullptr);
        if (dynamic_cast<SilentSink*>(sink.get()) || !sink->Audible()) std::_Exit(3);
        NullDisplay display;
        ScriptedKeys keys;
        Console con(display, keys, *sink);
        con.ErrorSignal();
        if (display.flashes != 0) std::_Exit(5);
        ::close(pipe);  // the device's writes fail from now on
        for (int i = 0; i < 50 && sink->Audible(); ++i) sink->Play({800, kTick, 0});
        if (sink->Audible()) std::_Exit(6);
        con.ErrorSignal();
        con.PlayRefusal(800, 1);
        std::_Exit(display.flashes == 2 ? 0 : 7);
      },
      testing::ExitedWithCode(0), "^$");
}

// A device that stops taking samples: the default device writes into a
// pipe nobody reads, so once the pipe is full every write waits. The cues
// must still return, the sink must close without waiting, and once the pipe
// is read again the cues must sound again. alarm() turns a hang into a
// failure.
TEST(SoundAlsa, StalledDeviceDoesNotHoldTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDataDir dir;
  std::string fifo = (dir.path() / "card.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteAsoundrc(dir.path(),
                "pcm.!default { type plug slave { pcm \"capture\" format S16_LE rate " +
                    std::to_string(kSoundRate) + " channels 1 } }\n"
                "pcm.capture { type file slave.pcm \"null\" file \"" + fifo +
                    "\" format \"raw\" }\n");
  const auto& cues = Cues();
  EXPECT_EXIT(
      {
        ::alarm(20);
        UseHome(dir.path());
        // Open for reading first, so that the device's open does not wait.
        int pipe = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (pipe < 0) std::_Exit(4);
        ::fcntl(pipe, F_SETPIPE_SZ, 4096);
        auto sink = MakeToneSink(nullptr);
        if (dynamic_cast<SilentSink*>(sink.get())) std::_Exit(3);
        for (int round = 0; round < 2; ++round) {
          for (const auto& cue : cues) PlayOn(*sink, cue);
        }
        // The pipe is read again: a tone of its own is heard at last.
        ::fcntl(pipe, F_SETFL, 0);
        std::mutex mutex;
        std::string heard;
        std::thread reader([&] {
          char buf[4096];
          ssize_t n;
          while ((n = ::read(pipe, buf, sizeof buf)) > 0) {
            std::lock_guard lock(mutex);
            heard.append(buf, static_cast<size_t>(n));
          }
        });
        reader.detach();
        auto got_it = [&] {
          std::lock_guard lock(mutex);
          for (const auto& h : Listen(Samples(heard))) {
            if (std::abs(h.frequency - 3000) < 60) return true;
          }
          return false;
        };
        while (!got_it()) {
          sink->Play({0, 0, 0.02});  // silence before it, to tell it apart
          sink->Play({3000, 0.02, 0.02});
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        sink.reset();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^$");
}

#endif

}  // namespace
}  // namespace vemko
