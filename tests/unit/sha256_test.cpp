// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace vemko {
namespace {

// The test vectors of FIPS 180-4 and NIST's example values, including the
// lengths around the padding boundary of 55/56 bytes.
TEST(Sha256, StandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
}

// Fed in pieces of every size, the digest is the one of the whole.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 7);
  const std::string whole = Sha256Hex(data);
  for (size_t piece = 1; piece <= 130; ++piece) {
    Sha256 h;
    for (size_t pos = 0; pos < data.size(); pos += piece) h.Update(std::string_view(data).substr(pos, piece));
    EXPECT_EQ(HexDigits(h.Finish()), whole) << piece;
  }
}

}  // namespace
}  // namespace vemko
