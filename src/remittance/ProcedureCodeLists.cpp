/*
 * Builds the SQL for a pick list of procedure codes, then turns the rows of the query into grid
 * choices. Running the statement between the two steps is left to the caller.
 */
#include "remittance/ProcedureCodeLists.h"

namespace codelists {

std::vector<std::string> ActiveCodesStatement(const std::string& types) {
  std::string in;
  // The comma precedes each letter but the first: "PS" gives 'P', 'S'.
  for (char type : types) in += std::string(in.empty() ? "" : ", ") + "'" + type + "'";
  return {
      "Select \"Code 1\", Description, Type From MWPRO",
      "Where Type In (" + in + ") And (Inactive Is Null Or Inactive = False)",
      "Order By \"Code 1\"",
  };
}

std::vector<ui::GridChoice> Choices(db::Query* list, bool withType) {
  std::vector<ui::GridChoice> choices{{"", "(none)"}};
  if (!list || !list->Active()) return choices;
  for (list->First(); !list->Eof(); list->Next()) {
    const std::string value = list->FieldByName("Code 1").AsString();
    std::string text = value + " - " + list->FieldByName("Description").AsString();
    if (withType) text += " (" + list->FieldByName("Type").AsString() + ")";
    choices.push_back({value, text});
  }
  return choices;
}

}  // namespace codelists
