#include "app/screen_identification.h"

#include <cstring>

#include "system/number_format.h"

namespace vemko {
namespace {

struct Held {
  std::string key;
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

// Everything the identification reads, side by side.
std::string KeyOf(App& app, float threshold) {
  std::string key;
  Put(key, app.SampleProfile);
  key.append(reinterpret_cast<const char*>(&threshold), sizeof threshold);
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
  const std::vector<IndexedName>& index = app.table.index;
  for (size_t k = 0; k < index.size(); ++k) {
    Bacterium b;
    b.record = index[k].record;
    b.name = std::string(TrimBlanks(index[k].line));
    b.list_name = index[k].line;
    b.list_name.resize(kListWidth, ' ');
    // A name without its record's profile, with the profile at its place.
    b.profile = app.table.profiles.get(static_cast<size_t>(ProfileNumber(index[k].record, k + 1)));
    db->bacteria.push_back(std::move(b));
  }
  db->threshold = threshold;
  IndexDatabase(db.get());
  return db;
}

}  // namespace

const ScreenIdentification& IdentifySample(App& app, float threshold) {
  Held& held = Last();
  std::string key = KeyOf(app, threshold);
  if (held.identified.db && key == held.key) return held.identified;
  held.identified.db = HeldDatabase(app, threshold);
  IdentifyScratch scratch;
  held.identified.result = Identify(*held.identified.db, app.SampleProfile, SIZE_MAX, scratch);
  held.key = std::move(key);
  held.threshold = threshold;
  return held.identified;
}

float LastThreshold() { return Last().threshold; }

}  // namespace vemko
