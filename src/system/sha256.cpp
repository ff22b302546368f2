// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace vemko {

// A context that cannot be made or started is memory gone: nothing to hash with.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::Update(std::string_view bytes) {
  // An empty view may hold a null pointer and would add nothing to the digest, so it is passed
  // over.
  if (!bytes.empty() && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) std::abort();
}

std::array<uint8_t, 32> Sha256::Finish() {
  std::array<uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size()) std::abort();
  return digest;
}

std::string HexDigits(const std::array<uint8_t, 32>& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes);
  return HexDigits(h.Finish());
}

void DatabaseHasher::Add(std::string_view name, std::initializer_list<std::string_view> parts) {
  // The length is that of all parts together, so the cuts between them leave no mark: {"ab", "c"}
  // and {"abc"} both feed 3 and then abc.
  size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  h_.Update(name);
  // The length 1 is given because a view made from "\0" alone would end at the NUL and be empty.
  h_.Update(std::string_view("\0", 1));
  h_.Update(std::to_string(size));
  h_.Update(std::string_view("\0", 1));
  for (std::string_view p : parts) h_.Update(p);
}

// Spends h_, so one hasher names one database.
std::string DatabaseHasher::Finish() { return "sha256:" + HexDigits(h_.Finish()).substr(0, 16); }

std::string DatabaseHash(std::string_view index, std::string_view bak, std::string_view ident,
                         const std::string* sinir, const std::string* codes) {
  DatabaseHasher h;
  h.Add("index", {index});
  h.Add("bak.bak", {bak});
  h.Add("ident", {ident});
  // A null pointer adds nothing, while an empty file still adds its name and the length 0, so the
  // two cases feed different bytes.
  if (sinir) h.Add("sinir", {*sinir});
  if (codes) h.Add("codes.csv", {*codes});
  return h.Finish();
}

}  // namespace vemko
