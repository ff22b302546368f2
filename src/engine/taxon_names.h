// The taxa a bacterium's name puts it in: its species (the name without an
// infraspecific qualifier, a synonym in brackets or a strain designation)
// and its genus (the first word; an unnamed group is a genus of its own).
#pragma once

#include <string>
#include <string_view>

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

}  // namespace vemko

#include <cstdint>
#include <span>
#include <vector>

namespace vemko {

// The species and genera of a database's bacteria, worked out once.
struct Taxa {
  std::vector<uint32_t> species_of, genus_of;           // by bacterium
  std::vector<std::vector<size_t>> species_rows, genus_rows;  // the bacteria of each, table order
  std::vector<std::string> species_names, genus_names;
};
Taxa TaxaOf(std::span<const std::string> names);

}  // namespace vemko
