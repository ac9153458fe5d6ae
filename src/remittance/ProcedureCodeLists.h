#pragma once
// The practice's procedure codes offered where a posting code is picked: the active codes of
// some transaction types, read from MWPRO, and how a list of them is offered to the clerk.
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/GridLayout.h"

namespace codelists {

// "Code 1", Description and Type of the MWPRO rows whose Type is one of the letters of types
// (a constant of the program, e.g. "PSTUV") and that are not marked Inactive, in "Code 1" order.
std::vector<std::string> ActiveCodesStatement(const std::string& types);

// The codes of an open list as choices, first an empty one ("(none)": no code), then each code
// as "CODE - Description", with " (Type)" when withType. No list, or one that is not open, offers
// only the empty choice.
std::vector<ui::GridChoice> Choices(db::Query* list, bool withType);

}  // namespace codelists
