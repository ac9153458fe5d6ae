#pragma once
// The table definitions, one function per group of tables (each group in its own source file).
#include <string_view>
#include <vector>

#include "platform/medisoft/Schema.h"

namespace medisoft::detail {

std::vector<TableDef> PracticeSetupTables();  // MWOPT MWPRA MWSEC MWECR MWDEF MWPRO MWDIA
std::vector<TableDef> PartyTables();          // MWPHY MWRPH MWADD MWINS MWEDI_ID MWPCL MWBSP
std::vector<TableDef> PatientTables();        // MWPAT MWCAS MWCCD MWUBF
std::vector<TableDef> ClaimTables();          // MWCLA MWTRN MWPAX MWDEP MWERC MWERT MWTNT MWTSK

// Appends the columns prefix + n + suffix for n = from .. to ("Amount 1" .. "Amount 6").
void AddNumbered(std::vector<ColumnDef>& columns, std::string_view prefix, int from, int to,
                 std::string_view type, std::string_view suffix = "", bool custom = false);

// The columns of an address: "Street 1", "Street 2", "City", "State", "Zip Code".
void AddAddress(std::vector<ColumnDef>& columns);

}  // namespace medisoft::detail
