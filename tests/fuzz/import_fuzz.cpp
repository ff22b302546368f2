// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the CSV of `vemko import`: the reader refuses it with its
// reasons and no files, or gives the whole database; such a database,
// written to a folder and exported, imports again to the same bytes
// (export then import is the identity on what import writes).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "cli/import_csv.h"
#include "cli/subcommands.h"
#include "fuzz_files.h"
#include "scratch_dir.h"

namespace {

using vemko::fuzz::Check;
using vemko::fuzz::Get;
using vemko::fuzz::Put;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemko::cli;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ImportedDatabase db = ReadImportCsv(bytes, "in.csv");
  if (!db.errors.empty()) {
    Check(db.files.empty());
    for (const std::string& e : db.errors) Check(e.rfind("in.csv:", 0) == 0);
    return 0;
  }
  Check(db.bacteria >= 1 && db.tests >= 1 && db.tests <= kMaxTests);
  Check(db.files.size() == 4 + static_cast<size_t>(db.bacteria));
  std::set<std::string> names;
  for (const auto& [name, content] : db.files) {
    Check(names.insert(name).second);
    Check(name.find('/') == std::string::npos);
  }

  static const std::filesystem::path dir = vemko::fuzz::ScratchDir("vemko-import") / "db";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directory(dir);
  // The files export reads; the encyclopedia texts play no part in it.
  for (size_t i = 0; i < 4; ++i) Put(dir / db.files[i].first, db.files[i].second);

  const std::string data_dir = dir.string(), csv = (dir / "out.csv").string();
  std::string args[] = {"export", "--data", data_dir, "--output", csv};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
  Check(RunExport(5, argv) == 0);

  ImportedDatabase again = ReadImportCsv(Get(csv), "out.csv");
  Check(again.errors.empty());
  Check(again.files == db.files);
  return 0;
}
