// The EOB preparation around the 835 reader: a reading that fails leaves nothing behind and tells
// the clerk why, a folder holding a reading is not read again, the Progress window afterwards,
// and amounts read the same whatever the workstation's regional settings.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>

#include "inbox/CodeTableLookups.h"
#include "shell/ProgressWindow.h"
#include "test_eob_reader_fixture.h"

using eobtest::Grid;
using eobtest::HandMade;
using eobtest::Replaced;

namespace {

// The Progress window as start-up leaves it, made for the test when no other test made it.
class ProgressWindowForTest {
 public:
  ProgressWindowForTest() {
    if (frmProgress) return;
    own_ = std::make_unique<TfrmProgress>();
    frmProgress = own_.get();
  }
  ~ProgressWindowForTest() {
    if (own_) frmProgress = nullptr;
  }

 private:
  std::unique_ptr<TfrmProgress> own_;
};

// The locale of every category set to name while it lives (when the machine has it, or the
// folder QUORVANE_TEST_LOCPATH that scripts/test fills does), then the one before.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    set_ = std::setlocale(LC_ALL, name) != nullptr;
    const char* own = std::getenv("QUORVANE_TEST_LOCPATH");
    if (!set_ && own && *own) {
      ::setenv("LOCPATH", own, 1);
      locpath_ = true;
      set_ = std::setlocale(LC_ALL, name) != nullptr;
    }
  }
  ~ScopedLocale() {
    std::setlocale(LC_ALL, before_.c_str());
    if (locpath_) ::unsetenv("LOCPATH");
  }
  bool set() const { return set_; }

 private:
  std::string before_;
  bool set_ = false;
  bool locpath_ = false;
};

}  // namespace

class EobReaderPreparationTest : public eobtest::HandMadeTest {
 protected:
  // Prepares the EOB id of the stored text, which cannot be read: the clerk gets one message,
  // nothing of the EOB is left and the carrier's mappings are as they were. Then the file is
  // stored as it should be, and the next preparation reads it.
  void ExpectFailureThenReading(const std::string& name, const std::string& bad, const std::string& good,
                                const std::string& isa13, const std::string& why, int64_t id) {
    SCOPED_TRACE(why);
    const size_t shown = answers.Texts().size();
    const std::vector<std::string> mappings = SetupRows("APADJS");
    EXPECT_FALSE(ReadText(name, bad, isa13, "0001", id));
    ASSERT_EQ(answers.Texts().size(), shown + 1);
    EXPECT_EQ(answers.Texts().back(), Failure(name, why));
    EXPECT_FALSE(os::DirectoryExists(Folder(id)));
    EXPECT_EQ(SetupRows("APADJS"), mappings);

    ASSERT_TRUE(ReadText(name, good, isa13, "0001", id));
    EXPECT_EQ(answers.Texts().size(), shown + 1);
    EXPECT_EQ(WorkingRows("ERA1000", id).size(), 1u);
  }
};

// A value that does not convert where it has no default, a segment too short for what is read
// from it, a file that does not hold the EOB or cannot be read as X12: the message names the file
// and, for a segment, the segment and its line.
TEST_F(EobReaderPreparationTest, aReadingThatStopsLeavesNothingAndTheNextReadsAfresh) {
  struct Case {
    const char* file;
    const char* isa13;
    const char* old;
    const char* now;  // "" removes the line
    const char* why;
  };
  const char* const isa =
      "ISA*00*          *00*          *ZZ*ACMEINS        *ZZ*GOODCLINIC     "
      "*240302*0815*^*00501*000000101*0*P*:";
  const char* const clp = "CLP*GC24001*1*220.00*132.40*30.00*12*2024030112345*11*1";
  const char* const office = "office-visits.835";
  const Case cases[] = {
      // First: the new mappings of the adjustments read before the failure go with it.
      {office, "000000101", "AMT*B6*260.00", "AMT*B6*260.00 USD",
       "The AMT segment on line 56 has the amount \"260.00 USD\", which is no amount"},
      {office, "000000101", clp, "CLP*GC24001*1*1,220.00*132.40*30.00*12",
       "The CLP segment on line 21 has the total charge \"1,220.00\", which is no amount"},
      {office, "000000101", clp, "CLP*GC24001*1*220.00*1.324E2*30.00*12",
       "The CLP segment on line 21 has the payment \"1.324E2\", which is no amount"},
      {office, "000000101", clp, "CLP*GC24001*1*220.00*132.40*$30",
       "The CLP segment on line 21 has the patient responsibility \"$30\", which is no amount"},
      {office, "000000101", clp, "CLP*GC24001*1*220.00",
       "The CLP segment on line 21 has too few elements for a claim"},
      {office, "000000101", "CAS*CO*45*50.00", "CAS*CO*45*5O.00",
       "The CAS segment on line 35 has the adjustment amount \"5O.00\", which is no amount"},
      {office, "000000101", "QTY*CA*1", "QTY*CA*one",
       "The QTY segment on line 32 has the quantity \"one\", which is no number"},
      {office, "000000101", "DTM*232*20240212", "DTM*232*20240230",
       "The DTM segment on line 27 has the date \"20240230\", which is no date of the form CCYYMMDD"},
      {office, "000000101", "DTM*405*20240302", "DTM*405*2024-03-02",
       "The DTM segment on line 7 has the date \"2024-03-02\", which is no date of the form CCYYMMDD"},
      {office, "000000101", "SVC*HC:99214:25*200.00*120.00**1", "SVC*99214*200.00*120.00**1",
       "The SVC segment on line 33 has no procedure code in \"99214\" (its parts are separated by \":\")"},
      {office, "000000101", "SVC*HC:99214:25*200.00*120.00**1", "SVC*HC:*200.00*120.00**1",
       "The SVC segment on line 33 has no procedure code in \"HC:\" (its parts are separated by \":\")"},
      {"crossover-claim.835", "000000601", "NM1*GB*1*HARRIS", "NM1*GB*1",
       "The NM1 segment on line 14 has too few elements for the other subscriber's name"},
      {"provider-adjustments.835", "000000901",
       "PLB*1234567893*20241231*WO:GC23117ICN2023120512345*120.00*L6*-2.13",
       "PLB*1234567893*20241331*WO:GC23117ICN2023120512345*120.00*L6*-2.13",
       "The PLB segment on line 9 has the fiscal period \"20241331\", which is no date of the form CCYYMMDD"},
      {office, "000000101", isa,
       "ISA*00*          *00*          *ZZ*ACMEINS        *ZZ*GOODCLINIC     "
       "*240302*0815*^*00501*000000111*0*P*:",
       "it does not hold the transaction set 0001 of the interchange 000000101"},
      {office, "000000101", "ST*835*0001", "ST*835*1",
       "it does not hold the transaction set 0001 of the interchange 000000101"},
      {office, "000000101", isa, "", "it has no ISA segment"},
      {office, "000000101", isa, "ISA*00**00**ZZ*ACMEINS*ZZ*GOODCLINIC*240302*0815*^*00501*000000101*0*P*:",
       "The ISA segment on line 1 is shorter than 105 characters, so its separators cannot be told"},
      {office, "000000101", "SE*56*0001", "", "the transaction set 0001 ends without its SE segment"},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    const std::string good = HandMade(c.file);
    ExpectFailureThenReading(c.file, Replaced(good, c.old, c.now), good, c.isa13, c.why, ++id);
  }
}

TEST_F(EobReaderPreparationTest, anEmptyFileOrOneMissingFromTheEraFolderIsNotRead) {
  const std::string good = HandMade("office-visits.835");
  ExpectFailureThenReading("empty.835", "", good, "000000101", "it has no ISA segment", 1);

  EXPECT_FALSE(Prepare("moved.835", "0001", "000000101", "ACME1", 2));
  EXPECT_EQ(answers.Texts().back(), Failure("moved.835", "Could not find " + EraFolder() + "moved.835"));
  EXPECT_FALSE(os::DirectoryExists(Folder(2)));
}

// Without the adjustment reason table the reading stops at the first adjustment and names the
// missing table (a sentence of its own, ended once); once the table is back, the EOB is read.
TEST_F(EobReaderPreparationTest, aMissingCodeTableStopsTheReading) {
  db::Connection codes(gReportRoot);
  codes.Execute("Drop Table ERAadjReasons");
  codes.Disconnect();
  EXPECT_FALSE(Read("office-visits.835", "000000101"));
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "The EOB could not be read from the 835 file " + EraFolder() + "office-visits.835: " +
                MissingCodeTableText("ERAadjReasons", gReportRoot) + " Nothing of this EOB was kept.");
  EXPECT_FALSE(os::DirectoryExists(Folder()));
  EXPECT_TRUE(SetupRows("APADJS").empty());

  db::Connection restored(gReportRoot);
  codetables::StoreTables(restored, codetables::SampleTables(), false);
  restored.Disconnect();
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  const Grid adjustments = Columns("CAS2110", {"ReasonCode", "Description"});
  ASSERT_FALSE(adjustments.empty());
  EXPECT_EQ(adjustments[0],
            (std::vector<std::string>{
                "45", "Charge exceeds the fee schedule, maximum allowable or contracted amount."}));
}

// The EOB preparation reads a working folder once: a folder that holds the tables keeps its rows
// even when the file has changed since; a folder without them (one a stopped reading left, or
// emptied by hand) is read afresh.
TEST_F(EobReaderPreparationTest, aFolderHoldingAReadingIsNotReadAgain) {
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  const std::string first = eobtest::Listing(Folder());
  Store("office-visits.835", HandMade("three-checks.835"));
  ASSERT_TRUE(Prepare("office-visits.835", "0001", "000000101"));
  EXPECT_EQ(eobtest::Listing(Folder()), first);
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(EobReaderPreparationTest, aFolderWithoutTheWorkingTablesIsReadAfresh) {
  ASSERT_TRUE(os::ForceDirectories(Folder()));
  {
    db::Connection leftover(Folder());
    leftover.Execute("Create Table ERA2100 (ID2100 Integer, PatientControl Char( 38 ))");
    leftover.Execute("Insert Into ERA2100 (ID2100, PatientControl) Values (7, 'LEFTOVER')");
  }
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  EXPECT_EQ(Columns("ERA2100", {"ID2100", "PatientControl"}), (Grid{{"1", "GC24001"}, {"2", "GC24002"}}));
  EXPECT_EQ(WorkingRows("ERA1000").size(), 1u);
}

// The reading hides the Progress window's overall gauge while its line gauge runs: afterwards the
// window is closed and the overall gauge shown again, whether the EOB was read or not.
TEST_F(EobReaderPreparationTest, theProgressWindowIsClosedWithItsOverallGaugeShown) {
  const ProgressWindowForTest progress;
  const std::string good = HandMade("office-visits.835");
  struct Case {
    const char* what;
    std::string text;
    bool read;
  };
  const Case cases[] = {{"read", good, true}, {"stopped", Replaced(good, "SE*56*0001", ""), false}};
  int64_t id = 0;
  for (const Case& c : cases) {
    frmProgress->Show();
    EXPECT_EQ(ReadText("progress.835", c.text, "000000101", "0001", ++id), c.read) << c.what;
    EXPECT_FALSE(frmProgress->isVisible()) << c.what;
    EXPECT_FALSE(frmProgress->gTotal->isHidden()) << c.what;
  }
}

// X12 writes amounts with a period whatever the workstation's settings: under a German numeric
// locale (decimal comma) the same files give the same rows, and read back the same.
TEST_F(EobReaderPreparationTest, amountsReadTheSameUnderAGermanLocale) {
  const char* const files[][2] = {{"office-visits.835", "000000101"},
                                  {"reversal-and-correction.835", "000000202"},
                                  {"provider-adjustments.835", "000000901"}};
  std::vector<std::string> inC, inGerman;
  int64_t id = 0;
  for (const auto& [file, isa13] : files) {
    ASSERT_TRUE(Read(file, isa13, "0001", ++id)) << file;
    inC.push_back(eobtest::Listing(Folder(id)));
  }
  {
    const ScopedLocale german("de_DE.UTF-8");
    if (!german.set()) GTEST_SKIP() << "this machine has no de_DE.UTF-8 locale";
    for (const auto& [file, isa13] : files) {
      ASSERT_TRUE(Read(file, isa13, "0001", ++id)) << file;
      inGerman.push_back(eobtest::Listing(Folder(id)));
    }
  }
  for (size_t k = 0; k < inC.size(); ++k) EXPECT_EQ(inGerman[k], inC[k]) << files[k][0];
}
