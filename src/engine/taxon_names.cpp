#include "engine/taxon_names.h"

#include <cctype>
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

}  // namespace vemko

#include <map>

namespace vemko {

Taxa TaxaOf(std::span<const std::string> names) {
  Taxa t;
  std::map<std::string, uint32_t> species, genera;
  for (size_t i = 0; i < names.size(); ++i) {
    auto place = [&](std::map<std::string, uint32_t>& ids, std::string key, std::vector<std::string>& keys,
                     std::vector<std::vector<size_t>>& rows) {
      auto [it, added] = ids.try_emplace(key, static_cast<uint32_t>(keys.size()));
      if (added) {
        keys.push_back(std::move(key));
        rows.emplace_back();
      }
      rows[it->second].push_back(i);
      return it->second;
    };
    t.species_of.push_back(place(species, SpeciesName(names[i]), t.species_names, t.species_rows));
    t.genus_of.push_back(place(genera, GenusName(names[i]), t.genus_names, t.genus_rows));
  }
  return t;
}

}  // namespace vemko
