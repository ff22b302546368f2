// SPDX-License-Identifier: GPL-3.0-or-later
// The seams between the console and the machine: a display that shows the
// Screen, a key source, and a speaker. Each has a real side (src/platform)
// and a recording side for headless tests.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vemko {

class Screen;

struct CursorInfo {
  int row = 1;       // 1-based
  int column = 1;    // 1-based, 1..80
  bool visible = false;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the screen; only what changed since the last call need be sent.
  virtual void Present(const Screen& screen, const CursorInfo& cursor) = 0;
  // The console bell (character 7).
  virtual void Bell() {}
  // A visible bell: the screen flashes, where the terminal can.
  virtual void Flash() {}
  // Hands the terminal to another program and takes it back afterwards.
  // Resume forgets what was shown, so the next Present repaints every cell.
  virtual void Suspend() {}
  virtual void Resume() {}
};

// Keys in the DOS form: one character, or character 0 and the PC scan code.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Returns at once: an empty string when no key is waiting.
  virtual std::string Poll() = 0;
  // Waits for a key (in the kernel, never spinning).
  virtual std::string Wait() = 0;
  // Caps Lock as seen with the last key read (see EditField's Alt letters).
  virtual bool CapsLock() const { return false; }
  // The clock the keys are typed by (a scripted source keeps its own).
  virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
  // Drops everything typed so far.
  virtual void Discard() {
    while (!Poll().empty()) {
    }
  }
};

struct ToneEvent {
  double frequency = 0;  // Hz; 0 means silence only
  double sound_seconds = 0;
  double silent_seconds = 0;
  bool operator==(const ToneEvent&) const = default;
};

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  // Plays one tone and returns when it has been heard (a sink that only
  // records or writes a file returns at once).
  virtual void Play(const ToneEvent& tone) = 0;
  // False when the tones go nowhere (sound off, no device, a device that
  // failed): the cues that mean "refused" are then shown instead.
  virtual bool Audible() const { return true; }
};

class SilentSink : public ToneSink {
 public:
  void Play(const ToneEvent&) override {}
  bool Audible() const override { return false; }
};

}  // namespace vemko
