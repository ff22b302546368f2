// SPDX-License-Identifier: GPL-3.0-or-later
// The taxa a bacterium's name puts it in: its species (the name without an
// infraspecific qualifier, a synonym in brackets or a strain designation)
// and its genus (the first word; an unnamed group is a genus of its own).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemko {

// "Yersinia enterocolitica biogr. 1A" and "Enterobacter cloacae ssp.
// dissolvens" give "Yersinia enterocolitica" and "Enterobacter cloacae";
// "Citrobacter koseri (C. diversus)" gives "Citrobacter koseri";
// "Enterobacter helveticus 513/05T" and "Kluyvera sp. nov. strain 090646T"
// lose the strain. Any other name is its own species.
std::string SpeciesName(std::string_view name);

// The first word of the name ("Kluyvera", "Salmonella"); an unnamed group
// ("Enteric Group 137", "CDC group EF-4") is the whole name.
std::string GenusName(std::string_view name);

// Whether the name is of an unnamed group rather than of a genus.
bool IsUnnamedGroup(std::string_view name);

// "C. freundii" for "Citrobacter freundii": the genus cut to its initial;
// a one-word name or an unnamed group as it is.
std::string WithGenusInitial(std::string_view name);

// The species and genera of a database's bacteria, worked out once: ids
// by bacterium, and the bacteria of each id side by side (table order).
struct Taxa {
  std::vector<uint32_t> species_of, genus_of;  // by bacterium
  struct Groups {
    std::vector<uint32_t> start;    // group g's bacteria: members[start[g] .. start[g + 1])
    std::vector<uint32_t> members;
    std::vector<uint32_t> first;    // its first bacterium, whose name names it
    size_t size() const { return first.size(); }
    std::vector<size_t> Rows(uint32_t g) const { return {members.begin() + start[g], members.begin() + start[g + 1]}; }
  };
  Groups species, genera;
};
Taxa TaxaOf(std::span<const std::string_view> names);

}  // namespace vemko
