// SPDX-License-Identifier: GPL-3.0-or-later
// A sink that writes every tone and silence, at its real length, to a WAV
// file (16-bit mono PCM). The header is brought up to date after each tone,
// so the file can be read at any moment, even after the program was killed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/devices.h"

namespace vemko {

class WavSink : public ToneSink {
 public:
  // Creates (or empties) the file; nullptr when it cannot be written.
  static std::unique_ptr<WavSink> Create(const std::string& path);
  ~WavSink() override;
  WavSink(const WavSink&) = delete;
  WavSink& operator=(const WavSink&) = delete;

  // Appends the tone's samples and returns at once.
  void Play(const ToneEvent& tone) override;

 private:
  explicit WavSink(int fd) : fd_(fd) {}
  bool WriteHeader();

  int fd_;
  uint32_t data_bytes_ = 0;
  bool failed_ = false;  // a write failed: the file keeps what it had
};

}  // namespace vemko
