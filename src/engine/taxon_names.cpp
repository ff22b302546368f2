// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/taxon_names.h"

#include <cctype>
#include <thread>
#include <vector>

namespace vemko {
namespace {

std::vector<std::string_view> Words(std::string_view name) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && name[i] == ' ') ++i;
    size_t j = i;
    while (j < name.size() && name[j] != ' ') ++j;
    if (j > i) words.push_back(name.substr(i, j - i));
    i = j;
  }
  return words;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsQualifier(std::string_view word) {
  for (std::string_view q : {"ssp.", "subsp.", "biogr.", "biogroup", "biovar"}) {
    if (SameIgnoringCase(word, q)) return true;
  }
  return false;
}

// "513/05T", "D5/23T", "090646T": a type-strain designation holds a digit
// and ends in T.
bool IsStrainDesignation(std::string_view word) {
  if (word.size() < 2 || word.back() != 'T') return false;
  for (char c : word) {
    if (std::isdigit(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string_view>& words, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += words[i];
  }
  return out;
}

}  // namespace

bool IsUnnamedGroup(std::string_view name) {
  const std::vector<std::string_view> words = Words(name);
  if (words.empty()) return false;
  if (SameIgnoringCase(words[0], "CDC")) return true;
  return words.size() >= 2 && SameIgnoringCase(words[1], "group") && SameIgnoringCase(words[0], "enteric");
}

std::string SpeciesName(std::string_view name) {
  std::vector<std::string_view> words = Words(name);
  size_t count = words.size();
  for (size_t i = 1; i < count; ++i) {
    if (IsQualifier(words[i]) || words[i].front() == '(') {
      count = i;
      break;
    }
  }
  if (count >= 2 && IsStrainDesignation(words[count - 1])) {
    --count;
    if (count >= 2 && SameIgnoringCase(words[count - 1], "strain")) --count;
  }
  return Joined(words, count);
}

std::string GenusName(std::string_view name) {
  const std::vector<std::string_view> words = Words(name);
  if (words.empty()) return {};
  if (IsUnnamedGroup(name)) return Joined(words, words.size());
  return std::string(words[0]);
}

std::string WithGenusInitial(std::string_view name) {
  const std::vector<std::string_view> words = Words(name);
  if (words.size() < 2 || IsUnnamedGroup(name) || words[0].size() <= 2) return Joined(words, words.size());
  std::string out(1, words[0][0]);
  out += '.';
  for (size_t i = 1; i < words.size(); ++i) {
    out += ' ';
    out += words[i];
  }
  return out;
}

namespace {

// A name's key as `key_of` gives it, as a view into the name where the key
// is a run of it (the usual case: words apart by single blanks), else made
// in `buf`.
template <std::string (*key_of)(std::string_view)>
std::string_view KeyOf(std::string_view name, std::string* buf);

// The first `most` words of the name, or all; their number.
size_t WordsInto(std::string_view name, std::string_view* words, size_t most) {
  size_t count = 0, i = 0;
  while (i < name.size() && count < most) {
    while (i < name.size() && name[i] == ' ') ++i;
    size_t j = i;
    while (j < name.size() && name[j] != ' ') ++j;
    if (j > i) words[count++] = name.substr(i, j - i);
    i = j;
  }
  return count;
}

// The run of the name from its first word to the end of word `last`, when
// the words in between are apart by single blanks; empty otherwise.
std::string_view RunOf(const std::string_view* words, size_t last) {
  for (size_t k = 1; k <= last; ++k)
    if (words[k].data() != words[k - 1].data() + words[k - 1].size() + 1) return {};
  return std::string_view(words[0].data(), static_cast<size_t>(words[last].data() + words[last].size() - words[0].data()));
}

template <>
std::string_view KeyOf<SpeciesName>(std::string_view name, std::string* buf) {
  // The species stops within the first few words but for a strain
  // designation; a longer name takes the plain way.
  constexpr size_t kMost = 16;
  std::string_view words[kMost];
  const size_t all = WordsInto(name, words, kMost);
  if (all == kMost) return *buf = SpeciesName(name);
  size_t count = all;
  for (size_t i = 1; i < count; ++i) {
    if (IsQualifier(words[i]) || words[i].front() == '(') {
      count = i;
      break;
    }
  }
  if (count >= 2 && IsStrainDesignation(words[count - 1])) {
    --count;
    if (count >= 2 && SameIgnoringCase(words[count - 1], "strain")) --count;
  }
  if (count == 0) return {};
  const std::string_view run = RunOf(words, count - 1);
  if (!run.empty()) return run;
  return *buf = SpeciesName(name);
}

template <>
std::string_view KeyOf<GenusName>(std::string_view name, std::string* buf) {
  std::string_view words[2];
  const size_t count = WordsInto(name, words, 2);
  if (count == 0) return {};
  const bool unnamed = SameIgnoringCase(words[0], "CDC") ||
                       (count == 2 && SameIgnoringCase(words[1], "group") && SameIgnoringCase(words[0], "enteric"));
  if (!unnamed) return words[0];
  return *buf = GenusName(name);
}

// FNV-1a folded through a multiply: the keys are short.
uint64_t HashOf(std::string_view key) {
  uint64_t h = 1469598103934665603ull;
  for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

// Ids by bacterium for the key that `key_of` gives each name, in an open
// table of ids keyed by the key's hash and checked against the first name
// of the id, so that a large database holds no copy of every key; then the
// bacteria of each id.
template <std::string (*key_of)(std::string_view)>
Taxa::Groups GroupsOf(std::span<const std::string_view> names, std::vector<uint32_t>* ids) {
  Taxa::Groups g;
  ids->reserve(names.size());
  size_t capacity = 16;
  while (capacity < names.size() * 2) capacity *= 2;
  constexpr uint32_t kEmpty = UINT32_MAX;
  std::vector<uint32_t> slots(capacity, kEmpty);
  std::vector<uint64_t> hashes;
  std::string buf, other;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view key = KeyOf<key_of>(names[i], &buf);
    const uint64_t h = HashOf(key);
    size_t at = h & (capacity - 1);
    uint32_t id = static_cast<uint32_t>(g.first.size());
    for (; slots[at] != kEmpty; at = (at + 1) & (capacity - 1)) {
      const uint32_t s = slots[at];
      if (hashes[s] == h && KeyOf<key_of>(names[g.first[s]], &other) == key) {
        id = s;
        break;
      }
    }
    if (id == g.first.size()) {
      slots[at] = id;
      hashes.push_back(h);
      g.first.push_back(static_cast<uint32_t>(i));
    }
    ids->push_back(id);
  }
  g.start.assign(g.first.size() + 1, 0);
  for (uint32_t id : *ids) ++g.start[id + 1];
  for (size_t k = 1; k < g.start.size(); ++k) g.start[k] += g.start[k - 1];
  g.members.resize(names.size());
  std::vector<uint32_t> next(g.start.begin(), g.start.end() - 1);
  for (size_t i = 0; i < names.size(); ++i) g.members[next[(*ids)[i]]++] = static_cast<uint32_t>(i);
  return g;
}

}  // namespace

Taxa TaxaOf(std::span<const std::string_view> names) {
  Taxa t;
  // The genera beside the species on a large database.
  if (names.size() >= 50000) {
    std::thread genera([&] { t.genera = GroupsOf<GenusName>(names, &t.genus_of); });
    t.species = GroupsOf<SpeciesName>(names, &t.species_of);
    genera.join();
  } else {
    t.species = GroupsOf<SpeciesName>(names, &t.species_of);
    t.genera = GroupsOf<GenusName>(names, &t.genus_of);
  }
  return t;
}

}  // namespace vemko
