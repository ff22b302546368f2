// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen_identification.h"

#include <cstring>

#include "system/number_format.h"

namespace vemko {
namespace {

// The bacteria by W that the screens show or weigh: F3 lists 7, and parts
// the next tests among these.
constexpr size_t kWillcoxShown = 64;

struct Held {
  std::string tables;  // what the database was made from
  std::string sample;  // and the identification, with the threshold
  float threshold = 80;
  ScreenIdentification identified;
};

Held& Last() {
  static Held held;
  return held;
}

void Put(std::string& key, std::string_view text) {
  const size_t n = text.size();
  key.append(reinterpret_cast<const char*>(&n), sizeof n).append(text);
}

// Everything the database is made from, side by side.
std::string TablesKey(App& app) {
  std::string key;
  const int tests = app.tests.test_count;
  for (int t = 1; t <= tests; ++t) Put(key, app.tests.entries.get(static_cast<size_t>(t)));
  const std::vector<IndexedName>& index = app.table.index;
  for (size_t k = 0; k < index.size(); ++k) {
    key.append(reinterpret_cast<const char*>(&index[k].record), sizeof index[k].record);
    Put(key, index[k].line);
    Put(key, app.table.profiles.get(static_cast<size_t>(ProfileNumber(index[k].record, k + 1))));
  }
  return key;
}

std::unique_ptr<Database> HeldDatabase(App& app, float threshold) {
  auto db = std::make_unique<Database>();
  const int tests = app.tests.test_count;
  for (int t = 1; t <= tests; ++t) db->entries.push_back(app.tests.entries.get(static_cast<size_t>(t)));
  // The name lines and profiles side by side in one text the database
  // keeps; the bacteria view it.
  const std::vector<IndexedName>& index = app.table.index;
  std::string text;
  std::vector<size_t> at;  // each name line's start, then its profile's, then the end
  at.reserve(2 * index.size() + 1);
  for (size_t k = 0; k < index.size(); ++k) {
    at.push_back(text.size());
    text += index[k].line;
    at.push_back(text.size());
    // A name without its record's profile, with the profile at its place.
    text += app.table.profiles.get(static_cast<size_t>(ProfileNumber(index[k].record, k + 1)));
  }
  at.push_back(text.size());
  const std::string_view held = db->Hold(std::move(text));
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
  std::string tables = TablesKey(app);
  const bool same_tables = held.identified.db && tables == held.tables;
  if (same_tables && app.SampleProfile == held.sample && threshold == held.threshold) return held.identified;
  if (!same_tables) {
    held.identified.db = HeldDatabase(app, threshold);
    held.tables = std::move(tables);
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
