// The in-memory table: its text import (which lines are loaded and where their values go) and
// the order of its records.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/TempDir.h"
#include "platform/ui/MemData.h"

namespace {

// The key is Payer, then Claim, the reverse of the column order, so a table sorted by its first
// column would not pass the order tests. The width 5 given for Payer is what the cutting case
// below relies on.
ui::MemData ClaimTable() { return ui::MemData({{"Claim", 10}, {"Payer", 5}, {"Amount", 8}}, {"Payer", "Claim"}); }

// Each record as "claim/payer/amount", in the table's order.
std::vector<std::string> Records(const ui::MemData& table) {
  // Going through Value for each field means the order tests see the records exactly as a caller
  // indexing from 0 would.
  std::vector<std::string> records;
  for (int i = 0; i < table.RecordCount(); ++i)
    records.push_back(table.Value(i, "Claim") + "/" + table.Value(i, "Payer") + "/" + table.Value(i, "Amount"));
  return records;
}

TEST(MemDataImport, loadsTheLinesWithTheHeadersNumberOfValuesIntoTheNamedColumns) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;
  };
  // In the second case the header names three columns, so "C2\tP1" with two values and the C3 line
  // with four are dropped. "C4\tP1\t" stays, because the closing tab makes a third, empty value.
  const std::vector<Case> cases = {
      {"values in the header's order, whatever the table's", "Amount\tClaim\tPayer\n1.00\tC1\tP1\n", {"C1/P1/1.00"}},
      {"a line of fewer or more values, or empty, is left out",
       "Claim\tPayer\tAmount\nC1\tP1\t1.00\nC2\tP1\n\nC3\tP1\t3.00\textra\nC4\tP1\t\n",
       {"C1/P1/1.00", "C4/P1/"}},
      {"a column the table lacks is passed over, one the text lacks stays empty",
       "Claim\tNote\tPayer\nC1\tignored\tP1\n", {"C1/P1/"}},
      {"names compare without regard to case", "CLAIM\tpayer\nC1\tP1\n", {"C1/P1/"}},
      {"a value longer than its column is cut", "Claim\tPayer\nC1\tPAYER-LONG\n", {"C1/PAYER/"}},
      {"lines ending in CR LF", "Claim\tPayer\r\nC1\tP1\r\n", {"C1/P1/"}},
      {"a header alone loads nothing", "Claim\tPayer\n", {}},
      {"nothing loads nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A load adds to what is already there, so each case needs a table of its own.
    ui::MemData table = ClaimTable();
    table.LoadFromText(c.text);
    EXPECT_EQ(Records(table), c.records);
  }
}

TEST(MemDataImport, keepsTheRecordsInKeyOrderAndEqualOnesInLoadOrder) {
  ui::MemData table = ClaimTable();
  // PA sorts before PB whatever the claim, so C9/PA comes ahead of C1/PB. The records with amounts
  // 4 and 5 share the key PA, C1, and Amount is no part of the key, so they stay as loaded.
  table.LoadFromText("Claim\tPayer\tAmount\nC2\tPB\t1\nC9\tPA\t2\nC1\tPB\t3\nC1\tPA\t4\nC1\tPA\t5\n");
  EXPECT_EQ(Records(table), (std::vector<std::string>{"C1/PA/4", "C1/PA/5", "C9/PA/2", "C1/PB/3", "C2/PB/1"}));
}

TEST(MemDataImport, aSecondLoadAddsAndClearEmpties) {
  ui::MemData table = ClaimTable();
  table.LoadFromText("Claim\tPayer\nC2\tP1\n");
  // Each load goes by its own header, here with the columns swapped. C1 is loaded last yet comes
  // first, since the new record is placed by key among the old ones.
  table.LoadFromText("Payer\tClaim\nP1\tC1\n");
  EXPECT_EQ(Records(table), (std::vector<std::string>{"C1/P1/", "C2/P1/"}));
  table.Clear();
  EXPECT_EQ(table.RecordCount(), 0);
}

TEST(MemDataImport, readsAFileAndSaysWhenItCannot) {
  fixtures::TempDir dir;
  ui::MemData table = ClaimTable();
  table.LoadFromTextFile(dir.write("claims.txt", "Claim\tPayer\nC1\tP1\n"));
  EXPECT_EQ(Records(table), std::vector<std::string>{"C1/P1/"});
  // A failed load throws and leaves the record of the earlier load in place, which the next check
  // confirms.
  EXPECT_THROW(table.LoadFromTextFile(dir.file("missing.txt")), std::runtime_error);
  EXPECT_EQ(Records(table), std::vector<std::string>{"C1/P1/"});
}

TEST(MemDataImport, unknownColumnsAndRecordsAreRefused) {
  ui::MemData table = ClaimTable();
  table.LoadFromText("Claim\tPayer\nC1\tP1\n");
  EXPECT_THROW(table.Value(0, "Status"), std::out_of_range);
  // With one record loaded, 1 is the first index past the end.
  EXPECT_THROW(table.Value(1, "Claim"), std::out_of_range);
  // A key column that is not among the columns is refused on construction, before there is any
  // data.
  EXPECT_THROW(ui::MemData({{"Claim", 10}}, {"Payer"}), std::invalid_argument);
}

}  // namespace
