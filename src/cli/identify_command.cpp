// vemko identify [--data DIR] [--format text|csv|json|record] [--top K] [--jobs N] INPUT...
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/database.h"
#include "cli/identify_batch.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/sample_input.h"
#include "cli/subcommands.h"
#include "engine/identification_record.h"
#include "system/codepage.h"

namespace vemko::cli {
namespace {

constexpr char kUsageText[] =
    "usage: vemko identify [--data DIR] [--format text|csv|json|record] [--top K] [--jobs N] INPUT...\n"
    "  INPUT        a protocol file (N.HST), a CSV file of samples, or - for CSV on standard input.\n"
    "               CSV: a header 'id' and test names as in \"ident\" (letter case and blanks\n"
    "               ignored), then one sample a row: +, -, * or v, empty for a test not done.\n"
    "  --data DIR   the database (default: the current directory)\n"
    "  --format F   text (default), csv (a row a sample), json (JSON Lines: an object a sample)\n"
    "               or record (the identification record of each sample, as F3's P prints it,\n"
    "               with \"lab.txt\" of DIR on top; a form feed between two, one a page on lp)\n"
    "  --top K      how many bacteria to list by Willcox score (default 5)\n"
    "  --jobs N     threads (default: the number of processors); the output keeps the input order\n"
    "For each sample: the candidates of the similarity ranking at or above the threshold of\n"
    "\"sinir\", best first; the best K bacteria by Willcox score; the verdict; the next tests; and\n"
    "the results the answer rests on. Bad rows are reported and skipped (exit status 1).\n";

// Samples a time: the output goes out as it is ready, memory stays small.
constexpr size_t kBlock = 4096;

}  // namespace

int RunIdentify(int argc, char** argv) {
  Options opt = ParseOptions(argc, argv, {{"--data", "--format", "--top", "--jobs"}, {}});
  if (!opt.error.empty()) return UsageError("identify", opt.error, kUsageText);
  if (opt.Has("--help")) {
    std::fputs(kUsageText, stdout);
    return kOk;
  }
  Format format = Format::kText;
  std::string f = opt.Value("--format", "text");
  if (f == "csv") {
    format = Format::kCsv;
  } else if (f == "json") {
    format = Format::kJson;
  } else if (f == "record") {
    format = Format::kRecord;
  } else if (f != "text") {
    return UsageError("identify", "unknown format " + QuotedText(f) + " (text, csv, json or record)", kUsageText);
  }
  long top = 5, jobs = ProcessorCount();
  if (opt.values.count("--top") && !ParseCount(opt.Value("--top"), 0, INT_MAX, &top))
    return UsageError("identify", "--top needs a whole number, 0 or more", kUsageText);
  if (opt.values.count("--jobs") && !ParseCount(opt.Value("--jobs"), 1, 1024, &jobs))
    return UsageError("identify", "--jobs needs a whole number from 1 to 1024", kUsageText);
  if (opt.arguments.empty()) return UsageError("identify", "no INPUT given", kUsageText);

  Database db;
  const std::string dir = opt.Value("--data", ".");
  if (int status = OpenDatabase("identify", dir, &db); status != kOk) return status;
  const std::string label = DirectoryLabel(dir);

  // A record gives the best five by W whatever --top says.
  const size_t top_k = format == Format::kRecord ? std::max<size_t>(kRecordBest, static_cast<size_t>(top))
                                                 : static_cast<size_t>(top);
  Output out;
  out.Write(ResultsHeader(format, db, label));
  bool records = false;
  int status = kOk;
  for (const std::string& input : opt.arguments) {
    std::vector<SampleItem> items;
    std::string file_error;
    if (!ReadSampleInput(input, db, &items, &file_error)) {
      Message("identify", file_error);
      status = kRefused;
      continue;
    }
    for (const SampleItem& item : items)
      if (!item.error.empty()) {
        Message("identify", item.error);
        status = kRefused;
      }
    for (size_t start = 0; start < items.size(); start += kBlock) {
      std::span<const SampleItem> block(items.data() + start, std::min(kBlock, items.size() - start));
      for (const std::string& result : IdentifyBatch(db, block, format, label, top_k, static_cast<int>(jobs))) {
        if (format == Format::kRecord) {
          if (result.empty()) continue;  // a refused row, told on standard error
          if (records) out.Write(std::string(kRecordSeparator));
          records = true;
        }
        out.Write(result);
      }
    }
  }
  if (!out.Finish()) {
    Message("identify", "cannot write the results: " + out.Error());
    return kUsage;
  }
  return status;
}

}  // namespace vemko::cli
