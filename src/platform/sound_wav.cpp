// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_wav.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/sound_synth.h"

namespace vemko {
namespace {

// Streams tones into a WAV file as 16-bit little-endian samples. Create opens the file and writes
// a header for zero samples, and Play appends blocks from a ToneSynth, then writes the header
// again over the first 44 bytes. data_bytes_ ties the steps together: it gives both the next write
// offset and the sizes in the header. Once failed_ is set, later tones are ignored.
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size field must stay within 32 bits.
constexpr uint32_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderBytes;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

// pwrite may take fewer bytes than asked, so the loop moves on by what was taken. A result of zero
// counts as failure, or the loop could spin.
bool WriteAllAt(int fd, const void* data, size_t size, off_t offset) {
  auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= n;
    offset += n;
  }
  return true;
}

}  // namespace

std::unique_ptr<WavSink> WavSink::Create(const std::string& path) {
  if (path.empty()) return nullptr;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  // The sink owns fd from here, so a failed header write closes it through the destructor.
  std::unique_ptr<WavSink> sink(new WavSink(fd));
  if (!sink->WriteHeader()) return nullptr;
  return sink;
}

WavSink::~WavSink() { ::close(fd_); }

bool WavSink::WriteHeader() {
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the samples.
  Put32(h + 4, 36 + data_bytes_);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);                 // fmt chunk size
  Put16(h + 20, 1);                  // PCM
  Put16(h + 22, 1);                  // mono
  Put32(h + 24, kSoundRate);
  Put32(h + 28, kSoundRate * 2);     // bytes per second
  Put16(h + 32, 2);                  // bytes per frame
  Put16(h + 34, 16);                 // bits per sample
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes_);
  return WriteAllAt(fd_, h, sizeof h, 0);
}

void WavSink::Play(const ToneEvent& tone) {
  if (failed_) return;
  ToneSynth synth(tone);
  std::vector<int16_t> block(4096);
  std::vector<uint8_t> bytes(block.size() * 2);
  // Samples go first and the header after, so the header never claims
  // more than the file holds.
  while (size_t n = synth.Fill(block.data(), block.size())) {
    if (data_bytes_ + n * 2 > kMaxDataBytes) break;
    for (size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<uint16_t>(block[i]));
    if (!WriteAllAt(fd_, bytes.data(), n * 2, kHeaderBytes + off_t{data_bytes_})) {
      failed_ = true;
      break;
    }
    data_bytes_ += n * 2;
  }
  // Also runs after a failed block, since data_bytes_ counts only blocks written whole.
  if (!WriteHeader()) failed_ = true;
}

}  // namespace vemko
