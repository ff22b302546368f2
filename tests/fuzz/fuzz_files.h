// SPDX-License-Identifier: GPL-3.0-or-later
// What the tools' fuzz targets share: a failed property aborts (the fuzzer
// keeps the input), and whole files written and read back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vemko::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

inline void Put(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out));
}

inline std::string Get(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vemko::fuzz
