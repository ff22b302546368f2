// SPDX-License-Identifier: GPL-3.0-or-later
// vemko identify [--data DIR] [--format text|csv|json|record|hl7|fhir] [--top K|all] [--jobs N] INPUT...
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
#include "system/record_clock.h"

namespace vemko::cli {
namespace {

// Runs a whole identification from the command line: it checks the options, opens the database,
// then reads each input a block at a time, has the block identified on a pool of threads and
// writes the results in input order. SampleReader fills the items, IdentifyRun hands back
// formatted pieces, and Output takes them. The command itself keeps what spans blocks: the exit
// status, the ids already seen, the number of samples identified and whether a record has been
// written. Refused rows lower the status but do not stop the run; a failed write does.
constexpr char kUsageText[] =
    "usage: vemko identify [--data DIR] [--format text|csv|json|record|hl7|fhir]\n"
    "                      [--top K|all] [--jobs N] [--threshold N]\n"
    "                      [--separator ';'] [--mllp] [--accession A] [--isolate I]\n"
    "                      [--patient P] INPUT...\n"
    "  INPUT        a protocol file (N.HST), a CSV file of samples (also a named\n"
    "               pipe), or - for CSV on standard input. CSV: a header 'id' and\n"
    "               test names as in \"ident\" (letter case and blanks ignored),\n"
    "               separated by commas, semicolons or tabs, then one sample a row:\n"
    "               +, -, * or v (V too), empty for a test not done. Columns\n"
    "               'accession', 'isolate' and 'patient' right after 'id' are echoed.\n"
    "  --data DIR   the database (default: the current directory)\n"
    "  --format F   text (default), csv (a row a sample), json (JSON Lines: an object\n"
    "               a sample), record (each sample's identification record, as the\n"
    "               analysis window prints it, \"lab.txt\" of DIR on top; a form feed\n"
    "               between two), hl7 (an HL7 v2.5.1 ORU^R01 message a sample, in\n"
    "               one batch) or fhir (a FHIR R4 Bundle a sample, a line each)\n"
    "  --top K      how many of each list to give, the similarity candidates and the\n"
    "               bacteria by Willcox score (default 5; all: the whole lists; 0:\n"
    "               none, the verdict stays)\n"
    "  --jobs N     threads (default: the number of processors); the output keeps\n"
    "               the input order\n"
    "  --threshold N  the similarity threshold for this run, 0 to 100, in place of\n"
    "               \"sinir\" (the hash stays that of the files)\n"
    "  --separator ';'  CSV with semicolons and decimal commas\n"
    "  --mllp       hl7: each message framed for MLLP (VT ... FS CR), no batch\n"
    "  --accession A, --isolate I, --patient P  the lab's numbers for protocol\n"
    "               files, echoed in the results\n"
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
    "or whose header is refused, give a result with the error (exit status 1); hl7\n"
    "and fhir give no message for them. The organism is coded from \"codes.csv\" of\n"
    "DIR, else with a local code (urn:vemko:local). The formats are described in\n"
    "identify-output.md with the documentation.\n";

// The threshold of --threshold: a number from 0 to 100, as F2 takes it.
bool ParseThreshold(const std::string& text, float* out) {
  // Allowing just digits and the point shuts out forms that strtod would accept: signs, exponents,
  // leading blanks, hex, "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The end test catches what the character test lets through: "1.2.3" stops at the second point,
  // and "." is not converted at all. An endless row of digits becomes infinity and fails the
  // range.
  if (*end != '\0' || !(value >= 0 && value <= 100)) return false;
  *out = static_cast<float>(value);
  return true;
}

// The ids seen so far, by a 64-bit hash of each, to tell a repeated one:
// a sorted array, eight bytes an id.
class IdSet {
 public:
  // Takes the ids of a block, in their order. Returns the place of the first
  // one given before (in an earlier block, or earlier in this one), else
  // SIZE_MAX.
  size_t Add(const std::vector<std::string_view>& ids) {
    // Each hash is paired with its place in the block, so that after sorting, equal hashes stand
    // side by side with the earliest place first. The ids themselves are not kept, so the views
    // need to live only until Add returns.
    std::vector<std::pair<uint64_t, size_t>> block;
    block.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) block.push_back({std::hash<std::string_view>{}(ids[i]), i});
    std::sort(block.begin(), block.end());
    size_t first = SIZE_MAX;
    // Marks the end of the sorted part. New hashes are appended behind it during the loop, and the
    // binary search must not look at them.
    const size_t old = seen_.size();
    for (size_t k = 0; k < block.size(); ++k) {
      const uint64_t h = block[k].first;
      // Equal neighbours are repeats within the block, a hit in the old part is a repeat from an
      // earlier one. The iterators are taken afresh each time because push_back may move the
      // array.
      if ((k > 0 && block[k - 1].first == h) || std::binary_search(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(old), h)) {
        // The loop runs in hash order, not input order, hence the minimum. For the ids 7, 8, 7 the
        // places of 7 are 0 and 2; the second of the pair is the repeat, so 2 is returned.
        first = std::min(first, block[k].second);
      } else {
        seen_.push_back(h);
      }
    }
    // The new hashes were appended in ascending order, so both parts are sorted and a merge is
    // enough to restore the order that the next call's binary search needs.
    std::inplace_merge(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(old), seen_.end());
    return first;
  }

 private:
  std::vector<uint64_t> seen_;
};

}  // namespace

// All options are checked before the database is opened, so a usage error costs no loading and
// leaves standard output empty. The results are kOk, kRefused when some input was refused, and
// kUsage when the run could not start or its output could not be written.
int RunIdentify(int argc, char** argv) {
  Options opt = ParseOptions(
      argc, argv,
      {{"--data", "--format", "--top", "--jobs", "--threshold", "--separator", "--accession", "--isolate", "--patient"},
       {"--mllp"}});
  if (!opt.error.empty()) return UsageError("identify", opt.error);
  if (opt.Has("--help")) {
    return PrintOut("vemko identify", "help", kUsageText);
  }
  const std::string f = opt.Value("--format", "text");
  const ResultWriter::Named* named = ResultWriter::Find(f);
  std::string names;
  // The list in the error message comes from the writers' own table, so a new format appears in it
  // by itself.
  for (const ResultWriter::Named& n : ResultWriter::Writers()) names += names.empty() ? n.name : std::string(", ") + n.name;
  if (!named) return UsageError("identify", "unknown format " + QuotedText(f) + " (" + names + ")");
  const Format format = named->format;
  WriterOptions options;
  const std::string separator = opt.Value("--separator", ",");
  if (separator != "," && separator != ";") return UsageError("identify", "--separator is ',' or ';'");
  if (opt.values.count("--separator") && format != Format::kCsv)
    return UsageError("identify", "--separator is for --format csv");
  // The test above leaves exactly one character here, so taking the first is always valid.
  options.separator = separator[0];
  options.mllp = opt.Has("--mllp");
  if (options.mllp && format != Format::kHl7) return UsageError("identify", "--mllp is for --format hl7");
  float threshold = 0;
  // Kept apart from the value because 0 is a threshold that can be asked for and cannot double as
  // "not given".
  const bool own_threshold = opt.values.count("--threshold") > 0;
  if (own_threshold && !ParseThreshold(opt.Value("--threshold"), &threshold))
    return UsageError("identify", "--threshold needs a number from 0 to 100");
  SampleEcho echo;
  // The option names are built from the echo column names, so --accession, --isolate and --patient
  // work only while EchoColumnName gives those same words for 1 to 3.
  for (int k = 1; k <= 3; ++k) SetEcho(&echo, k, opt.Value("--" + std::string(EchoColumnName(k))));
  long top = 5, jobs = ProcessorCount();
  const bool all = opt.Value("--top") == "all";
  // "all" is taken out before the number is parsed. Without --top, the default of 5 stands.
  if (opt.values.count("--top") && !all && !ParseCount(opt.Value("--top"), 0, INT_MAX, &top))
    return UsageError("identify", "--top needs a whole number, 0 or more, or all");
  if (opt.values.count("--jobs") && !ParseCount(opt.Value("--jobs"), 1, 1024, &jobs))
    return UsageError("identify", "--jobs needs a whole number from 1 to 1024");
  if (opt.arguments.empty()) return UsageError("identify", "no INPUT given");
  // A record gives the best five of each list whatever --top says.
  // A CSV row gives the first of each list: no more is made.
  const size_t asked = all ? SIZE_MAX : static_cast<size_t>(top);
  // With --top 20, csv asks for 1 and json for 20; with --top 0, csv asks for 0, since the minimum
  // keeps the smaller number. SIZE_MAX, from "all", is also what lets IdentifyRun choose its way
  // of writing whole lists in pieces.
  const size_t top_k = format == Format::kRecord ? kRecordBest : format == Format::kCsv ? std::min<size_t>(asked, 1) : asked;

  // Large buffers (a sample's whole lists) go back to the system when freed,
  // rather than each thread's heap keeping its own: memory stays that of
  // the samples in hand, however many threads.
  ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
  // Declared before the writer, the reader and the run, which are all given this object, so it is
  // destroyed after them.
  Database db;
  const std::string dir = opt.Value("--data", ".");
  if (int status = OpenDatabase("identify", dir, &db); status != kOk) return status;
  // Has to follow OpenDatabase, which fills db. The hash is left alone, but SampleDigest takes in
  // the threshold as well, so HL7 and FHIR ids still differ between runs with different
  // thresholds.
  if (own_threshold) db.threshold = threshold;
  if (format == Format::kHl7 || format == Format::kFhir) {
    // The clock is read once, so all messages of a run carry the same time.
    options.when = RecordClock();
    // Problems in the codes are only a warning: the first is told, the others counted, and the
    // exit status stays as it is.
    if (db.has_codes) {
      options.codes = ReadOrganismCodes(db.codes_csv, db);
      if (!options.codes.problems.empty())
        Message("identify", "warning: " + options.codes.problems.front() +
                                (options.codes.problems.size() > 1
                                     ? " (and " + std::to_string(options.codes.problems.size() - 1) + " more)"
                                     : std::string()) +
                                "; vemko check lists them");
    }
  }
  // The options are moved into the writer and must not be used after this line.
  const ResultWriter writer(format, db, DirectoryLabel(dir), std::move(options));
  // Checked before the Output is made, so a refusal leaves no half-written result behind.
  if (!writer.LabRefused().empty()) {
    Message("identify", writer.LabRefused() + ": no record made");
    return kUsage;
  }

  Output out;
  // Written before the first input is read, so a run whose rows are all refused still gives a
  // complete header and footer.
  out.Write(writer.Header());
  int status = kOk;
  IdSet ids;
  // Counts the items without an error. The same test decides which samples get a result, so the
  // number fits the count of messages that the HL7 footer needs.
  size_t identified = 0;
  bool records = false;
  bool told_empty = false, told_repeat = false;
  // One pool of threads for the run; the whole lists go out in pieces.
  IdentifyRun run(db, writer, top_k, static_cast<int>(jobs));
  std::vector<SampleItem> items;
  for (const std::string& input : opt.arguments) {
    // A new reader for each input, while ids, counts and flags live outside the loop: an id
    // repeated in a second file is found too.
    SampleReader reader(db, input);
    while (reader.Next(&items)) {
      // A protocol file has no columns for the lab's numbers, so they come from the options. CSV
      // rows keep what the reader gave them.
      if (reader.protocol())
        for (SampleItem& item : items) item.echo = echo;
      // The views and pointers refer to strings inside items, so both lists last for one block
      // only; the next call of Next may replace what they point to.
      std::vector<std::string_view> block_ids;
      std::vector<const SampleItem*> named;
      for (const SampleItem& item : items) {
        if (!item.error.empty()) {
          Message("identify", item.error);
          status = kRefused;
        }
        // Such an item stands for a whole input that was refused, not for a row, so its id is not
        // checked. It still goes to Block below, which gives a result with the error.
        if (item.input_refused) continue;
        if (item.error.empty()) ++identified;
        if (item.id.empty()) {
          if (!told_empty)
            Message("identify", "warning: " + item.where + ": the id is empty (further ones are not told)");
          told_empty = true;
        } else if (!told_repeat) {
          // The two lists grow together, so the place that Add returns finds the matching item in
          // named. Rows with an error take part as well, as long as they have an id.
          block_ids.push_back(item.id);
          named.push_back(&item);
        }
      }
      if (!block_ids.empty()) {
        if (size_t again = ids.Add(block_ids); again != SIZE_MAX) {
          Message("identify", "warning: " + named[again]->where + ": the id " + QuotedText(named[again]->id) +
                                  " was given before (further repeats are not told)");
          told_repeat = true;
          // After the one warning the ids are of no more use; an empty set gives back their
          // memory, and told_repeat keeps new ones from being collected.
          ids = IdSet();
        }
      }
      // Called in the order of the samples, a piece at a time. A long result comes in several
      // pieces, and just the first of them has first set.
      run.Block(items, [&](std::string&& piece, bool first) {
        if (format == Format::kRecord && first) {
          if (piece.empty()) return;  // a refused row, told on standard error
          // The separator goes before a record, not after it, so none is left at the end. For a
          // record, a refused row and another record, the empty piece has already returned and the
          // output is record, separator, record.
          if (records) out.Write(std::string(kRecordSeparator));
          records = true;
        }
        out.Write(piece);
      });
      // Out as soon as it is ready: a pipe that stays open sees its rows' results.
      out.Flush();
      // With the output gone, for instance on a full disk, further identification is wasted, so
      // both loops are left. The message comes from Finish below.
      if (!out.Error().empty()) break;
    }
    if (!out.Error().empty()) break;
  }
  out.Write(writer.Footer(identified));
  // Finish can report an error that no earlier write showed. Its kUsage takes the place of a
  // kRefused from bad rows, as the results are then incomplete.
  if (!out.Finish()) {
    Message("identify", "cannot write the results: " + out.Error());
    return kUsage;
  }
  return status;
}

}  // namespace vemko::cli
