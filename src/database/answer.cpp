#include "database/answer.h"

namespace vemko {

std::string_view AnswerLevelWord(AnswerLevel level) {
  switch (level) {
    case AnswerLevel::kSpecies: return "species";
    case AnswerLevel::kSpeciesGroup: return "species group";
    case AnswerLevel::kGenus: return "genus";
    case AnswerLevel::kEither: return "either";
    case AnswerLevel::kNone: break;
  }
  return "none";
}

}  // namespace vemko
