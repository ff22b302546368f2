// vemko identify [--data DIR] [--format text|csv|json|record] [--top K|all] [--jobs N] INPUT...
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/identify_batch.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/sample_input.h"
#include "cli/subcommands.h"
#include "database/database.h"
#include "database/identification_record.h"
#include "system/codepage.h"

namespace vemko::cli {
namespace {

constexpr char kUsageText[] =
    "usage: vemko identify [--data DIR] [--format text|csv|json|record]\n"
    "                      [--top K|all] [--jobs N] INPUT...\n"
    "  INPUT        a protocol file (N.HST), a CSV file of samples (also a named\n"
    "               pipe), or - for CSV on standard input. CSV: a header 'id' and\n"
    "               test names as in \"ident\" (letter case and blanks ignored),\n"
    "               separated by commas, semicolons or tabs, then one sample a row:\n"
    "               +, -, * or v (V too), empty for a test not done.\n"
    "  --data DIR   the database (default: the current directory)\n"
    "  --format F   text (default), csv (a row a sample), json (JSON Lines: an object\n"
    "               a sample) or record (each sample's identification record, as the\n"
    "               analysis window prints it, \"lab.txt\" of DIR on top; a form feed\n"
    "               between two)\n"
    "  --top K      how many of each list to give, the similarity candidates and the\n"
    "               bacteria by Willcox score (default 5; all: the whole lists; 0:\n"
    "               none, the verdict stays)\n"
    "  --jobs N     threads (default: the number of processors); the output keeps\n"
    "               the input order\n"
    "For each sample: the candidates of the similarity ranking at or above the\n"
    "threshold of \"sinir\", best first, as the candidate window lists them; the best\n"
    "bacteria by Willcox score; the verdict; the answer to act on; the next tests;\n"
    "the results the answer rests on; and the results identified. The answer is\n"
    "the first of:\n"
    "  species        the best by W, when its score is 0.90 or more (below 0.99 it\n"
    "                 gives way to its species group or genus of a higher band)\n"
    "  species group  the rows of the best's species (biogroups, subspecies), 0.80\n"
    "  genus          the rows of the best's genus, 0.99 (rows of one profile count\n"
    "                 once; an unnamed group such as \"CDC ...\" is its own genus)\n"
    "  either         the best two by W, 0.99: not an identification to report\n"
    "  none           not identified, naming the closest two\n"
    "Its score is the smaller of Wb and Wv' over the answer's bacteria, Wv' being\n"
    "Wb with each blank cell of their rows scored as the average bacterium's, not\n"
    "0.5; its band is that score's. An answer names the best of the database's\n"
    "bacteria: a taxon not in it with the same results gets the same answer.\n"
    "The figures:\n"
    "  W        Willcox score: the likelihood of the results over the sum for all\n"
    "           bacteria\n"
    "  Wb       W with an average bacterium of the database in the sum; the\n"
    "           verdict's bands (Excellent 0.999, Very good 0.99, Good 0.90,\n"
    "           Acceptable 0.80) apply to the best's\n"
    "  modal    modal fraction: the likelihood over the most typical strain's;\n"
    "           below 0.01 atypical\n"
    "  d        taxonomic distance: root mean square of result (1 or 0) less\n"
    "           fraction positive\n"
    "  z        standard score of d among the bacterium's own strains; above 3\n"
    "           atypical\n"
    "  n        the tests used for which the bacterium has a percentage\n"
    "  gain     a next test's expected information in bits; below 0.001 it is not\n"
    "           suggested\n"
    "  background  the average bacterium's share of Wb's sum\n"
    "The input is read and identified a block at a time, and each block's results\n"
    "are written as soon as they are ready. Bad rows, and inputs that cannot be read\n"
    "or whose header is refused, give a result with the error (exit status 1). The\n"
    "formats are described in identify-output.md with the documentation.\n";

// The ids seen so far, by a 64-bit hash of each, to tell a repeated one:
// a sorted array, eight bytes an id.
class IdSet {
 public:
  // Takes the ids of a block, in their order. Returns the place of the first
  // one given before (in an earlier block, or earlier in this one), else
  // SIZE_MAX.
  size_t Add(const std::vector<std::string_view>& ids) {
    std::vector<std::pair<uint64_t, size_t>> block;
    block.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) block.push_back({std::hash<std::string_view>{}(ids[i]), i});
    std::sort(block.begin(), block.end());
    size_t first = SIZE_MAX;
    const size_t old = seen_.size();
    for (size_t k = 0; k < block.size(); ++k) {
      const uint64_t h = block[k].first;
      if ((k > 0 && block[k - 1].first == h) || std::binary_search(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(old), h)) {
        first = std::min(first, block[k].second);
      } else {
        seen_.push_back(h);
      }
    }
    std::inplace_merge(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(old), seen_.end());
    return first;
  }

 private:
  std::vector<uint64_t> seen_;
};

}  // namespace

int RunIdentify(int argc, char** argv) {
  Options opt = ParseOptions(argc, argv, {{"--data", "--format", "--top", "--jobs"}, {}});
  if (!opt.error.empty()) return UsageError("identify", opt.error, kUsageText);
  if (opt.Has("--help")) {
    return PrintOut("vemko identify", "help", kUsageText);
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
  const bool all = opt.Value("--top") == "all";
  if (opt.values.count("--top") && !all && !ParseCount(opt.Value("--top"), 0, INT_MAX, &top))
    return UsageError("identify", "--top needs a whole number, 0 or more, or all", kUsageText);
  if (opt.values.count("--jobs") && !ParseCount(opt.Value("--jobs"), 1, 1024, &jobs))
    return UsageError("identify", "--jobs needs a whole number from 1 to 1024", kUsageText);
  if (opt.arguments.empty()) return UsageError("identify", "no INPUT given", kUsageText);
  // A record gives the best five of each list whatever --top says.
  // A CSV row gives the first of each list: no more is made.
  const size_t asked = all ? SIZE_MAX : static_cast<size_t>(top);
  const size_t top_k = format == Format::kRecord ? kRecordBest : format == Format::kCsv ? std::min<size_t>(asked, 1) : asked;

  // Large buffers (a sample's whole lists) go back to the system when freed,
  // rather than each thread's heap keeping its own: memory stays that of
  // the samples in hand, however many threads.
  ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
  Database db;
  const std::string dir = opt.Value("--data", ".");
  if (int status = OpenDatabase("identify", dir, &db); status != kOk) return status;
  const ResultWriter writer(format, db, DirectoryLabel(dir));
  if (!writer.LabRefused().empty()) {
    Message("identify", writer.LabRefused() + ": no record made");
    return kUsage;
  }

  Output out;
  out.Write(writer.Header());
  int status = kOk;
  IdSet ids;
  bool records = false;
  bool told_empty = false, told_repeat = false;
  // One pool of threads for the run; the whole lists go out in pieces.
  IdentifyRun run(db, writer, top_k, static_cast<int>(jobs));
  std::vector<SampleItem> items;
  for (const std::string& input : opt.arguments) {
    SampleReader reader(db, input);
    while (reader.Next(&items)) {
      std::vector<std::string_view> block_ids;
      std::vector<const SampleItem*> named;
      for (const SampleItem& item : items) {
        if (!item.error.empty()) {
          Message("identify", item.error);
          status = kRefused;
        }
        if (item.input_refused) continue;
        if (item.id.empty()) {
          if (!told_empty)
            Message("identify", "warning: " + item.where + ": the id is empty (further ones are not told)");
          told_empty = true;
        } else if (!told_repeat) {
          block_ids.push_back(item.id);
          named.push_back(&item);
        }
      }
      if (!block_ids.empty()) {
        if (size_t again = ids.Add(block_ids); again != SIZE_MAX) {
          Message("identify", "warning: " + named[again]->where + ": the id " + QuotedText(named[again]->id) +
                                  " was given before (further repeats are not told)");
          told_repeat = true;
          ids = IdSet();
        }
      }
      run.Block(items, [&](std::string&& piece, bool first) {
        if (format == Format::kRecord && first) {
          if (piece.empty()) return;  // a refused row, told on standard error
          if (records) out.Write(std::string(kRecordSeparator));
          records = true;
        }
        out.Write(piece);
      });
      // Out as soon as it is ready: a pipe that stays open sees its rows' results.
      out.Flush();
      if (!out.Error().empty()) break;
    }
    if (!out.Error().empty()) break;
  }
  if (!out.Finish()) {
    Message("identify", "cannot write the results: " + out.Error());
    return kUsage;
  }
  return status;
}

}  // namespace vemko::cli
