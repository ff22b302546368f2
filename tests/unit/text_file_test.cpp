// SPDX-License-Identifier: GPL-3.0-or-later
// Text files copied from DOS often end with the end-of-file mark 1Ah
// (Ctrl+Z): the readers stop there, and an append writes in its place.
#include "app/text_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/loading.h"
#include "app/protocol.h"
#include "app/threshold.h"
#include "fake_platform.h"
#include "system/files.h"

namespace vemko {
namespace {

using test::Harness;
using test::ReadFile;
using test::WriteFile;

const std::string kGarbage = "\x1A 9 \r\n Junk\r\n\xC8\x1A\r\n";

TEST(TextFileEndMark, ReadingStopsAtTheFirstMark) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // all lines read until the end
  } cases[] = {
      {"mark after the last line end", "a\r\nb\r\n\x1A", {"a", "b"}},
      {"mark closing an open line", "a\r\nb\x1A", {"a", "b"}},
      {"garbage after the mark", "a\r\nb" + kGarbage, {"a", "b"}},
      {"mark inside a line", "a\r\nb\x1A" "c\r\nd", {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    WriteFile("f", c.bytes);
    TextFile file(h.app->errors);
    ASSERT_TRUE(file.OpenInput("f"));
    std::vector<std::string> lines;
    while (!file.Eof()) lines.push_back(file.ReadLine());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(h.app->errors.shown_count, 0);
  }
}

// A file that holds nothing before its mark reads as an empty one: the
// first read is past the end.
TEST(TextFileEndMark, OnlyTheMarkIsAnEmptyFile) {
  Harness h;
  h.keys.Type({"x"});
  WriteFile("f", "\x1A" "abc");
  TextFile file(h.app->errors);
  ASSERT_TRUE(file.OpenInput("f"));
  EXPECT_TRUE(file.Eof());
  EXPECT_EQ(file.ReadLine(), "");
  EXPECT_EQ(h.app->errors.last_code, 62);
}

// Each reader of the database loads a file ending in the mark, or in the
// mark and garbage, as it loads the file without it.
TEST(TextFileEndMark, ReadersLoadTheSameAsWithoutTheMark) {
  const std::string p1(61, 'd'), p2 = "\xC8\x64 ";
  struct Reader {
    const char* file;
    std::string bytes;
    std::function<std::string(App&)> load;  // what the load gave, as text
  } readers[] = {
      {"index", " 1 \r\n Vibrio cholerae\r\n 2 \r\n Proteus",
       [](App& app) {
         LoadNames(app, NameForm::kRaw);
         std::string out = std::to_string(app.table.bacteriumCount);
         for (int k = 1; k <= app.table.bacteriumCount; ++k) out += "|" + app.table.names.get(k);
         out += "|" + std::to_string(FindBacteriumNumber(app, "Proteus"));
         return out + "|" + std::to_string(test::AddReads().highest + 1);
       }},
      {"index", " 1 \r\n Vibrio cholerae\r\n",
       [](App& app) {
         LoadNames(app);
         return std::to_string(app.table.bacteriumCount) + "|" + app.table.names.get(1);
       }},
      {"bak.bak", " 1 \r\n" + p1 + "\r\n 2 \r\n" + p2 + "\r\n",
       [](App& app) {
         LoadProfiles(app);
         return app.table.profiles.get(1) + "|" + app.table.profiles.get(2) + "|" +
                std::to_string(app.table.profiles.size());
       }},
      {"ident", "Indole\r\nUrease\r\n" + std::string(19, 'm'),
       [](App& app) {
         LoadTests(app);
         std::string out = std::to_string(app.tests.test_count);
         for (int t = 1; t <= app.tests.test_count; ++t) out += "|" + app.tests.entries.get(t);
         return out;
       }},
      {"sinir", " 85 ", [](App& app) { return std::to_string(OpenThreshold(app)); }},
      {"7.HST", p2,
       [](App& app) {
         app.SampleProfile = std::string(61, 'e');
         LoadProtocolFile(app, "7.HST");
         return app.SampleProfile;
       }},
  };
  for (const auto& r : readers) {
    Harness h;
    WriteFile(r.file, r.bytes);
    const std::string plain = r.load(*h.app);
    ASSERT_EQ(h.app->errors.shown_count, 0) << r.file;
    for (const std::string& tail : {std::string("\x1A"), kGarbage}) {
      SCOPED_TRACE(std::string(r.file) + " + " + std::to_string(tail.size()) + " bytes");
      h.Fresh();
      WriteFile(r.file, r.bytes + tail);
      EXPECT_EQ(r.load(*h.app), plain);
      EXPECT_EQ(h.app->errors.shown_count, 0);
    }
  }
}

// An append goes where the text ends, in place of its marks. Bytes after a
// mark were never read: rather than drop them, the append is refused, and
// the text file says which file and where its mark stands.
TEST(TextFileEndMark, AppendWritesInPlaceOfTheMarkAndKeepsWhatFollowsIt) {
  struct Case {
    const char* what;
    std::string before, after;  // after: empty when refused
  } cases[] = {
      {"no mark", " 1 \r\n A", " 1 \r\n A+"},
      {"mark", " 1 \r\n A\x1A", " 1 \r\n A+"},
      {"marks", " 1 \r\n A\x1A\x1A", " 1 \r\n A+"},
      {"only the mark", "\x1A", "+"},
      {"mark and garbage", " 1 \r\n A" + kGarbage, ""},
      {"mark, then records", " 1 \r\n A\x1A\r\n 2 \r\n B", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    const bool refused = c.after.empty();
    WriteFile("index", c.before);
    EXPECT_EQ(AppendFileAtomic("index", "+"), refused ? 54 : 0);
    EXPECT_EQ(ReadFile("index"), refused ? c.before : c.after);

    WriteFile("index", c.before);
    TextFile file(h.app->errors);
    h.keys.Type({"x"});
    if (file.OpenAppend("index")) {
      EXPECT_FALSE(refused);
      file.Write("+");
      file.Close();
    }
    EXPECT_EQ(ReadFile("index"), refused ? c.before : c.after);
    if (refused) {
      EXPECT_EQ(h.app->errors.shown_count, 1);
      EXPECT_EQ(h.Row(1), " index has bytes after its end-of-file mark at byte 8: not changed");
    }
  }
}

}  // namespace
}  // namespace vemko
