// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen_identification.h"

#include <algorithm>
#include <cstring>

#include "system/number_format.h"

namespace vemko {
namespace {

// The bacteria by W that the screens show or weigh: F3 lists 7, and parts
// the next tests among these.
constexpr size_t kWillcoxShown = 64;

struct Held {
  std::string sample;  // the identification, with the threshold
  float threshold = 80;
  ScreenIdentification identified;
};

Held& Last() {
  static Held held;
  return held;
}

// Whether the database was made from the tables as they are now: the same
// tests, and name lines, records and profiles in the same order. Compared
// in place, so that nothing of the size of the tables is built for it.
bool MadeFrom(const Database& db, App& app) {
  const int tests = app.tests.test_count;
  if (db.entries.size() != static_cast<size_t>(std::max(tests, 0))) return false;
  for (int t = 1; t <= tests; ++t)
    if (db.entries[static_cast<size_t>(t - 1)] != app.tests.entries.get(static_cast<size_t>(t))) return false;
  const std::vector<IndexedName>& index = app.table.index;
  if (db.bacteria.size() != index.size()) return false;
  for (size_t k = 0; k < index.size(); ++k) {
    const Bacterium& b = db.bacteria[k];
    if (b.record != index[k].record || b.name_line != index[k].line ||
        b.profile != app.table.profiles.get(static_cast<size_t>(ProfileNumber(index[k].record, k + 1))))
      return false;
  }
  return true;
}

std::unique_ptr<Database> HeldDatabase(App& app, float threshold) {
  auto db = std::make_unique<Database>();
  const int tests = app.tests.test_count;
  for (int t = 1; t <= tests; ++t) db->entries.push_back(app.tests.entries.get(static_cast<size_t>(t)));
  // The name lines and profiles side by side in one text the database
  // keeps; the bacteria view it.
  const std::vector<IndexedName>& index = app.table.index;
  auto profile_of = [&](size_t k) -> const std::string& {
    // A name without its record's profile, with the profile at its place.
    return app.table.profiles.get(static_cast<size_t>(ProfileNumber(index[k].record, k + 1)));
  };
  size_t bytes = 0;
  for (size_t k = 0; k < index.size(); ++k) bytes += index[k].line.size() + profile_of(k).size();
  std::string text;
  text.reserve(bytes);
  std::vector<size_t> at;  // each name line's start, then its profile's, then the end
  at.reserve(2 * index.size() + 1);
  for (size_t k = 0; k < index.size(); ++k) {
    at.push_back(text.size());
    text += index[k].line;
    at.push_back(text.size());
    text += profile_of(k);
  }
  at.push_back(text.size());
  const std::string_view held = db->Hold(std::move(text));
  db->bacteria.reserve(index.size());
  for (size_t k = 0; k < index.size(); ++k) {
    Bacterium b;
    b.record = index[k].record;
    b.name_line = held.substr(at[2 * k], at[2 * k + 1] - at[2 * k]);
    b.name = TrimBlanks(b.name_line);
    b.profile = held.substr(at[2 * k + 1], at[2 * k + 2] - at[2 * k + 1]);
    db->bacteria.push_back(b);
  }
  db->threshold = threshold;
  IndexDatabase(db.get());
  return db;
}

}  // namespace

const ScreenIdentification& IdentifySample(App& app, float threshold) {
  Held& held = Last();
  const bool same_tables = held.identified.db && MadeFrom(*held.identified.db, app);
  if (same_tables && app.SampleProfile == held.sample && threshold == held.threshold) return held.identified;
  if (!same_tables) {
    // The old one goes before the new one is made.
    held.identified = ScreenIdentification{};
    held.identified.db = HeldDatabase(app, threshold);
  }
  held.identified.db->threshold = threshold;
  IdentifyScratch scratch;
  held.identified.result = Identify(*held.identified.db, app.SampleProfile, SIZE_MAX, kWillcoxShown, scratch);
  held.sample = app.SampleProfile;
  held.threshold = threshold;
  return held.identified;
}

float LastThreshold() { return Last().threshold; }

}  // namespace vemko
