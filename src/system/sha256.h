// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 (FIPS 180-4), for naming the content of the database files:
// OpenSSL's libcrypto, which uses the processor's SHA instructions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace vemko {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Update(std::string_view bytes);
  // The digest; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  evp_md_ctx_st* context_;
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

// The same, a file at a time, each file's bytes given in parts.
class DatabaseHasher {
 public:
  void Add(std::string_view name, std::initializer_list<std::string_view> parts);
  std::string Finish();

 private:
  Sha256 h_;
};

}  // namespace vemko
