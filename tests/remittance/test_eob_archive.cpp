// The 835 viewer's archive run: the Archived marks by payment date (by the program's clock),
// the archive table and its ID index made when missing, and each archived EOB moved into the
// archive in a transaction of its own, past rows another workstation holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "MaintenanceFixture.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

namespace eobtest {
namespace {

// The last line of every archive run's message.
const std::string kRefresh = "Choose View, Refresh to see the EOBs left in the catalogue.";

class EobArchiveRun : public MaintenanceTest {
 protected:
  // The viewer shown, the archive run started from its Tools menu; the list is empty afterwards.
  void Archive() {
    WhileViewing([&] {
      frm835View->ArchiveEOBs1->trigger();
      EXPECT_EQ(Grid().RowCount(), 0) << "the list stays closed until the viewer is opened again";
    });
  }
  bool HasIdIndex() {
    db::Connection conn(EraFolder());
    db::Table archive(&conn, "EOB_ARCHIVE");
    archive.IndexName = "IDXID";
    try {
      archive.Open();
      return true;
    } catch (const db::DbError&) {
      return false;
    }
  }
  // Every column of the EOB's row, as text.
  std::vector<std::string> Row(int64_t id, const std::string& table) {
    db::Connection conn(EraFolder());
    const std::vector<std::string> columns = conn.TableColumns("EOBS");
    for (const auto& row : Catalogue(EraFolder(), columns, table))
      if (row[20] == std::to_string(id)) return row;
    return {};
  }
  // Three EOBs paid 200 days before the clock's day, payers A, B, C (IDs 1, 2, 3).
  void ThreeOldEobs() {
    TakeIn("OLD.835", {SetSpec{.st02 = "0001", .date = "20230814", .payer = "A"},
                       SetSpec{.st02 = "0002", .date = "20230814", .payer = "B"},
                       SetSpec{.st02 = "0003", .date = "20230814", .payer = "C"}});
    ASSERT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
  }
  // The same on a catalogue of its own, for the cases of one test.
  void Fresh() {
    DeleteWindows();
    std::filesystem::remove_all(EraFolder());
    CreateWindows();
    ThreeOldEobs();
  }
};

// The clock stands on 3/1/2024: 9/3/2023 is 180 days before it, 9/2/2023 181 days.
TEST_F(EobArchiveRun, eobsPaidMoreThan180DaysAgoAndMarkedEobsWithoutADateAreMoved) {
  struct Case {
    const char* payer;
    const char* date;  // "" for no payment date
    bool handMark;
    bool moved;
    const char* archivedAfter;  // in the catalogue, when not moved
  };
  const Case cases[] = {
      {"PAID 180 DAYS AGO", "20230903", false, false, "False"},
      {"PAID 181 DAYS AGO", "20230902", false, true, ""},
      {"PAID 10 DAYS AGO, MARKED BY HAND", "20240220", true, false, "False"},
      {"NO DATE, MARKED BY HAND", "", true, true, ""},
      {"NO DATE, NOT MARKED", "", false, false, "False"},
  };
  std::vector<SetSpec> sets;
  for (size_t i = 0; i < std::size(cases); ++i) {
    sets.push_back(SetSpec{.st02 = "000" + std::to_string(i + 1), .date = *cases[i].date ? cases[i].date : "20240101",
                           .payer = cases[i].payer});
  }
  TakeIn("MIXED.835", sets);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string id = std::to_string(i + 1);
    if (!*cases[i].date) Sql("Update EOBS Set PaymentDate = Null Where ID = " + id);
    if (cases[i].handMark) Sql("Update EOBS Set Archived = True Where ID = " + id);
  }
  std::vector<std::vector<std::string>> before;
  for (size_t i = 0; i < std::size(cases); ++i) before.push_back(Row(static_cast<int64_t>(i + 1), "EOBS"));
  ASSERT_FALSE(db::Connection(EraFolder()).TableExists("EOB_ARCHIVE"));

  Archive();

  EXPECT_TRUE(HasIdIndex()) << "a practice that never archived gets the archive with its ID index";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.payer);
    const int64_t id = static_cast<int64_t>(i + 1);
    if (c.moved) {
      EXPECT_EQ(Value(id, "ID"), "<none>");
      std::vector<std::string> expected = before[i];
      expected[3] = "True";  // Archived
      EXPECT_EQ(Row(id, "EOB_ARCHIVE"), expected) << "every column goes with the EOB";
    } else {
      EXPECT_EQ(Value(id, "Archived"), c.archivedAfter);
      EXPECT_EQ(Value(id, "ID", "EOB_ARCHIVE"), "<none>");
    }
  }
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"2 EOB(s) were moved into the archive.\n" + kRefresh}));
}

TEST_F(EobArchiveRun, aRunThatArchivesNothingSaysSoAndRefreshShowsTheCatalogueAgain) {
  TakeIn("NEW.835", {SetSpec{.st02 = "0001", .date = "20240220", .payer = "A"},
                     SetSpec{.st02 = "0002", .date = "20240221", .payer = "B"}});
  WhileViewing([&] {
    Focus(1);
    frm835View->ArchiveEOBs1->trigger();
    EXPECT_EQ(Grid().RowCount(), 0);
    EXPECT_EQ(answers.Last().text, "No EOBs were archived.\n" + kRefresh);
    frm835View->Refresh1->trigger();
    ASSERT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().Text(Grid().FocusedRow(), "ID"), "2");  // the last EOB, as at the opening
    EXPECT_EQ(frm835View->tblReports.FieldByName("ID").AsInteger(), 2);
    // The list works again: Refresh keeps the EOB focused.
    Focus(1);
    frm835View->Refresh1->trigger();
    EXPECT_EQ(Grid().Text(Grid().FocusedRow(), "ID"), "1");
  });
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(EobArchiveRun, anEobTheArchiveHoldsAlreadyStaysAndAnOlderArchiveGetsItsIdIndex) {
  ThreeOldEobs();
  {
    db::Connection conn(EraFolder());
    eobs::CreateArchiveWhenMissing(conn);
    conn.Execute("Insert Into EOB_ARCHIVE (ID, PayerName, Archived) Values (2, 'ARCHIVED EARLIER', True)");
  }
  ExecSqlite(EraFolder(), "DROP INDEX \"EOB_ARCHIVE$IDXID\"");
  ASSERT_FALSE(HasIdIndex());

  Archive();

  EXPECT_TRUE(HasIdIndex());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(Value(2, "Archived"), "True");
  EXPECT_EQ(Ids("EOB_ARCHIVE"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Value(2, "PayerName", "EOB_ARCHIVE"), "ARCHIVED EARLIER") << "the archived row is not replaced";

  // The archive is shown without its archive run.
  WhileViewing([&] { EXPECT_FALSE(frm835View->ArchiveEOBs1->isEnabled()); }, true);
}

TEST_F(EobArchiveRun, anEobAnotherWorkstationHoldsStaysAndIsNamedUntilItIsFree) {
  for (const bool markedBefore : {false, true}) {
    SCOPED_TRACE(markedBefore ? "marked before the run" : "marked by the run");
    Fresh();
    if (markedBefore) Sql("Update EOBS Set Archived = True Where ID = 2");
    const size_t shown = answers.Texts().size();
    {
      auto peer = Hold(2);
      Archive();
      EXPECT_EQ(Ids(), (std::vector<std::string>{"2"}));
      EXPECT_EQ(Ids("EOB_ARCHIVE"), (std::vector<std::string>{"1", "3"}));
      ASSERT_EQ(answers.Texts().size(), shown + 1);
      EXPECT_EQ(answers.Last().text,
                "2 EOB(s) were moved into the archive.\n"
                "These EOBs appear to be locked by another user and were not archived (ID): 2.\n" +
                    kRefresh);
    }
    Archive();  // the other workstation is done
    EXPECT_EQ(Ids(), std::vector<std::string>{});
    EXPECT_EQ(Ids("EOB_ARCHIVE"), (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(answers.Texts().size(), shown + 2);
    EXPECT_EQ(answers.Last().text, "1 EOB(s) were moved into the archive.\n" + kRefresh);
  }
}

TEST_F(EobArchiveRun, aMoveThatFailsLeavesThatEobInTheCatalogueOnlyAndStopsTheRun) {
  struct Case {
    const char* name;
    const char* trigger;  // fails on EOB 2
  };
  const Case cases[] = {
      {"copying into the archive fails",
       "CREATE TRIGGER fail BEFORE INSERT ON EOB_ARCHIVE WHEN NEW.ID = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END"},
      {"deleting from the catalogue fails",
       "CREATE TRIGGER fail BEFORE DELETE ON EOBS WHEN OLD.ID = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    {
      db::Connection conn(EraFolder());
      eobs::CreateArchiveWhenMissing(conn);
    }
    ExecSqlite(EraFolder(), c.trigger);
    const size_t shown = answers.Texts().size();

    Archive();

    EXPECT_EQ(Ids(), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(Ids("EOB_ARCHIVE"), (std::vector<std::string>{"1"}));
    ASSERT_EQ(answers.Texts().size(), shown + 1);
    const std::string text = answers.Last().text;
    EXPECT_EQ(text.rfind("Archiving stopped at the EOB with ID 2: ", 0), 0u) << text;
    EXPECT_NE(text.find("disk full"), std::string::npos) << text;
    EXPECT_NE(text.find("1 EOB(s) were moved into the archive before it; it and the EOBs after it are still in the "
                        "catalogue."),
              std::string::npos)
        << text;
  }
}

}  // namespace
}  // namespace eobtest
