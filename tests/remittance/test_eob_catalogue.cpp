// Cataloguing one 835 file into the ERA folder: one row per transaction set, the file stored
// beside the catalogue, nothing lost when something goes wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "EobTestSupport.h"
#include "platform/db/Errors.h"
#include "shell/PathHelpers.h"

using eobtest::EraFolderTest;
using eobtest::ExecSqlite;
using eobtest::Grid;
using eobtest::Interchange;
using eobtest::SetSpec;
using fixtures::ReadAll;

namespace {

const std::vector<std::string> kKey = {"FileName", "InterchangeControl", "TransactionSetControl"};

// Runs a statement on the ERA folder's tables.
void Exec(const std::string& folder, const std::string& sql) {
  db::Connection conn(folder);
  conn.Execute(sql);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  ListFilesAsStored(folder + "*.*", names);
  std::sort(names.begin(), names.end());
  std::erase_if(names, [](const std::string& n) { return n.rfind("tables.sqlite", 0) == 0; });
  return names;
}

}  // namespace

class EobCatalogueTest : public EraFolderTest {};

TEST_F(EobCatalogueTest, threeTransactionSetsAreThreeRowsOfTheStoredFile) {
  const std::string file =
      Arrive("remit0301.835", Interchange("000000101", {
                                                           SetSpec{.st02 = "0001", .amount = "10.00"},
                                                           SetSpec{.st02 = "0002", .amount = "20.50"},
                                                           SetSpec{.st02 = "0003", .amount = "0.01"},
                                                       }));
  const std::string content = ReadAll(file);
  const eobs::Outcome out = Catalogue(file);

  EXPECT_EQ(out.storedName, "remit0301.835");
  EXPECT_EQ(out.added, 3);
  EXPECT_EQ(Rows({"FileName", "InterchangeControl", "TransactionSetControl", "PaymentAmount", "ID"}),
            (Grid{{"REMIT0301.835", "000000101", "0001", "10", "1"},
                  {"REMIT0301.835", "000000101", "0002", "20.5", "2"},
                  {"REMIT0301.835", "000000101", "0003", "0.01", "3"}}));
  // Every flag False, no deposit and no carrier yet.
  for (const auto& row :
       Rows({"Applied", "Printed", "Recorded", "Archived", "DepositID", "MedisoftInsuranceCode"}))
    EXPECT_EQ(row, (std::vector<std::string>{"False", "False", "False", "False", "0", ""}));
  // The file moved into the ERA folder under the name it came with, unchanged.
  EXPECT_FALSE(os::FileExists(file));
  EXPECT_EQ(ReadAll(era + "remit0301.835"), content);
}

TEST_F(EobCatalogueTest, theSameSetNumberInTwoInterchangesOfOneFileIsTwoEobs) {
  const std::string file =
      Arrive("TWO.835", eobtest::Join({Interchange("000000001", {SetSpec{.st02 = "0001"}}),
                                       Interchange("000000002", {SetSpec{.st02 = "0001"}})}));
  Catalogue(file);
  EXPECT_EQ(Rows(kKey), (Grid{{"TWO.835", "000000001", "0001"}, {"TWO.835", "000000002", "0001"}}));
}

TEST_F(EobCatalogueTest, valuesAreStoredAsTheColumnsHoldThem) {
  const std::string quoteName = "O'BRIEN'); DELETE FROM EOBS; --";
  const std::string file =
      Arrive("values.835",
             {
                 "ISA*00*x*00*x*ZZ*S*ZZ*R*240301*1200*^*00501*000000555*0*P*:",
                 "ST*835*0001",
                 "BPR*I**C*ACH*CCP*01*1*DA*2*" + std::string(14, 'B') + "*0000888889999*01*1*DA*2*20240230",
                 "TRN*1*" + std::string(70, '7') + "*1559123456*" + std::string(40, 'T'),
                 "N1*PR*" + quoteName,
                 "N1*PE*" + std::string(100, 'P') + "*XX*1669499414",
                 "SE*6*0001",
             });
  Catalogue(file);
  EXPECT_EQ(Rows({"PaymentAmount", "PaymentDate", "PaymentMethod", "Credit_Debit", "BPR10", "BPR11",
                  "Check_EFT_Number", "TRN03", "TRN04", "PayerName", "PayerID", "PayerSecondID", "PayeeName",
                  "PayeeID", "PayeeSecondID"}),
            (Grid{{"0", "3/1/2024", "ACH", "C", std::string(10, 'B'), "000088888", std::string(60, '7'),
                   "1559123456", std::string(30, 'T'), quoteName, "", "null", std::string(60, 'P'),
                   "1669499414", "null"}}));
}

TEST_F(EobCatalogueTest, aHugeElementIsCutToItsColumn) {
  const std::string file =
      Arrive("huge.835", {"ST*835*0001", "N1*PR*" + std::string(3'000'000, 'H'), "SE*3*0001"});
  Catalogue(file);
  EXPECT_EQ(Rows({"PayerName"}), (Grid{{std::string(60, 'H')}}));
}

TEST_F(EobCatalogueTest, theSameFileTwiceAddsNothingKeepsTheRowsAndTakesTheFileIn) {
  const auto segments = Interchange("000000101", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}});
  Catalogue(Arrive("REMIT.835", segments));
  // The clerk has worked on the first EOB meanwhile.
  Exec(era, "Update EOBS Set Printed = True, Applied = True, MedisoftInsuranceCode = 'BCBS' Where ID = 1");

  const std::string again = Arrive("REMIT.835", segments);
  const eobs::Outcome out = Catalogue(again);

  EXPECT_EQ(out.storedName, "REMIT.835");
  EXPECT_EQ(out.added, 0);
  EXPECT_EQ(out.alreadyCatalogued, 2);
  EXPECT_EQ(Rows({"ID", "TransactionSetControl", "Printed", "Applied", "MedisoftInsuranceCode"}),
            (Grid{{"1", "0001", "True", "True", "BCBS"}, {"2", "0002", "False", "False", ""}}));
  EXPECT_FALSE(os::FileExists(again));
  EXPECT_EQ(FilesIn(era), (std::vector<std::string>{"REMIT.835"}));
}

// A file whose cataloguing was left unfinished (one of its sets has no row): taking it in
// again adds exactly the missing set.
TEST_F(EobCatalogueTest, aFileWithOneSetCataloguedAndOneNewAddsExactlyOneRow) {
  const auto segments = Interchange("000000101", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}});
  Catalogue(Arrive("REMIT.835", segments));
  Exec(era, "Update EOBS Set Printed = True Where TransactionSetControl = '0001'");
  Exec(era, "Delete From EOBS Where TransactionSetControl = '0002'");

  const eobs::Outcome out = Catalogue(Arrive("REMIT.835", segments));
  EXPECT_EQ(out.added, 1);
  EXPECT_EQ(Rows({"ID", "TransactionSetControl", "Printed"}),
            (Grid{{"1", "0001", "True"}, {"3", "0002", "False"}}));
}

TEST_F(EobCatalogueTest, aCatalogueOfAnOlderVersionIsUpgradedWhenTheNextFileIsCatalogued) {
  // The older catalogue: no Archived, narrower check and set numbers, one row in it.
  {
    db::Connection conn(era);
    conn.DropTable("EOBS");
    conn.Execute(
        "Create Table EOBS( Applied Logical, Printed Logical, Recorded Logical, PaymentDate Date,"
        " PaymentAmount CurDouble, MedisoftInsuranceCode Char( 10 ), PayerName Char( 60 ), PayeeName Char( "
        "60 ),"
        " Check_EFT_Number Char( 30 ), PayerID Char( 80 ), PayerSecondID Char( 80 ), PayeeID Char( 80 ),"
        " PayeeSecondID Char( 80 ), PaymentMethod Char( 3 ), Credit_Debit Char( 1 ), InterchangeControl "
        "Char( 15 ),"
        " TransactionSetControl Char( 9 ), FileName Char( 200 ), DepositID Integer, ID AutoInc, BPR10 Char( "
        "10 ),"
        " BPR11 Char( 9 ), TRN03 Char( 10 ), TRN04 Char( 30 ) );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'EOBS', 'EOBS.adi', 'IDXFILENAME',"
        " 'FILENAME;INTERCHANGECONTROL;TRANSACTIONSETCONTROL', '', 3, 1024, NULL );"
        "Insert Into EOBS (Applied, Printed, Recorded, PaymentAmount, FileName, InterchangeControl,"
        " TransactionSetControl, Check_EFT_Number, DepositID) Values (True, True, False, 12.34, 'OLD.835',"
        " '000000001', '0001', 'OLDCHECK', 77)");
  }
  const std::string longCheck(45, '4');
  Catalogue(
      Arrive("new.835", Interchange("000000002", {SetSpec{.st02 = "123456789012", .check = longCheck}})));

  EXPECT_EQ(Rows({"ID", "FileName", "Applied", "Printed", "Archived", "PaymentAmount", "DepositID",
                  "Check_EFT_Number", "TransactionSetControl"}),
            (Grid{{"1", "OLD.835", "True", "True", "False", "12.34", "77", "OLDCHECK", "0001"},
                  {"2", "NEW.835", "False", "False", "False", "100", "0", longCheck, "123456789012"}}));
  // The unique key still holds after the columns were rebuilt.
  EXPECT_THROW(Exec(era,
                    "Insert Into EOBS (FileName, InterchangeControl, TransactionSetControl)"
                    " Values ('OLD.835', '000000001', '0001')"),
               db::DbError);
}

// A transaction set number longer than its column is kept cut; the same file again must find it.
TEST_F(EobCatalogueTest, aSetNumberLongerThanItsColumnIsFoundAgain) {
  const auto segments = Interchange("000000003", {SetSpec{.st02 = "12345678901234567890"}});
  Catalogue(Arrive("LONG.835", segments));
  const eobs::Outcome out = Catalogue(Arrive("LONG.835", segments));
  EXPECT_EQ(out.added, 0);
  EXPECT_EQ(Rows({"TransactionSetControl"}), (Grid{{"123456789012345"}}));
}

// ---- Nothing is lost when cataloguing fails ----

// A statement that fails on the second set: nothing of the file is catalogued and it stays in
// the work folder, so the next intake catalogues all of it.
TEST_F(EobCatalogueTest, aFailureHalfWayKeepsTheFileForTheNextIntake) {
  ExecSqlite(era,
             "CREATE TRIGGER fail_second BEFORE INSERT ON EOBS WHEN NEW.TransactionSetControl = '0002' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const auto segments =
      Interchange("000000101", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}, SetSpec{.st02 = "0003"}});
  const std::string file = Arrive("REMIT.835", segments);

  try {
    Catalogue(file);
    FAIL() << "no error";
  } catch (const eobs::CatalogueError& e) {
    EXPECT_NE(std::string(e.what()).find("REMIT.835"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("disk full"), std::string::npos) << e.what();
  }
  EXPECT_EQ(eobtest::RowCount(era), 0);
  EXPECT_TRUE(os::FileExists(file));
  EXPECT_TRUE(FilesIn(era).empty());

  ExecSqlite(era, "DROP TRIGGER fail_second");
  EXPECT_EQ(Catalogue(file).added, 3);
  EXPECT_EQ(Rows({"TransactionSetControl"}), (Grid{{"0001"}, {"0002"}, {"0003"}}));
  EXPECT_FALSE(os::FileExists(file));
}

TEST_F(EobCatalogueTest, filesThatCannotBeCataloguedStayWhereTheyAre) {
  struct Case {
    const char* name;
    eobtest::Segments segments;
    const char* message;
  };
  const Case cases[] = {
      {"no sets",
       {"ISA*00*x*00*x*ZZ*S*ZZ*R*240301*1200*^*00501*000000555*0*P*:", "GS*HP*S*R*20240301*1200*1*X*5",
        "GE*0*1", "IEA*1*000000555"},
       "The 835 file nosets.835 holds no transaction set (no ST and SE segments); it is not catalogued."},
      {"only unfinished sets",
       {"ST*835*0001", "BPR*I*5*C*CHK", "ST*835*0002", "TRN*1*X"},
       "The 835 file onlyunfinishedsets.835 holds no complete transaction set: transaction sets 0001 and "
       "0002 end "
       "without an SE segment. It is not catalogued."},
      {"empty",
       {},
       "The 835 file empty.835 holds no transaction set (no ST and SE segments); it is not catalogued."},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    std::erase(name, ' ');
    const std::string file = Arrive(name + ".835", c.segments);
    try {
      Catalogue(file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const eobs::CatalogueError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_TRUE(os::FileExists(file)) << c.name;
  }
  EXPECT_EQ(eobtest::RowCount(era), 0);
  EXPECT_TRUE(FilesIn(era).empty());
}

TEST_F(EobCatalogueTest, aMissingCatalogueOrFileIsAnErrorAndNothingMoves) {
  const auto segments = Interchange("000000101", {SetSpec{}});
  {
    const std::string file = Arrive("REMIT.835", segments);
    fixtures::TempDir other;  // a folder without catalogue
    EXPECT_THROW(eobs::CatalogueFile(file, other.dir(), '*', '~'), eobs::CatalogueError);
    EXPECT_TRUE(os::FileExists(file));
    EXPECT_FALSE(os::FileExists(other.dir() + "REMIT.835"));
    EXPECT_THROW(eobs::CatalogueFile(file, other.dir() + "missing/", '*', '~'), eobs::CatalogueError);
    EXPECT_TRUE(os::FileExists(file));
  }
  EXPECT_THROW(Catalogue(work + "absent.835"), eobs::CatalogueError);
  EXPECT_THROW(Catalogue(work), eobs::CatalogueError);  // a folder is no file
  // Separators that cannot split a line.
  EXPECT_THROW(eobs::CatalogueFile(Arrive("SEP.835", segments), era, '\0', '~'), eobs::CatalogueError);
  EXPECT_THROW(eobs::CatalogueFile(Arrive("SEP.835", segments), era, '~', '~'), eobs::CatalogueError);
  EXPECT_EQ(eobtest::RowCount(era), 0);
}

TEST_F(EobCatalogueTest, aNameLongerThanTheCatalogueHoldsIsRefused) {
  const std::string name = std::string(197, 'N') + ".835";  // 201 characters
  const std::string file = Arrive(name, Interchange("000000101", {SetSpec{}}));
  EXPECT_THROW(Catalogue(file), eobs::CatalogueError);
  EXPECT_TRUE(os::FileExists(file));
  EXPECT_EQ(eobtest::RowCount(era), 0);
}

// A truncated file: its complete sets are EOBs and the file is stored; the clerk is told which
// set was cut off.
TEST_F(EobCatalogueTest, aTruncatedFileIsStoredWithItsCompleteSetsAndReported) {
  std::string text =
      eobtest::Text(Interchange("000000101", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}}));
  text = text.substr(0, text.find("SVC*HC:99213*150*100.00~\nCAS*CO*45*50~\nSE*15*0002"));
  const std::string file = tmp.write("work/CUT.835", text);
  try {
    Catalogue(file);
    FAIL() << "no report";
  } catch (const eobs::IncompleteTransactionSets& e) {
    EXPECT_EQ(std::string(e.what()),
              "The 835 file CUT.835 is catalogued, but transaction set 0002 ends without an SE segment: that "
              "EOB is "
              "not catalogued. The file may be incomplete.");
  }
  EXPECT_EQ(Rows(kKey), (Grid{{"CUT.835", "000000101", "0001"}}));
  EXPECT_FALSE(os::FileExists(file));
  EXPECT_EQ(ReadAll(era + "CUT.835"), text);
}

// ---- A name already in the ERA folder ----

namespace {

// Each row must lead to a stored file that holds its transaction set.
void ExpectEveryRowReadable(const std::string& era) {
  for (const auto& row : eobtest::Catalogue(
           era, {"FileName", "InterchangeControl", "TransactionSetControl", "Check_EFT_Number"})) {
    const std::string path = RealFileName(era + row[0]);
    ASSERT_TRUE(os::FileExists(path)) << row[0];
    const eobs::FileReading r = eobs::ReadTransactionSets(ReadAll(path), '*', '~', db::Date(2024, 3, 1));
    const bool found = std::any_of(r.eobs.begin(), r.eobs.end(), [&](const eobs::Eob& e) {
      return e.interchangeControl.value_or("null") == row[1] && e.transactionSetControl == row[2] &&
             e.checkEftNumber.value_or("null") == row[3];
    });
    EXPECT_TRUE(found) << row[0] << " " << row[1] << " " << row[2] << " " << row[3];
  }
}

}  // namespace

TEST_F(EobCatalogueTest, aFileNamedLikeAStoredFileOfOtherContentIsStoredUnderAFreeName) {
  auto remit = [](const std::string& control, const std::string& check) {
    return Interchange(control, {SetSpec{.st02 = "0001", .check = check}});
  };
  EXPECT_EQ(Catalogue(Arrive("REMIT.835", remit("000000001", "FIRST"))).storedName, "REMIT.835");
  EXPECT_EQ(Catalogue(Arrive("REMIT.835", remit("000000002", "SECOND"))).storedName, "REMIT_2.835");
  EXPECT_EQ(Catalogue(Arrive("REMIT.835", remit("000000003", "THIRD"))).storedName, "REMIT_3.835");
  // The second file again: it is the stored REMIT_2.835, replaced, and adds nothing.
  const eobs::Outcome again = Catalogue(Arrive("REMIT.835", remit("000000002", "SECOND")));
  EXPECT_EQ(again.storedName, "REMIT_2.835");
  EXPECT_EQ(again.added, 0);

  EXPECT_EQ(Rows(kKey), (Grid{{"REMIT.835", "000000001", "0001"},
                              {"REMIT_2.835", "000000002", "0001"},
                              {"REMIT_3.835", "000000003", "0001"}}));
  EXPECT_EQ(FilesIn(era), (std::vector<std::string>{"REMIT.835", "REMIT_2.835", "REMIT_3.835"}));
  ExpectEveryRowReadable(era);
}

// A file that comes again with a set more is another file of the same name: it is stored under a
// free name and only its new set is catalogued; a check is one EOB however often its set comes.
TEST_F(EobCatalogueTest, aFileThatComesAgainWithMoreSetsAddsOnlyTheNewOnes) {
  const SetSpec first{.st02 = "0001", .check = "CHK0001"};
  const SetSpec second{.st02 = "0002", .check = "CHK0002"};
  const SetSpec third{.st02 = "0003", .check = "CHK0003"};
  Catalogue(Arrive("DAILY.835", Interchange("000000001", {first})));
  // The clerk has worked on the check meanwhile.
  Exec(era, "Update EOBS Set Printed = True, Applied = True Where ID = 1");

  const eobs::Outcome more = Catalogue(Arrive("daily.835", Interchange("000000001", {first, second})));
  EXPECT_EQ(more.storedName, "daily_2.835");
  EXPECT_EQ(more.added, 1);
  EXPECT_EQ(more.alreadyCatalogued, 1);
  // The set catalogued under either stored name is not added again, whichever file brings it.
  const eobs::Outcome again =
      Catalogue(Arrive("DAILY.835", Interchange("000000001", {second, first, third})));
  EXPECT_EQ(again.storedName, "DAILY_3.835");
  EXPECT_EQ(again.added, 1);
  EXPECT_EQ(again.alreadyCatalogued, 2);
  // A set of the same number in another interchange is another EOB.
  const eobs::Outcome other = Catalogue(Arrive("DAILY.835", Interchange("000000002", {first})));
  EXPECT_EQ(other.storedName, "DAILY_4.835");
  EXPECT_EQ(other.added, 1);

  EXPECT_EQ(
      Rows({"ID", "FileName", "InterchangeControl", "TransactionSetControl", "Check_EFT_Number", "Applied"}),
      (Grid{{"1", "DAILY.835", "000000001", "0001", "CHK0001", "True"},
            {"2", "DAILY_2.835", "000000001", "0002", "CHK0002", "False"},
            {"3", "DAILY_3.835", "000000001", "0003", "CHK0003", "False"},
            {"4", "DAILY_4.835", "000000002", "0001", "CHK0001", "False"}}));
  // Every stored copy is kept whole, and each row is found in the file it names.
  EXPECT_EQ(FilesIn(era),
            (std::vector<std::string>{"DAILY.835", "DAILY_3.835", "DAILY_4.835", "daily_2.835"}));
  ExpectEveryRowReadable(era);
}

// Only the name's own variants count: a stored file of a longer name holds other EOBs.
TEST_F(EobCatalogueTest, setsOfOtherNamesDoNotCountAsCatalogued) {
  const auto segments = Interchange("000000001", {SetSpec{}});
  for (const char* name : {"DAILY_X.835", "DAILY_02.835", "DAILY_2.8350", "DAILY.835.OLD", "XDAILY.835"})
    Catalogue(Arrive(name, segments));
  const eobs::Outcome out = Catalogue(Arrive("DAILY.835", segments));
  EXPECT_EQ(out.storedName, "DAILY.835");
  EXPECT_EQ(out.added, 1);
}

TEST_F(EobCatalogueTest, namesAreComparedWithoutLetterCase) {
  const auto first = Interchange("000000001", {SetSpec{.check = "FIRST"}});
  Catalogue(Arrive("remit.835", first));
  // The same content under another spelling replaces the stored file and keeps its name.
  EXPECT_EQ(Catalogue(Arrive("Remit.835", first)).storedName, "remit.835");
  // Other content under another spelling does not sit beside it as a second REMIT.835.
  EXPECT_EQ(Catalogue(Arrive("REMIT.835", Interchange("000000002", {SetSpec{.check = "SECOND"}}))).storedName,
            "REMIT_2.835");
  EXPECT_EQ(FilesIn(era), (std::vector<std::string>{"REMIT_2.835", "remit.835"}));
  EXPECT_EQ(Rows({"FileName"}), (Grid{{"REMIT.835"}, {"REMIT_2.835"}}));
  ExpectEveryRowReadable(era);
}

TEST_F(EobCatalogueTest, rowsWhoseFileIsGoneKeepTheirName) {
  Catalogue(Arrive("GONE.835", Interchange("000000001", {SetSpec{.check = "FIRST"}})));
  os::DeleteFile(era + "GONE.835");
  const eobs::Outcome out =
      Catalogue(Arrive("GONE.835", Interchange("000000002", {SetSpec{.check = "SECOND"}})));
  EXPECT_EQ(out.storedName, "GONE_2.835");
  EXPECT_EQ(Rows({"FileName", "Check_EFT_Number"}), (Grid{{"GONE.835", "FIRST"}, {"GONE_2.835", "SECOND"}}));
}

TEST_F(EobCatalogueTest, archivedRowsAlsoKeepTheirName) {
  {
    db::Connection conn(era);
    eobs::CreateArchiveWhenMissing(conn);
    conn.Execute(
        "Insert Into EOB_ARCHIVE (FileName, InterchangeControl, TransactionSetControl, ID)"
        " Values ('OLD.835', '000000001', '0001', 1)");
  }
  EXPECT_EQ(Catalogue(Arrive("old.835", Interchange("000000009", {SetSpec{}}))).storedName, "old_2.835");
}

TEST_F(EobCatalogueTest, freeNamesOfNamesWithoutOrWithSeveralDots) {
  const std::pair<const char*, const char*> cases[] = {
      {"ERA", "ERA_2"}, {"ERA.X12.835", "ERA.X12_2.835"}, {".835", ".835_2"}};
  int control = 1;
  for (const auto& [name, second] : cases) {
    Catalogue(Arrive(name, Interchange("00000000" + std::to_string(control++), {SetSpec{}})));
    EXPECT_EQ(
        Catalogue(Arrive(name, Interchange("00000000" + std::to_string(control++), {SetSpec{}}))).storedName,
        second);
  }
}

TEST_F(EobCatalogueTest, aFolderOfTheNameIsPassedOver) {
  os::ForceDirectories(era + "1");
  EXPECT_EQ(Catalogue(Arrive("1", Interchange("000000001", {SetSpec{}}))).storedName, "1_2");
}

// The stored file itself offered again (its only copy): nothing is deleted, missing sets are added.
TEST_F(EobCatalogueTest, aFileAlreadyInTheEraFolderIsNotDeleted) {
  const auto segments = Interchange("000000101", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}});
  Catalogue(Arrive("REMIT.835", segments));
  Exec(era, "Delete From EOBS Where TransactionSetControl = '0002'");
  const std::string content = ReadAll(era + "REMIT.835");

  const eobs::Outcome out = Catalogue(era + "REMIT.835");
  EXPECT_EQ(out.added, 1);
  EXPECT_EQ(ReadAll(era + "REMIT.835"), content);
  EXPECT_EQ(Rows({"TransactionSetControl"}), (Grid{{"0001"}, {"0002"}}));
}

TEST_F(EobCatalogueTest, theStoredFileKeepsItsModificationTime) {
  const std::string file = Arrive("TIME.835", Interchange("000000101", {SetSpec{}}));
  const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(72);
  std::filesystem::last_write_time(file, when);
  Catalogue(file);
  EXPECT_EQ(std::filesystem::last_write_time(era + "TIME.835"), when);
}
