// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/taxon_names.h"

#include <cctype>
#include <unordered_map>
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

// Ids by bacterium for the key that `key_of` gives each name, keyed by the
// key's hash and checked against the first name of the id, so that a large
// database holds no copy of every key; then the bacteria of each id.
Taxa::Groups GroupsOf(std::span<const std::string_view> names, std::string (*key_of)(std::string_view),
                      std::vector<uint32_t>* ids) {
  Taxa::Groups g;
  ids->reserve(names.size());
  std::unordered_multimap<size_t, uint32_t> by_hash;
  by_hash.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string key = key_of(names[i]);
    const size_t h = std::hash<std::string>{}(key);
    auto [from, to] = by_hash.equal_range(h);
    uint32_t id = static_cast<uint32_t>(g.first.size());
    for (auto it = from; it != to; ++it)
      if (key_of(names[g.first[it->second]]) == key) {
        id = it->second;
        break;
      }
    if (id == g.first.size()) {
      by_hash.emplace(h, id);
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
  t.species = GroupsOf(names, SpeciesName, &t.species_of);
  t.genera = GroupsOf(names, GenusName, &t.genus_of);
  return t;
}

}  // namespace vemko
