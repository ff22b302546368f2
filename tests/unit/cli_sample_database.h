// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled sample database, loaded once for the tools' unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"

namespace vemko::cli::test {

inline const std::string kSample = std::string(VEMKO_SOURCE_DIR) + "/data/sample";

inline const Database& SampleDatabase() {
  static Database* db = [] {
    auto* d = new Database;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(LoadDatabase(kSample, d, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    return d;
  }();
  return *db;
}

}  // namespace vemko::cli::test
