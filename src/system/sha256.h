// SHA-256 (FIPS 180-4), for naming the content of the database files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemko {

class Sha256 {
 public:
  Sha256();
  void Update(std::string_view bytes);
  // The digest; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // in bytes
};

// The digest of the bytes in 64 small hex digits.
std::string Sha256Hex(std::string_view bytes);
std::string HexDigits(const std::array<uint8_t, 32>& digest);

// The name of a database's content: SHA-256 over each file's name, a NUL,
// its length in decimal, a NUL and its bytes, in the order index, bak.bak,
// ident, sinir, codes.csv (the last two left out where the folder has none);
// "sha256:" and the first 16 hex digits.
std::string DatabaseHash(std::string_view index, std::string_view bak, std::string_view ident,
                         const std::string* sinir = nullptr, const std::string* codes = nullptr);

}  // namespace vemko
