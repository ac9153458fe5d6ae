// The adjustment code review of an EOB: the carrier's standing mappings copied into the EOB's
// own, the "ERA Autopost Adjustment List" with the carrier's default codes and posting policy,
// its three endings, and the review (and posting) that follows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "remittance/EraAdjustmentsWindow.h"
#include "test_eob_reader_fixture.h"

using eobtest::Grid;

namespace {

// The auto-post window with a Post button that only counts its clicks, and notes the first
// claim's status at the click, so that a test sees whether the review ran before posting.
class CountingAutopost : public Tfrm835Autopost {
 public:
  int posts = 0;
  std::string statusAtPost;
  // Replaces the real Post button without calling the base class, so a click posts nothing. The
  // cursor goes to the first claim because the review may leave it on another row.
  void tbPostClick() override {
    ++posts;
    tblERA2100.First();
    statusAtPost = tblERA2100.FieldByName("Status").AsString();
  }
};

// The procedure codes of the practice: the active codes of each kind and some that no list
// offers.
const fixtures::Columns kCodes[] = {
    {{"Code 1", "INSPAY"}, {"Type", "I"}, {"Description", "Insurance payment"}},
    {{"Code 1", "INSPAY2"}, {"Type", "I"}, {"Description", "Second payment"}},
    {{"Code 1", "OLDPAY"}, {"Type", "I"}, {"Description", "Retired payment"}, {"Inactive", true}},
    {{"Code 1", "INSWO"}, {"Type", "T"}, {"Description", "Contractual write-off"}},
    {{"Code 1", "DEDUCT"}, {"Type", "P"}, {"Description", "Deductible"}},
    {{"Code 1", "WH"}, {"Type", "U"}, {"Description", "Withhold"}},
    {{"Code 1", "TKB"}, {"Type", "V"}, {"Description", "Takeback"}},
    {{"Code 1", "SPEC"}, {"Type", "S"}, {"Description", "Special"}},
    {{"Code 1", "OLDWO"}, {"Type", "T"}, {"Description", "Retired write-off"}, {"Inactive", true}},
    {{"Code 1", "99213"}, {"Type", "A"}, {"Description", "Office visit"}},
};

}  // namespace

// Fixture for the tests below. The data lies in three places: the carrier's standing mappings and
// policy in the tables folder, the EOB's own mappings and claims in its working folder, and the
// carrier's default codes in the practice database. Tests change them by SQL, run ShowAdjustments
// on the window, and read the tables back instead of trusting the controls.
class AdjustmentReviewTest : public eobtest::HandMadeTest {
 protected:
  // The counting window takes the place of the one behind the global frm835Autopost, so code that
  // reaches the window through the global gets the counting Post button. The old window is deleted
  // first, as its only pointer here is about to be overwritten.
  AdjustmentReviewTest() {
    delete frm835Autopost;
    autopost = new CountingAutopost;
    frm835Autopost = autopost;
    frm835Adjs = new Tfrm835Adjs;
    for (const fixtures::Columns& code : kCodes) practice.AddProcedure(code);
  }
  // A derived destructor runs before those of its bases, so the list window is gone before the
  // fixture's practice and folders are. The auto-post window is not deleted here.
  ~AdjustmentReviewTest() override {
    delete frm835Adjs;
    frm835Adjs = nullptr;
  }

  // Reads office-visits.835 for ACME1, gives the carrier its policy row as the 835 viewer makes
  // it, and opens the EOB in the auto-post window.
  void OpenOfficeVisits() {
    // A failed ASSERT returns from this helper only. The calling test runs on, with neither the
    // policy row nor the EOB opened.
    ASSERT_TRUE(Read("office-visits.835", "000000101"));
    // The insert names no columns, so its seven values must follow the column order and number of
    // InsuranceCodes.
    Setup("Insert Into InsuranceCodes Values ('ACME1', '', False, False, 'Do Not Apply', False, False)");
    OpenEob();
  }
  // Can be called repeatedly: it closes the EOB and both connections before setting the paths and
  // opening again. Tests call it after changing claims or lines by SQL, so that the window works
  // on the rows as they are now.
  void OpenEob() {
    autopost->CloseEob();
    autopost->connAutopostDir.Disconnect();
    autopost->connAutopostDir.SetConnectPath(Folder());
    autopost->conn835APMedisoft.Disconnect();
    autopost->conn835APMedisoft.SetConnectPath(practice.DictionaryPath());
    autopost->OpenEob();
  }

  // SQL on the practice tables folder, the EOB's working folder, the practice database.
  void Setup(const std::string& sql) { db::Connection(TablesFolder()).Execute(sql); }
  // Like Setup, this uses a connection that lives for the one statement, separate from those the
  // window holds open.
  void Working(const std::string& sql) { db::Connection(Folder()).Execute(sql); }

  // Shows the list (not silent); whileShown acts as the clerk would.
  void Review(ui::ModalResult fallback, const std::function<void(Tfrm835Adjs&)>& whileShown) {
    // The answer must be queued before the list is shown, because a modal window does not return
    // until it is closed. Pass None as fallback when whileShown closes the list itself, and Cancel
    // when it only looks or edits. The cast is unchecked: the next modal form has to be the
    // adjustment list.
    answers.AnswerModal(fallback,
                        [whileShown](ui::Form& form) { whileShown(static_cast<Tfrm835Adjs&>(form)); });
    autopost->ShowAdjustments(false);
  }

  Grid WorkingRows(const std::string& table, const std::vector<std::string>& columns) {
    return Columns(table, columns);
  }
  // Rows come in rowid order, so a test may address a standing mapping by its index.
  Grid StandingRows(const std::string& table, const std::vector<std::string>& columns) {
    return eobtest::Catalogue(TablesFolder(), columns, table, "rowid");
  }
  // One column of the carrier's Medisoft row.
  std::string Carrier(const std::string& column) {
    // Selecting every column and picking one by name spares the callers from quoting names with
    // spaces, such as Default Payment Code.
    db::Query q(&practice.Db());
    q.SQL.Add("Select * From MWINS Where Code = 'ACME1'");
    q.Open();
    return q.FieldByName(column).AsString();
  }
  // Takes the first row without looking at its carrier, so it holds only while the table has this
  // one carrier's row. The text "no row" keeps a missing row apart from an empty value.
  std::string Policy(const std::string& column) {
    const Grid rows = StandingRows("InsuranceCodes", {column});
    return rows.empty() ? "no row" : rows[0][0];
  }
  std::vector<std::string> ClaimStatuses() {
    std::vector<std::string> statuses;
    for (const auto& row : WorkingRows("ERA2100", {"Status"})) statuses.push_back(row[0]);
    return statuses;
  }
  // Lists the data stored with each entry, which is the value written to the table, and not the
  // text displayed.
  static std::vector<std::string> Items(const QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemData(i).toString().toStdString());
    return items;
  }
  // Finds the first row whose displayed text matches, or -1. With a value that occurs twice, such
  // as remark N130, the later row is never found.
  static int RowOf(const ui::LayoutGrid& grid, const std::string& field, const std::string& value) {
    for (int row = 0; row < grid.RowCount(); ++row)
      if (grid.Text(row, field) == value) return row;
    return -1;
  }

  // The same object as frm835Autopost, kept under its own type so that tests can read posts and
  // statusAtPost.
  CountingAutopost* autopost;
};

// ---- The carrier's standing mappings copied into the EOB's own ----

TEST_F(AdjustmentReviewTest, theFirstReviewCopiesTheStandingAdjustmentMappingAndACodedRowKeepsItsOwn) {
  // Three silent reviews of one opened EOB follow, each building on the rows the one before left.
  // What decides is whether the EOB's row has an AdjustmentCode.
  OpenOfficeVisits();
  // The standing mappings as the clerk set them after the EOB was read.
  Setup(
      "Update APADJS Set StatementNote = 'Contract', ApplyZeroPayment = True, ChallengeClaim = True, "
      "ApplySecondary = True, ApplyTertiary = True, ApplyReversal = True Where ReasonCode = '45'");
  // Reason 3 is given no adjustment code, so its row still counts as one without a code at the
  // second review.
  Setup(
      "Update APADJS Set StatementNote = 'Copay', Apply = True, ChallengeClaim = False Where ReasonCode = "
      "'3'");
  const std::vector<std::string> columns = {
      "InsuranceCode",    "GroupCode",      "ReasonCode",     "AdjustmentCode", "StatementNote", "Apply",
      "ApplyZeroPayment", "ChallengeClaim", "ApplySecondary", "ApplyTertiary",  "ApplyReversal"};

  // The argument true makes the review silent: no window is shown, so no answer has to be queued.
  autopost->ShowAdjustments(true);
  // Secondary, tertiary and reversal stay the EOB's own.
  EXPECT_EQ(
      WorkingRows("ADJCODES", columns),
      (Grid{{"ACME1", "CO", "45", "INSWO", "Contract", "True", "True", "True", "False", "False", "False"},
            {"ACME1", "PR", "3", "", "Copay", "True", "False", "False", "False", "False", "False"}}));

  // A row with a code keeps it when the standing mapping changes; a row without one follows it.
  Setup(
      "Update APADJS Set AdjustmentCode = 'SPEC', StatementNote = 'Changed', ChallengeClaim = False "
      "Where ReasonCode = '45'");
  Setup("Update APADJS Set StatementNote = 'Copay changed' Where ReasonCode = '3'");
  autopost->ShowAdjustments(true);
  // Row 45 got INSWO at the first review and so keeps INSWO and Contract, although the standing
  // mapping now says SPEC and Changed. Row 3 has no code and takes the new note.
  EXPECT_EQ(
      WorkingRows("ADJCODES", columns),
      (Grid{{"ACME1", "CO", "45", "INSWO", "Contract", "True", "True", "True", "False", "False", "False"},
            {"ACME1", "PR", "3", "", "Copay changed", "True", "False", "False", "False", "False", "False"}}));

  // A row whose code has no standing mapping keeps its values.
  Setup("Delete From APADJS Where ReasonCode = '3'");
  // The note Mine differs from every earlier standing note, so finding it afterwards shows that
  // the review neither blanked the row nor copied an old value.
  Working("Update ADJCODES Set StatementNote = 'Mine' Where ReasonCode = '3'");
  autopost->ShowAdjustments(true);
  EXPECT_EQ(WorkingRows("ADJCODES", {"ReasonCode", "StatementNote", "Apply"}),
            (Grid{{"45", "Contract", "True"}, {"3", "Mine", "True"}}));
}

// Unlike adjustment mappings, remark mappings have no code that freezes them: a matched row
// follows its standing mapping each time.
TEST_F(AdjustmentReviewTest, remarkMappingsAreRefreshedFromTheStandingOnesAtEveryReview) {
  OpenOfficeVisits();
  const std::vector<std::string> columns = {"InsuranceCode", "Qualifier", "RemarkCode", "ApplyZeroPayment",
                                            "StatementNote"};
  // The EOB has N130 twice, once without a qualifier and once under HE. Only the HE row changes
  // below, so a mapping is matched on its qualifier as well as on its remark code.
  Setup("Update APREMS Set ApplyZeroPayment = True, StatementNote = 'See plan' Where RemarkCode = 'N130'");
  Setup("Update APREMS Set StatementNote = 'Bundled' Where RemarkCode = 'M15'");
  autopost->ShowAdjustments(true);
  // The remarks of MOA have no standing mapping: they keep theirs.
  EXPECT_EQ(WorkingRows("REMCODES", columns), (Grid{{"ACME1", "", "MA01", "False", "null"},
                                                    {"ACME1", "", "N130", "False", "null"},
                                                    {"ACME1", "HE", "N130", "True", "See plan"},
                                                    {"ACME1", "RX", "M15", "False", "Bundled"}}));

  Setup(
      "Update APREMS Set ApplyZeroPayment = False, StatementNote = 'Read the plan' Where RemarkCode = "
      "'N130'");
  autopost->ShowAdjustments(true);
  // Index 2 is the HE N130 row in the order shown above. ApplyZeroPayment going from True back to
  // False shows that a cleared flag is copied too, not just a set one.
  EXPECT_EQ(WorkingRows("REMCODES", {"Qualifier", "RemarkCode", "ApplyZeroPayment", "StatementNote"})[2],
            (std::vector<std::string>{"HE", "N130", "False", "Read the plan"}));
}

// ---- How the list ends ----

TEST_F(AdjustmentReviewTest, eachEndingOfTheListReviewsPostsOrLeavesTheEobAndWritesOrDropsTheEdits) {
  struct Case {
    const char* how;
    std::function<void(Tfrm835Adjs&)> close;  // nullptr: a silent review
    // What LastModalResult must report afterwards. A silent review ends with OK, the same as
    // Continue and Review, and only Continue and Post gives Yes.
    ui::ModalResult result;
    bool reviewed;
    int posts;
    // Whether the edits made in the list reach the tables. It is false for the silent case because
    // no edit is made there.
    bool written;
  };
  const Case cases[] = {
      {"silent", nullptr, ui::ModalResult::OK, true, 0, false},
      {"Continue and Review", [](Tfrm835Adjs& w) { w.btnReview->click(); }, ui::ModalResult::OK, true, 0,
       true},
      {"Continue and Post", [](Tfrm835Adjs& w) { w.btnPost->click(); }, ui::ModalResult::Yes, true, 1, true},
      {"Cancel", [](Tfrm835Adjs& w) { w.btnCancel->click(); }, ui::ModalResult::Cancel, false, 0, false},
      {"close box", [](Tfrm835Adjs& w) { w.reject(); }, ui::ModalResult::Cancel, false, 0, false},
  };
  // With this patient in the practice the first claim becomes postable when reviewed, while the
  // second stays unpostable. Without it a review would leave both statuses as they were and could
  // not be noticed.
  practice.AddPatient({{"Chart Number", "GC24001"}});
  OpenOfficeVisits();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case starts from the same values, since the endings that write leave their edits in the
    // tables. Both claims start as Can not be posted, so a changed first status can only come from
    // the review.
    Working(
        "Update ERA2100 Set Status = 'Can not be posted', PostingReason = ''; "
        "Update ADJCODES Set StatementNote = ''");
    Setup("Update APADJS Set StatementNote = ''; Update InsuranceCodes Set ApplyReversals = False");
    practice.Db().Execute("Update MWINS Set \"Default Payment Code\" = 'INSPAY'");
    OpenEob();
    // The counter belongs to the window, which outlives the case, so it would otherwise add up
    // across cases.
    autopost->posts = 0;
    if (c.close) {
      // The fallback is None because the case's own action has to close the list.
      Review(ui::ModalResult::None, [&](Tfrm835Adjs& w) {
        // The default payment code, the policy, an EOB mapping and its standing mapping.
        w.cbPaymentCode->setCurrentIndex(w.cbPaymentCode->findData("INSPAY2"));
        w.chkApplyReversals->setChecked(true);
        const int row = RowOf(*w.grdAdjustments, "ReasonCode", "45");
        ASSERT_TRUE(w.grdAdjustments->SetCellValue(row, "StatementNote", "For this EOB"));
        // No row has been focused by the test, so this edits the standing mapping of whichever EOB
        // row the list opens on. The check after the review expects that to be the first row of
        // APADJS.
        ASSERT_TRUE(w.grdAPADJS->SetCellValue(0, "StatementNote", "For every EOB"));
        c.close(w);
        EXPECT_FALSE(w.isVisible());
      });
      EXPECT_EQ(answers.Last().caption, "ERA Autopost Adjustment List");
    } else {
      // The answerer remembers windows from earlier cases, so the silent case compares the count
      // before and after instead of expecting zero.
      const size_t shown = answers.AllShown().size();
      autopost->ShowAdjustments(true);
      EXPECT_EQ(answers.AllShown().size(), shown);  // nothing shown
    }
    EXPECT_EQ(frm835Adjs->LastModalResult(), c.result);
    EXPECT_EQ(ClaimStatuses(), c.reviewed
                                   ? (std::vector<std::string>{"Can be posted", "Can not be posted"})
                                   : (std::vector<std::string>{"Can not be posted", "Can not be posted"}));
    EXPECT_EQ(autopost->posts, c.posts);
    if (c.posts) {
      EXPECT_EQ(autopost->statusAtPost, "Can be posted");  // posted after the review
    }
    // One edit was made in each of four tables: MWINS, InsuranceCodes, the EOB's ADJCODES and the
    // standing APADJS. They must be written together or dropped together.
    EXPECT_EQ(Carrier("Default Payment Code"), c.written ? "INSPAY2" : "INSPAY");
    EXPECT_EQ(Policy("ApplyReversals"), c.written ? "True" : "False");
    EXPECT_EQ(WorkingRows("ADJCODES", {"StatementNote"})[0][0], c.written ? "For this EOB" : "");
    EXPECT_EQ(StandingRows("APADJS", {"StatementNote"})[0][0], c.written ? "For every EOB" : "");
  }
}

TEST_F(AdjustmentReviewTest,
       continuingClearsApplyAndReasonOfAdjustmentsAndZeroPaidLinesButASilentReviewDoesNot) {
  struct Case {
    const char* how;
    std::function<void(Tfrm835Adjs&)> close;  // nullptr: a silent review
  };
  const Case cases[] = {
      {"silent", nullptr},
      {"Continue and Review", [](Tfrm835Adjs& w) { w.btnReview->click(); }},
      {"Continue and Post", [](Tfrm835Adjs& w) { w.btnPost->click(); }},
  };
  // No patient of the EOB is in the practice: the review leaves the reasons of their lines and
  // the adjustments alone, so what the list did shows.
  OpenOfficeVisits();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The second line of the first claim is made a zero-paid line, and every reason is set to
    // Before so that a cleared one stands out. The SQL runs again for each case because the
    // previous case may have cleared them.
    Working(
        "Update ERA2110 Set PaymentAmount = 0 Where ID2100 = 1 And ID2110 = 2; "
        "Update ERA2110 Set PostingReason = 'Before'; "
        "Update CAS2110 Set Apply = True, PostingReason = 'Before'");
    OpenEob();
    if (c.close) {
      Review(ui::ModalResult::None, c.close);
    } else {
      autopost->ShowAdjustments(true);
    }
    // Both continuing endings must clear alike; only the silent review leaves the reasons.
    const bool cleared = c.close != nullptr;
    // The lines paid 120 and 260 keep their reason in every case. Only the line paid 0 loses it,
    // and only when the clerk continued.
    EXPECT_EQ(WorkingRows("ERA2110", {"PaymentAmount", "PostingReason"}),
              (Grid{{"120", "Before"}, {"0", cleared ? "" : "Before"}, {"260", "Before"}}));
    // Apply of the adjustments is False either way: the review withdraws what a claim that
    // cannot be posted had applied. Their reasons show whether the list cleared them.
    for (const auto& row : WorkingRows("CAS2110", {"Apply", "PostingReason"}))
      EXPECT_EQ(row, (std::vector<std::string>{"False", cleared ? "" : "Before"}));
  }
}

TEST_F(AdjustmentReviewTest, continueAndReviewWritesEveryDefaultCodeAndPolicyControlIntoItsColumn) {
  struct Case {
    const char* control;
    const char* table;  // "MWINS" or "InsuranceCodes"
    const char* column;
    const char* value;
  };
  // The empty values for the write-off and deductible codes choose the blank entry, so storing no
  // default is covered along with storing one.
  const Case cases[] = {
      {"cbPaymentCode", "MWINS", "Default Payment Code", "INSPAY2"},
      {"cbWriteOffCode", "MWINS", "Default Write Off Code", ""},
      {"cbDeductibleCode", "MWINS", "Default Deductible Code", ""},
      {"cbWithholdCode", "MWINS", "Default Withhold Code", "WH"},
      {"cbTakeBackCode", "MWINS", "Default Take Back Code", "TKB"},
      {"cbPaymentTakebackCode", "InsuranceCodes", "PaymentTakebackCode", "TKB"},
      {"chkApply1CentCharges", "InsuranceCodes", "Apply1CentCharges", "True"},
      {"chkModifyCrossOverStatus", "InsuranceCodes", "ModifyCrossOverStatus", "True"},
      {"chkUseAlternativeLookup", "InsuranceCodes", "UseAlternativeLookup", "True"},
      {"chkApplyReversals", "InsuranceCodes", "ApplyReversals", "True"},
      {"cbWhenAdjustmentCausesCredit", "InsuranceCodes", "WhenAdjustmentCausesCredit", "Partially Apply"},
  };
  OpenOfficeVisits();
  Review(ui::ModalResult::None, [&](Tfrm835Adjs& w) {
    for (const Case& c : cases) {
      // Controls are found by object name and type. A name that belongs to a combo box gives null
      // here and falls through to the next branch.
      if (auto* box = w.findChild<QCheckBox*>(c.control)) {
        box->setChecked(std::string(c.value) == "True");
      } else if (auto* list = w.findChild<QComboBox*>(c.control)) {
        // For a value the list does not offer, findData gives -1, which leaves nothing selected.
        // The assertion then leaves the callback before the click, so nothing is saved.
        list->setCurrentIndex(list->findData(QString(c.value)));
        ASSERT_GE(list->currentIndex(), 0) << c.control;
      } else {
        ADD_FAILURE() << "no control " << c.control;
      }
    }
    w.btnReview->click();
  });
  // Checked after the list has closed and against the tables, so a control that only displays its
  // new value does not pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(std::string(c.table) == "MWINS" ? Carrier(c.column) : Policy(c.column), c.value);
  }
}

TEST_F(AdjustmentReviewTest, aStoredCodeNoLongerOfferedIsShownAndKept) {
  // OLDPAY is an inactive payment code that the list does not offer. Without special handling,
  // Continue and Review would save a blank over it, though the clerk never touched the control.
  practice.Db().Execute("Update MWINS Set \"Default Payment Code\" = 'OLDPAY' Where Code = 'ACME1'");
  OpenOfficeVisits();
  Review(ui::ModalResult::None, [](Tfrm835Adjs& w) {
    EXPECT_EQ(ui::RecordControls::ValueOf(w.cbPaymentCode), "OLDPAY");
    w.btnReview->click();
  });
  EXPECT_EQ(Carrier("Default Payment Code"), "OLDPAY");
}

TEST_F(AdjustmentReviewTest, aChangeThatCannotBeWrittenKeepsTheListOpenWithIt) {
  OpenOfficeVisits();
  // Keeps the wait on a locked row to 50 milliseconds, so that the refused save is reported soon.
  practice.Db().BusyTimeoutMs = 50;
  Review(ui::ModalResult::None, [this](Tfrm835Adjs& w) {
    w.cbPaymentCode->setCurrentIndex(w.cbPaymentCode->findData("INSPAY2"));
    {
      // Another workstation edits the carrier meanwhile.
      db::Connection other(practice.DictionaryPath());
      db::Table carrier(&other, "MWINS");
      carrier.IndexName = "CODE";
      carrier.Open();
      ASSERT_TRUE(carrier.FindKey({db::Value("ACME1")}));
      // The row stays in edit from here until Cancel, so the first click meets a carrier that
      // another connection holds.
      carrier.Edit();
      // The refused save must neither close the list nor lose the choice; the clerk can then
      // simply try again.
      w.btnReview->click();
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(ui::RecordControls::ValueOf(w.cbPaymentCode), "INSPAY2");
      // Releases the row without changing it, so the INSPAY2 found at the end can only come from
      // the list.
      carrier.Cancel();
    }
    // Saves the choice still held by the control, which is not set again before this click.
    w.btnReview->click();
    EXPECT_FALSE(w.isVisible());
  });
  // Exactly one message: the first click complained and the second did not.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("The changes could not be saved: "), std::string::npos);
  EXPECT_NE(answers.Texts()[0].find("NativeError = 5035"), std::string::npos);
  EXPECT_EQ(Carrier("Default Payment Code"), "INSPAY2");
  EXPECT_EQ(frm835Adjs->LastModalResult(), ui::ModalResult::OK);
  EXPECT_EQ(ClaimStatuses()[1], "Can not be posted");
}

// ---- Showing the list ----

TEST_F(AdjustmentReviewTest, theListShowsTheCarrierAndEachMappingAboveItsStandingOne) {
  OpenOfficeVisits();
  Setup("Update APREMS Set StatementNote = 'Bundled' Where RemarkCode = 'M15'");
  // Cancel is the fallback because the callback only looks and leaves the list open.
  Review(ui::ModalResult::Cancel, [](Tfrm835Adjs& w) {
    EXPECT_EQ(w.lblInsurance->text().toStdString(), "Insurance ");
    EXPECT_TRUE(w.lblInsurance->font().bold());
    EXPECT_EQ(w.lblInsCode->text().toStdString(), "ACME1");
    EXPECT_EQ(w.lblInsName->text().toStdString(), "ACME INSURANCE");
    EXPECT_EQ(w.pcCodes->tabText(0).toStdString(), "Adjustment Codes");
    EXPECT_EQ(w.pcCodes->tabText(1).toStdString(), "Remark Codes");

    ASSERT_EQ(w.grdAdjustments->RowCount(), 2);
    EXPECT_EQ(w.grdAdjustments->Text(0, "AdjustmentCode"), "INSWO");  // copied before showing
    // Focusing an EOB mapping filters the lower grid to the standing mapping of the same code,
    // hence the single row expected there.
    w.grdAdjustments->FocusRow(RowOf(*w.grdAdjustments, "ReasonCode", "3"));
    ASSERT_EQ(w.grdAPADJS->RowCount(), 1);
    EXPECT_EQ(w.grdAPADJS->Text(0, "GroupCode") + "-" + w.grdAPADJS->Text(0, "ReasonCode"), "PR-3");

    ASSERT_EQ(w.grdRemarks->RowCount(), 4);
    // M15 occurs once in the EOB, so the search by remark code alone finds the right row.
    w.grdRemarks->FocusRow(RowOf(*w.grdRemarks, "RemarkCode", "M15"));
    ASSERT_EQ(w.grdAPREMS->RowCount(), 1);
    EXPECT_EQ(w.grdAPREMS->Text(0, "StatementNote"), "Bundled");
    // A remark without a standing mapping shows none.
    w.grdRemarks->FocusRow(RowOf(*w.grdRemarks, "RemarkCode", "MA01"));
    EXPECT_EQ(w.grdAPREMS->RowCount(), 0);
  });
}

TEST_F(AdjustmentReviewTest, aStandingMappingEditIsWrittenUnderItsOwnCodeWhenTheFocusMovesOn) {
  OpenOfficeVisits();
  Review(ui::ModalResult::Cancel, [](Tfrm835Adjs& w) {
    w.grdAdjustments->FocusRow(RowOf(*w.grdAdjustments, "ReasonCode", "45"));
    ASSERT_TRUE(w.grdAPADJS->SetCellValue(0, "ChallengeClaim", "True"));
    // The pending edit has to be written before the lower grid changes to reason 3. In the other
    // order it would be lost or land on the wrong mapping.
    w.grdAdjustments->FocusRow(RowOf(*w.grdAdjustments, "ReasonCode", "3"));
    EXPECT_FALSE(w.grdAPADJS->EditPending());
    EXPECT_EQ(w.grdAPADJS->Text(0, "ReasonCode"), "3");
    // The grid shows an unset flag as empty text, while the table read below gives it as null.
    EXPECT_EQ(w.grdAPADJS->Text(0, "ChallengeClaim"), "");  // PR-3 has none set
  });
  // Written when the focus moved, so Cancel had nothing left to drop.
  EXPECT_EQ(StandingRows("APADJS", {"ReasonCode", "ChallengeClaim"}), (Grid{{"45", "True"}, {"3", "null"}}));
}

TEST_F(AdjustmentReviewTest, theCodeListsOfferOnlyTheActiveCodesOfTheirType) {
  OpenOfficeVisits();
  Review(ui::ModalResult::Cancel, [](Tfrm835Adjs& w) {
    using Codes = std::vector<std::string>;
    // The blank first entry lets the clerk remove a default. INSPAY and INSPAY2 are the active
    // codes of type I, and OLDPAY is left out as inactive.
    EXPECT_EQ(Items(w.cbPaymentCode), (Codes{"", "INSPAY", "INSPAY2"}));
    EXPECT_EQ(Items(w.cbWriteOffCode), (Codes{"", "INSWO"}));
    EXPECT_EQ(Items(w.cbDeductibleCode), (Codes{"", "DEDUCT"}));
    EXPECT_EQ(Items(w.cbWithholdCode), (Codes{"", "WH"}));
    EXPECT_EQ(Items(w.cbTakeBackCode), (Codes{"", "TKB"}));
    EXPECT_EQ(Items(w.cbPaymentTakebackCode), (Codes{"", "TKB"}));
    // This list has no blank entry: one of the three policies is always in force.
    EXPECT_EQ(Items(w.cbWhenAdjustmentCausesCredit),
              (Codes{"Do Not Apply", "Partially Apply", "Over Apply"}));

    // An adjustment mapping, the EOB's or the standing one, posts deductible, special,
    // adjustment, withhold or takeback codes.
    for (ui::LayoutGrid* grid : {w.grdAdjustments, w.grdAPADJS}) {
      for (const char* code : {"DEDUCT", "SPEC", "INSWO", "WH", "TKB", ""})
        EXPECT_TRUE(grid->SetCellValue(0, "AdjustmentCode", code)) << code;
      // Each is refused for its own reason: OLDWO is inactive, INSPAY is a payment, 99213 is a
      // charge type and NOSUCH does not exist.
      for (const char* code : {"OLDWO", "INSPAY", "99213", "NOSUCH"})
        EXPECT_FALSE(grid->SetCellValue(0, "AdjustmentCode", code)) << code;
    }
  });
}

TEST_F(AdjustmentReviewTest, openingTheListPutsTheCarriersPolicyInOrder) {
  struct Case {
    const char* stored;  // WhenAdjustmentCausesCredit; nullptr: none
    const char* shown;
  };
  // A null, an empty text and an unknown text all become Do Not Apply, while the three known
  // policies stay as stored.
  const Case cases[] = {
      {nullptr, "Do Not Apply"},
      {"", "Do Not Apply"},
      {"Apply Anyway", "Do Not Apply"},
      {"Over Apply", "Over Apply"},
      {"Partially Apply", "Partially Apply"},
      {"Do Not Apply", "Do Not Apply"},
  };
  OpenOfficeVisits();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "null");
    // ApplyReversals set, the other flags empty.
    Setup(std::string("Delete From InsuranceCodes; Insert Into InsuranceCodes ") +
          "(InsuranceCode, WhenAdjustmentCausesCredit, ApplyReversals) Values ('ACME1', " +
          (c.stored ? "'" + std::string(c.stored) + "'" : "Null") + ", True)");
    // Only ApplyReversals is stored as True. It must survive while the empty flags become False,
    // so putting the row in order fills gaps and does not reset it.
    Review(ui::ModalResult::Cancel, [&](Tfrm835Adjs& w) {
      EXPECT_EQ(ui::RecordControls::ValueOf(w.cbWhenAdjustmentCausesCredit), c.shown);
      EXPECT_TRUE(w.chkApplyReversals->isChecked());
    });
    // Written at once, though the list was cancelled.
    EXPECT_EQ(StandingRows("InsuranceCodes",
                           {"WhenAdjustmentCausesCredit", "ApplyReversals", "ModifyCrossOverStatus",
                            "Apply1CentCharges", "UseAlternativeLookup"}),
              (Grid{{c.shown, "True", "False", "False", "False"}}));
  }
}

TEST_F(AdjustmentReviewTest, anEobWithoutCarrierOrWithOneMedisoftLacksIsNotReviewed) {
  struct Case {
    const char* carrier;
    // The messages expected: an EOB without a carrier is passed over in silence, and an unknown
    // carrier code gives one message.
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"", {}},
      {"NOSUCH", {"You must select an Insurance Company."}},
  };
  // A review would make this patient's claim postable, so the unchanged statuses below show that
  // none ran.
  practice.AddPatient({{"Chart Number", "GC24001"}});
  OpenOfficeVisits();
  autopost->ShowAdjustments(true);  // a result of an earlier review
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carrier);
    Working("Update ERA1000 Set InsuranceCode = '" + std::string(c.carrier) +
            "'; Update ERA2100 Set Status = 'Can not be posted'");
    OpenEob();
    // Messages add up over the cases, so only those after this position are compared.
    const size_t shown = answers.Texts().size();
    // No answer is scripted: showing the list would fail the test.
    autopost->ShowAdjustments(false);
    const std::vector<std::string> texts = answers.Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + shown, texts.end()), c.messages);
    // The review before the loop ended with OK, so None shows that the result is reset even when
    // the list is never shown. A stale OK would look like the clerk's consent.
    EXPECT_EQ(frm835Adjs->LastModalResult(), ui::ModalResult::None);
    EXPECT_EQ(ClaimStatuses(), (std::vector<std::string>{"Can not be posted", "Can not be posted"}));
    // The EOB's mappings still name the carrier they were read under; neither the empty nor the
    // unknown code was copied into them.
    for (const auto& row : WorkingRows("ADJCODES", {"InsuranceCode"})) EXPECT_EQ(row[0], "ACME1");
  }
  EXPECT_EQ(autopost->posts, 0);
}
