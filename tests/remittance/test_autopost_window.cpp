// The auto-post window: opening an EOB (the review first, the Post button, the carrier test), the
// claim grid's levels and layouts, the prints, the corrections of a claim, the removal of charge
// identifiers, the deposit reference and "Exit".
#include <gtest/gtest.h>

#include <QHeaderView>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ReviewFixture.h"
#include "fixtures/ScopedEnv.h"
#include "platform/os/Registry.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "shell/SearchDialogs.h"

namespace eobtest {
namespace {

using db::Currency;

// The auto-post window with a Post button that only counts its clicks and reports that note what
// they were asked to print.
class RecordingAutopost : public Tfrm835Autopost {
 public:
  // One call of ShowEobReport. claims holds the ID2100 values in the order the window passed them.
  struct EobPrint {
    ClaimFilter filter;
    std::vector<int64_t> claims;
    // Sampled while the report call runs. A window that is maximized again afterwards would
    // otherwise hide that it was shown at normal size.
    bool maximized;
  };
  int posts = 0;
  std::vector<EobPrint> eobPrints;
  // The base method is not called, so a click posts nothing and leaves the modal result untouched.
  // The tests on LastModalResult depend on that.
  void tbPostClick() override { ++posts; }
  void ShowEobReport(const ClaimFilter& filter, const std::vector<int64_t>& claims) override {
    eobPrints.push_back({filter, claims, (windowState() & Qt::WindowMaximized) != 0});
  }
};

// Swaps the global auto-post window for the recording one and drives it through queued answers. A
// test prepares claims first, then calls Open with the checks to make while the window shows. The
// checks inside run before Open returns.
class AutopostWindow : public ReviewTest {
 protected:
  AutopostWindow() {
    // The existing window goes before its replacement is built. The global and autopost then point
    // to the same object, so code using the global reaches the overrides while tests read the
    // counters through autopost.
    delete frm835Autopost;
    autopost = new RecordingAutopost;
    frm835Autopost = autopost;
    // The window works on two databases, the EOB folder and the practice. Both paths have to be
    // set before OpenEob is called.
    autopost->connAutopostDir.SetConnectPath(folder);
    autopost->conn835APMedisoft.SetConnectPath(practice.DictionaryPath());
    frm835Adjs = new Tfrm835Adjs;
    // Tests book Medisoft claims for this chart through PatientClaim. Those that need a second
    // patient add JONES001 themselves.
    practice.AddPatient({{"Chart Number", "SMITH001"}});
  }
  // The global is cleared after the delete so that no later test finds a dangling pointer in it.
  ~AutopostWindow() override {
    delete frm835Adjs;
    frm835Adjs = nullptr;
  }

  // Opens the EOB as the 835 viewer does (proc: not applied yet) with the adjustment codes shown
  // or not; whileShown acts in the window as the clerk would, then the close box closes it.
  void Open(bool proc, const std::function<void()>& whileShown, bool showCodes = false) {
    // With the codes hidden no adjustment list comes up, so the one answer queued below goes to
    // the auto-post window itself.
    frm835Setup->cbShowAdjustments->setChecked(showCodes);
    // The answer must be queued before ShowDetails, which does not return until the window closes.
    // The callback is copied into the answer, and an empty one simply closes the window.
    answers.AnswerModal(ui::ModalResult::Cancel, [whileShown](ui::Form&) {
      if (whileShown) whileShown();
    });
    autopost->OpenEob();
    autopost->ShowDetails(proc, "ACME1");
  }
  // Focuses the claim grid's row showing the claim.
  void FocusClaim(int id2100) {
    // Rows are searched by the text of ID2100 because a row's position can change with the grid's
    // sort order.
    for (int row = 0; row < autopost->grdClaims->RowCount(); ++row)
      if (autopost->grdClaims->Text(row, "ID2100") == std::to_string(id2100)) return autopost->grdClaims->FocusRow(row);
    // FAIL leaves only this helper. The calling test goes on with the focus where it was, so later
    // failures in the same test may just follow from this one.
    FAIL() << "claim " << id2100 << " is not in the grid";
  }
  // Activates the focused row as a double click or Enter would, which brings up the claim's lines.
  // The focus comes first because the signal carries the view's current index.
  void OpenClaim(int id2100) {
    FocusClaim(id2100);
    QTableView* view = autopost->grdClaims->View();
    emit view->activated(view->currentIndex());
  }
  // The column name is quoted because names such as PC Claim Number 1 contain spaces. It is pasted
  // into the SQL, so pass literal names, while the case number is bound as a parameter.
  std::string CaseValue(int64_t caseNumber, const std::string& column) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select \"" + column + "\" From MWCAS Where \"Case Number\" = :c");
    q.ParamByName("c").SetInteger(caseNumber);
    q.Open();
    return q.Fields(0).AsString();
  }

  // As a member it is constructed before the constructor body creates the windows, and it is
  // destroyed after the destructor body has deleted frm835Adjs.
  ScopedRegistry registry;
  RecordingAutopost* autopost;
};

// ---- Opening an EOB ----

TEST_F(AutopostWindow, aCarrierMedisoftDoesNotHaveIsReportedAndTheWindowStaysShut) {
  // Claim takes the PatientControl and the ClaimStatus. Claims are numbered from 1 in the order
  // they are added, and the tests use these numbers as ID2100.
  Claim("SMITH0011", "1");
  autopost->OpenEob();
  // No window may be shown: the answerer has no answer for one.
  autopost->ShowDetails(true, "ZZZ9");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Could not find specified insurance code. ZZZ9"});
  // The viewer's carrier is written into the header first.
  EXPECT_EQ(Catalogue(folder, {"InsuranceCode"}, "ERA1000", "rowid"), (Grid{{"ZZZ9"}}));
  EXPECT_EQ(ClaimValue(1, "Status"), posting::kCanNotBePosted);  // nothing reviewed
  EXPECT_EQ(autopost->posts, 0);
}

TEST_F(AutopostWindow, thePostButtonIsEnabledOnlyAfterAConfirmedReviewAndContinueAndPostShowsNoWindow) {
  // One way of opening the EOB and its outcome. For example, Continue and Post ends the list with
  // Yes: the auto-post window is not shown, the claim is reviewed and posts becomes 1.
  struct Case {
    const char* name;
    bool proc;
    bool showCodes;
    std::optional<ui::ModalResult> list;  // how the adjustment list ends, when it shows
    bool shown;
    bool postEnabled;
    bool reviewed;
    int posts;
  };
  const Case cases[] = {
      {"a new EOB reviewed silently", true, false, std::nullopt, true, true, true, 0},
      {"Continue and Review", true, true, ui::ModalResult::OK, true, true, true, 0},
      {"the list cancelled", true, true, ui::ModalResult::Cancel, true, false, false, 0},
      {"Continue and Post", true, true, ui::ModalResult::Yes, false, false, true, 1},
      {"an EOB applied before", false, true, std::nullopt, true, false, false, 0},
  };
  Claim("SMITH0011", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one claim. Without this reset the status left by a reviewed case would carry
    // over into the cancelled one, which expects the claim not to be postable.
    db::Connection(folder).Execute("Update ERA2100 Set Status = 'Can not be posted'");
    autopost->posts = 0;
    frm835Setup->cbShowAdjustments->setChecked(c.showCodes);
    // Answers are used in the order they are queued. The list appears before the auto-post window,
    // so its answer has to come first.
    if (c.list) answers.AnswerModal(*c.list);
    // Stays empty unless the window really shows, so has_value also tells whether it did.
    std::optional<bool> enabled;
    std::string statusShown;
    if (c.shown) {
      answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
        enabled = autopost->tbPost->isEnabled();
        statusShown = autopost->grdClaims->Text(0, "Status");
      });
    }
    autopost->OpenEob();
    autopost->ShowDetails(c.proc, "ACME1");
    EXPECT_EQ(answers.Pending(), 0u);  // every window expected was shown
    EXPECT_EQ(enabled.has_value(), c.shown);
    if (enabled) {
      EXPECT_EQ(*enabled, c.postEnabled);
    }
    const char* status = c.reviewed ? posting::kCanBePosted : posting::kCanNotBePosted;
    EXPECT_EQ(ClaimValue(1, "Status"), status);
    if (c.shown) {
      EXPECT_EQ(statusShown, status);
    }
    EXPECT_EQ(autopost->posts, c.posts);
    // Holds for Continue and Post too: the list's Yes must not turn into the result of the
    // auto-post window.
    EXPECT_NE(autopost->LastModalResult(), ui::ModalResult::Yes);
  }
}

TEST_F(AutopostWindow, aResultOfAnEarlierUseDoesNotOutliveIt) {
  Claim("SMITH0011", "1");
  // A posting run that ended earlier left Yes; this one posts without setting it.
  autopost->SetModalResult(ui::ModalResult::Yes);
  frm835Setup->cbShowAdjustments->setChecked(true);
  answers.AnswerModal(ui::ModalResult::Yes);
  autopost->OpenEob();
  autopost->ShowDetails(true, "ACME1");
  EXPECT_EQ(autopost->posts, 1);
  // The recording Post button never sets a result, so None shows that the opening itself cleared
  // the Yes left above.
  EXPECT_EQ(autopost->LastModalResult(), ui::ModalResult::None);

  // The list's "Continue and Post" of that EOB does not keep an applied EOB's window shut.
  bool shown = false;
  // The flag proves that the callback ran. If the window stayed shut, the expectation inside would
  // be skipped without a failure.
  Open(false, [&] {
    shown = true;
    EXPECT_FALSE(autopost->tbPost->isEnabled());
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(autopost->posts, 1);
}

TEST_F(AutopostWindow, reviewAdjustmentsEnablesPostUnlessCancelledAndTheGridFollowsTheClaimsAgain) {
  // Both claims carry the same control number on purpose. Lines linked by that number would show
  // three rows for either claim, whereas the checks expect two for claim 2 and one for claim 1.
  Claim("SMITH0011", "1");
  Line(0, {{"ProcedureCode", "11111"}});
  Claim("SMITH0011", "1");
  Line(0, {{"ProcedureCode", "22222"}});
  Line(0, {{"ProcedureCode", "33333"}});
  Open(false, [&] {
    // Open has switched the adjustment codes off, yet this command still brings up the list and
    // uses the answer. A cancelled list leaves the button disabled and the status as it was.
    answers.AnswerModal(ui::ModalResult::Cancel);
    autopost->tbReviewAdjustments->trigger();
    EXPECT_FALSE(autopost->tbPost->isEnabled());
    EXPECT_EQ(autopost->grdClaims->Text(0, "Status"), posting::kCanNotBePosted);

    // Confirming the list enables posting even though the EOB was opened as one applied before.
    answers.AnswerModal(ui::ModalResult::OK);
    autopost->tbReviewAdjustments->trigger();
    EXPECT_TRUE(autopost->tbPost->isEnabled());
    EXPECT_EQ(autopost->grdClaims->Text(0, "Status"), posting::kCanBePosted);
    // Back on the claim level, and the lines follow the claim again after the review's own links.
    EXPECT_TRUE(autopost->pnlLines->isHidden());
    OpenClaim(2);
    EXPECT_FALSE(autopost->pnlLines->isHidden());
    ASSERT_EQ(autopost->grdLines->RowCount(), 2);
    EXPECT_EQ(autopost->grdLines->Text(1, "ProcedureCode"), "33333");
    // Only the focus moves here, without an activation. Once the line level is open, the lines
    // follow the focused claim.
    FocusClaim(1);
    ASSERT_EQ(autopost->grdLines->RowCount(), 1);
    EXPECT_EQ(autopost->grdLines->Text(0, "ProcedureCode"), "11111");
  });
  EXPECT_EQ(answers.Pending(), 0u);
}

// ---- The claim grid ----

TEST_F(AutopostWindow, aLineShowsTheTabsOfTheDetailsItHasAndCollapsingHidesTheLines) {
  // Adjustment and Remark belong to the line added last. The first line gets both, the second only
  // an adjustment and the third neither.
  Claim("SMITH0011", "1");
  Line(0);
  Adjustment("CO", "45", Currency::FromUnits(20));
  Remark("HE", "N130");
  Line(0);
  Adjustment("PR", "2", Currency::FromUnits(5));
  Line(0);
  Open(false, [&] {
    EXPECT_TRUE(autopost->pnlLines->isHidden());
    OpenClaim(1);
    ASSERT_EQ(autopost->grdLines->RowCount(), 3);
    QTabWidget* tabs = autopost->pcLineDetails;
    // The tabs are hidden rather than removed, so the indexes read here stay valid for the whole
    // loop.
    const int adjustments = tabs->indexOf(autopost->tsAdjustments), remarks = tabs->indexOf(autopost->tsRemarks);
    struct Case {
      int line;
      bool details, adjustments, remarks;
      std::string reason;
    };
    for (const Case& c : {Case{0, true, true, true, "45"}, Case{1, true, true, false, "2"},
                          Case{2, false, false, false, ""}}) {
      SCOPED_TRACE(c.line);
      autopost->grdLines->FocusRow(c.line);
      EXPECT_EQ(!tabs->isHidden(), c.details);
      EXPECT_EQ(tabs->isTabVisible(adjustments), c.adjustments);
      EXPECT_EQ(tabs->isTabVisible(remarks), c.remarks);
      // The third line has no adjustments. Reading row 0 of the empty grid gives an empty text,
      // which also shows that the previous line's reason 2 is gone.
      EXPECT_EQ(autopost->grdAdjustments->Text(0, "ReasonCode"), c.reason);
    }
    autopost->CollapseAllLevels1->trigger();
    EXPECT_TRUE(autopost->pnlLines->isHidden());
  });
}

TEST_F(AutopostWindow, theGridsShowAmountsWithTheirCentsAndEveryCaptionWhole) {
  Claim("SMITH0011", "1", {{"TotalChargeAmount", Currency::FromCents(24160)}});
  // 8050 cents must show as 80.50, both as the payment and as the amount to apply, which the test
  // does not set itself. The 20 whole units of the adjustment must show as 20.00, with the zeros
  // kept.
  Line(0, {{"PaymentAmount", Currency::FromCents(8050)}});
  Adjustment("CO", "45", Currency::FromUnits(20));
  Open(false, [&] {
    EXPECT_EQ(autopost->grdClaims->Text(0, "TotalChargeAmount"), "241.60");
    OpenClaim(1);
    ASSERT_EQ(autopost->grdLines->RowCount(), 1);
    EXPECT_EQ(autopost->grdLines->Text(0, "ChargeAmount"), "100.00");
    EXPECT_EQ(autopost->grdLines->Text(0, "PaymentAmount"), "80.50");
    EXPECT_EQ(autopost->grdLines->Text(0, "AmountToApply"), "80.50");
    EXPECT_EQ(autopost->grdAdjustments->Text(0, "AdjustmentAmount"), "20.00");
    for (ui::LayoutGrid* grid : {autopost->grdClaims, autopost->grdLines, autopost->grdAdjustments}) {
      QHeaderView* header = grid->View()->horizontalHeader();
      for (int column = 0; column < header->count(); ++column) {
        const QString caption = grid->View()->model()->headerData(column, Qt::Horizontal).toString();
        // The text is measured with the header's own font. The section has to be strictly wider
        // than its caption, so an exact fit fails.
        EXPECT_GT(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption))
            << grid->objectName().toStdString() << " " << caption.toStdString();
      }
    }
  });
}

TEST_F(AutopostWindow, theLayoutsOfBothLevelsAreKeptAcrossOpenings) {
  Claim("SMITH0011", "1");
  std::string claims, lines;
  Open(false, [&] {
    // The two grids get different changes, and their texts are taken while the window is open,
    // because closing it is what stores them.
    autopost->grdClaims->SetColumnVisible("PatientID", false);
    autopost->grdClaims->SetSort("PatientControl", true);
    autopost->grdLines->SetSort("ProcedureCode", true);
    claims = autopost->grdClaims->LayoutText();
    lines = autopost->grdLines->LayoutText();
  });
  os::Registry reg;
  EXPECT_EQ(reg.ReadString("Software\\Quorvane\\frm835Autopost\\GridSettings\\Level1\\", "Settings"), claims);
  // The path is spelled in another case than above, so this read also needs registry keys to be
  // found regardless of case.
  EXPECT_EQ(reg.ReadString("software\\quorvane\\FRM835AUTOPOST\\GridSettings\\Level2\\", "Settings"), lines);
  // The same window object is opened again and would still hold the layouts. After the reset,
  // matching texts can only come from the registry.
  autopost->grdClaims->ResetLayout();
  autopost->grdLines->ResetLayout();
  Open(false, [&] {
    EXPECT_EQ(autopost->grdClaims->LayoutText(), claims);
    EXPECT_EQ(autopost->grdLines->LayoutText(), lines);
  });
}

TEST_F(AutopostWindow, aLayoutThatCannotBeStoredStillClosesTheConnections) {
  Claim("SMITH0011", "1");
  fixtures::TempDir dir;
  std::filesystem::create_directory(dir.file("registry.ini"));  // a folder where the file should be
  // Declared after dir, so it is destroyed first and the variable stops pointing into the folder
  // before that folder goes.
  ScopedEnv env("QUORVANE_REGISTRY", dir.file("registry.ini"));
  // Checked while the window shows, so that the closed connections below are the work of the
  // closing and not of an opening that never connected.
  Open(false, [&] { EXPECT_TRUE(autopost->connAutopostDir.IsConnected()); });
  // A layout that cannot be stored is passed over without a message to the clerk.
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_FALSE(autopost->connAutopostDir.IsConnected());
  EXPECT_FALSE(autopost->conn835APMedisoft.IsConnected());
  EXPECT_FALSE(autopost->tblERA2100.Active());
  // The grid's links end with the window.
  EXPECT_EQ(autopost->tblERA2110.Master(), nullptr);
  EXPECT_EQ(autopost->tblERALQ.Master(), nullptr);
}

// ---- Prints ----

TEST_F(AutopostWindow, theClaimPrintSelectsTheFocusedClaimWhateverItsControlNumberHolds) {
  Claim("SMITH0011", "1");
  // The apostrophe would end a string literal if the number were pasted into SQL. The next claim
  // starts with the same text, so a match on the beginning would select claims 2 and 3 instead of
  // 2 alone.
  Claim("O'BRIEN-1", "1");
  Claim("O'BRIEN-1X", "2");
  Open(false, [&] {
    FocusClaim(2);
    autopost->PrintEOBforthisClaim1->trigger();
    autopost->PrintEntireEOB1->trigger();
    // Both prints were recorded at normal size or are over by now, and the window is maximized
    // again once they return.
    EXPECT_TRUE(autopost->windowState() & Qt::WindowMaximized);
  });
  ASSERT_EQ(autopost->eobPrints.size(), 2u);
  EXPECT_EQ(autopost->eobPrints[0].filter.field, "PatientControl");
  EXPECT_EQ(autopost->eobPrints[0].filter.value.text, "O'BRIEN-1");
  EXPECT_EQ(autopost->eobPrints[0].claims, (std::vector<int64_t>{2}));
  EXPECT_EQ(autopost->eobPrints[1].claims, (std::vector<int64_t>{1, 2, 3}));
  // The report shows with the window at its normal size.
  EXPECT_FALSE(autopost->eobPrints[0].maximized);
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(AutopostWindow, aPrintThatSelectsNoClaimSaysSo) {
  // The only claim has ClmSeq 1. The first filter asks for 2, and the second has its flag set,
  // which turns the comparison round to anything but 1, so neither finds a claim.
  Claim("SMITH0011", "1", {{"ClmSeq", 1}});
  Open(false, [&] {
    autopost->Print835({"ClmSeq", false, db::Value(2)});
    autopost->Print835({"ClmSeq", true, db::Value(1)});
  });
  EXPECT_TRUE(autopost->eobPrints.empty());
  // The parentheses matter: they build a vector of two equal texts, one for each of the two
  // prints.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>(2, "There are no claims of this type to be printed.")));

  // An EOB without claims prints nothing either.
  db::Connection(folder).Execute("Delete From ERA2100");
  Open(false, [&] { autopost->PrintEntireEOB1->trigger(); });
  EXPECT_TRUE(autopost->eobPrints.empty());
  // Two messages come from the filters above and the third from the empty EOB.
  EXPECT_EQ(answers.Texts().size(), 3u);
}

// ---- Corrections of a claim ----

TEST_F(AutopostWindow, theClaimStatusOverridesAskFirstAndChangeOnlyTheFocusedClaim) {
  // The command is a pointer to a member, so the table names an action of the window without
  // needing an instance. It is resolved when triggered.
  struct Case {
    QAction* Tfrm835Autopost::*command;
    ui::Button answer;
    Grid claim;
  };
  const std::vector<std::string> columns = {"ClaimStatus", "ClaimStatusDescription", "ClmSeq", "Status",
                                            "PostingReason", "StatusChangedByUser"};
  // The values stand in the order of columns. A confirmed override empties Status and
  // PostingReason and marks the user's change, even when Primary is set on a claim that is already
  // primary.
  const Grid untouched{{"1", "Processed as Primary", "1", posting::kCanBePosted, "reason", "False"}};
  const Case cases[] = {
      {&Tfrm835Autopost::OverrideSecondary1, ui::Button::Yes,
       {{"2", "Processed as Secondary", "2", "", "", "True"}}},
      {&Tfrm835Autopost::OverrideSecondary1, ui::Button::No, untouched},
      {&Tfrm835Autopost::OverridePrimary1, ui::Button::Yes, {{"1", "Processed as Primary", "1", "", "", "True"}}},
      {&Tfrm835Autopost::OverridePrimary1, ui::Button::No, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == ui::Button::Yes ? "Yes" : "No");
    db::Connection(folder).Execute("Delete From ERA2100");
    // Restarts the numbering of the Claim helper after the delete, so the two new claims are 1 and
    // 2 again and FocusClaim(2) finds the second.
    claims_ = 0;
    const fixtures::Columns remitted{{"ClmSeq", 1},
                                     {"ClaimStatusDescription", "Processed as Primary"},
                                     {"Status", posting::kCanBePosted},
                                     {"PostingReason", "reason"}};
    Claim("SMITH0011", "1", remitted);
    Claim("SMITH0012", "1", remitted);
    std::string shownSeq;
    Open(false, [&] {
      FocusClaim(2);
      // Queued before the trigger, because the question is asked and answered inside that call.
      answers.Answer(c.answer);
      (autopost->*c.command)->trigger();
      shownSeq = autopost->grdClaims->Text(1, "ClmSeq");
    });
    EXPECT_EQ(answers.Last().text,
              "Change the Claim Status of a claim may have unintended affects. Do you wish to continue?");
    // Claim 1 was added with the same values, so any change reaching beyond the focused claim
    // shows here.
    EXPECT_EQ(Rows("ERA2100", columns)[0], untouched[0]);
    EXPECT_EQ(Rows("ERA2100", columns)[1], c.claim[0]);
    EXPECT_EQ(shownSeq, c.claim[0][2]);  // the grid shows the change at once
  }
}

TEST_F(AutopostWindow, theClaimNumberLookupReplacesThePatientControlWithTheClaimsChart) {
  practice.AddPatient({{"Chart Number", "JONES001"}});
  const int64_t claim = PatientClaim("JONES001", {"ACME1"});
  struct Case {
    std::string patientControl;
    std::string after;
    bool changedByUser;
    std::vector<std::string> messages;
  };
  // The whole control number has to be an integer. With the chart in front of it the number is
  // refused with a message, as is an empty one. 99999 can be read but finds no claim, so nothing
  // changes and nothing is said.
  const Case cases[] = {
      {std::to_string(claim), "JONES001", true, {}},
      {"SMITH001-" + std::to_string(claim), "SMITH001-" + std::to_string(claim), false,
       {"The Patient Control Number is not a valid integer."}},
      {"", "", false, {"The Patient Control Number is not a valid integer."}},
      {"99999", "99999", false, {}},  // no such Medisoft claim
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patientControl);
    db::Connection(folder).Execute("Delete From ERA2100");
    claims_ = 0;
    Claim(c.patientControl, "1");
    // The texts pile up over all cases. Remembering the count lets the check below compare just
    // those added by this one.
    const size_t before = answers.Texts().size();
    Open(false, [&] { autopost->OverrideClaimNumber1->trigger(); });
    EXPECT_EQ(ClaimValue(1, "PatientControl"), c.after);
    EXPECT_EQ(ClaimValue(1, "StatusChangedByUser"), c.changedByUser ? "True" : "False");
    const std::vector<std::string> texts = answers.Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()), c.messages);
  }
  EXPECT_EQ(autopost->OverrideClaimNumber1->shortcut(), QKeySequence("Ctrl+Alt+C"));
}

TEST_F(AutopostWindow, thePatientSearchReplacesThePatientControlUnlessCancelled) {
  practice.AddPatient({{"Chart Number", "JONES001"}});
  Claim("SMITH0011", "1");
  // Cancelling goes first because both rounds share the claim: it must still hold SMITH0011 when
  // the search is left, and the second round then replaces it.
  for (bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "chosen" : "cancelled");
    Open(false, [&] {
      answers.AnswerModal(ui::ModalResult::Cancel, [choose](ui::Form& form) {
        // The cast is unchecked, so the patient search must be the next modal window to show. Its
        // own buttons are clicked in order to run the form's real handlers.
        auto& search = static_cast<TfrmSearch&>(form);
        if (!choose) return search.btnCancel->click();
        search.edtSearch->setText("JONES");
        search.btnOK->click();
      });
      autopost->OverridePatientSearch1->trigger();
    });
    EXPECT_EQ(ClaimValue(1, "PatientControl"), choose ? "JONES001" : "SMITH0011");
    EXPECT_EQ(ClaimValue(1, "StatusChangedByUser"), choose ? "True" : "False");
  }
}

TEST_F(AutopostWindow, thePayerClaimNumberGoesToTheCaseOfAClaimWithAMedisoftClaimOnly) {
  const int64_t claim = PatientClaim("SMITH001", {"ACME1"});
  // A second claim of the same patient. Its case must stay empty, which shows that the number goes
  // to the case of the linked claim and not to another case of the patient.
  const int64_t other = PatientClaim("SMITH001", {"ACME1"});
  Claim("SMITH0011", "1", {{"Medisoft_ClaimNumber", claim}, {"PayerClaimControl", "PCN-0001"}});
  // A Medisoft_ClaimNumber of 0 stands for no linked claim, so copying from this one has no case
  // to write to.
  Claim("SMITH0012", "1", {{"Medisoft_ClaimNumber", 0}, {"PayerClaimControl", "PCN-0002"}});
  Open(false, [&] {
    FocusClaim(2);
    autopost->CopyPayerClaimNumber1->trigger();
    FocusClaim(1);
    autopost->CopyPayerClaimNumber1->trigger();
  });
  EXPECT_EQ(CaseValue(CaseOf(claim), "PC Claim Number 1"), "PCN-0001");
  EXPECT_EQ(CaseValue(CaseOf(other), "PC Claim Number 1"), "");
}

// ---- Charge identifiers ----

TEST_F(AutopostWindow, theChargeIdentifierRemovalsClearTheChargeNumbersTheyConcern) {
  PatientClaim("SMITH001", {"ACME1"});
  const int64_t first = Charge();
  const int64_t last = Charge();
  struct Case {
    QAction* Tfrm835Autopost::*command;
    std::vector<std::string> after;
  };
  // The lines hold 0, first, last and last + 5. The first command clears just the one above the
  // highest existing charge, last + 5, while the second clears all four.
  const Case cases[] = {
      {&Tfrm835Autopost::RemoveChargeEntryNumberAboveLast1,
       {"0", std::to_string(first), std::to_string(last), "0"}},
      {&Tfrm835Autopost::RemovePayorChargeIdentifiers1, {"0", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    db::Connection(folder).Execute("Delete From ERA2100; Delete From ERA2110");
    claims_ = 0;
    Claim("SMITH0011", "1");
    // The zero is written as int64_t because the elements of a braced list in a range loop must
    // all have the same type.
    for (int64_t entry : {int64_t{0}, first, last, last + 5}) Line(entry);
    Open(false, [&] {
      OpenClaim(1);
      (autopost->*c.command)->trigger();
      // Row 3 is the line with last + 5, the one that both commands set to 0.
      EXPECT_EQ(autopost->grdLines->Text(3, "Charge_EntryNumber"), "0");  // shown at once
    });
    std::vector<std::string> numbers;
    for (const auto& row : Rows("ERA2110", {"Charge_EntryNumber"})) numbers.push_back(row[0]);
    EXPECT_EQ(numbers, c.after);
  }
}

// ---- Deposit and Exit ----

TEST_F(AutopostWindow, deleteDepositReferenceSetsTheDepositToZero) {
  // Written before the opening, since the label takes its value from the header when the window
  // opens.
  db::Connection(folder).Execute("Update ERA1000 Set DepositID = 77");
  Claim("SMITH0011", "1");
  Open(false, [&] {
    EXPECT_EQ(autopost->lblDepositID->text().toStdString(), "77");
    autopost->DeleteDepositReference1->trigger();
    EXPECT_EQ(autopost->lblDepositID->text().toStdString(), "0");
  });
  EXPECT_EQ(Catalogue(folder, {"DepositID"}, "ERA1000", "rowid"), (Grid{{"0"}}));
}

TEST_F(AutopostWindow, exitAsksToSaveTheCarriersDefaultCodesBeingEdited) {
  Claim("SMITH0011", "1");
  // No has to come first. Yes stores RENAMED, and after that the round answered No could not find
  // ACME INSURANCE any more.
  for (ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
    Open(false, [&] {
      // Leaves the carrier's record in edit mode with an unsaved change, the state in which Exit
      // asks its question.
      autopost->tblMWINS.Edit();
      autopost->tblMWINS.FieldByName("Name").SetString("RENAMED");
      answers.Answer(answer);
      autopost->tbExit->trigger();
      EXPECT_FALSE(autopost->isVisible());
    });
    EXPECT_EQ(answers.Last().text, "Changes have been made to the Insurance default codes. Do you wish to save them?");
    // The Yes given to the question must not become the result of the window.
    EXPECT_NE(autopost->LastModalResult(), ui::ModalResult::Yes);
    // Read through a separate query, so the check sees what was stored and not the edit buffer of
    // the window's table.
    db::Query q(&practice.Db());
    q.SQL.Add("Select Name From MWINS Where Code = 'ACME1'");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), answer == ui::Button::Yes ? "RENAMED" : "ACME INSURANCE");
  }
}

}  // namespace
}  // namespace eobtest
