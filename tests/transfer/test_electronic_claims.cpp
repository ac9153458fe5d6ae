// The Electronic Claims dialog: its controls, the presets of each showing, the clearing of the
// filters, the buttons' enabled state, the THCIC quarters, the patient and provider searches,
// the claim range, the submitter check of Send Claims, View Reports with the Availity customer
// ID, and the ICD version choice on the practice's carriers.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <string>
#include <vector>

#include "claims/ClaimOptionsWindow.h"
#include "fixtures/Practice.h"
#include "platform/db/Query.h"
#include "platform/os/Clock.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/SearchDialogs.h"
#include "shell/SetupWindow.h"
#include "support/WidgetInput.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/IcdVersionChoiceWindow.h"

namespace {

// The tests compare this with the whole recorded message, so any change to the dialog's wording
// has to be made here too.
constexpr const char* kNoSubmitter = "You do not have a submitter ID 1 for this EMC/EDI Receiver.";
constexpr const char* kNoIcdVersion =
    "One or more of your Payers does not have an ICD version specified. Please select one from the following "
    "prompt.";

// The windows the dialog works with, as the global instances, over a practice whose database
// the practice module is connected to.
class ElectronicClaimsTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the dialog's own constructor does not see the
  // globals assigned here. The reset comes first so that it cannot undo the assignments that
  // follow it.
  ElectronicClaimsTest() {
    ResetPracticeContext();
    gSubmitterID = "clerk";
    gDataPath = practice.DictionaryPath();
    gReportDir = practice.Dir().dir() + "reports/";
    module.connMedisoftPM.SetConnectPath(practice.DictionaryPath());
    frmPracticeManagement = &module;
    frm837 = &claimOptions;
    frmFTPSetup = &connection;
    frmSetup = &programSetup;
    frmICDVerChoice = &icdChoice;
  }
  // This body runs before the members are destroyed, so the global pointers are cleared while the
  // windows they point to still exist.
  ~ElectronicClaimsTest() override {
    frmICDVerChoice = nullptr;
    frmSetup = nullptr;
    frmFTPSetup = nullptr;
    frm837 = nullptr;
    frmPracticeManagement = nullptr;
    ResetPracticeContext();
  }

  // Shows the dialog as the main window does (its presets run) and hides it again.
  void ShowAndHide() {
    // Showing and hiding without a modal loop lets a test run the presets several times on the
    // same dialog, once for each case.
    w.show();
    w.hide();
  }

  // The edits of the filters tab, in their order.
  std::vector<QLineEdit*> Edits() const {
    // FillEverything and ExpectCleared both walk this list, so a filter edit added to the dialog
    // has to be added here to be covered by the clearing tests.
    return {w.edtChartFrm,   w.edtChartTo, w.edtClaimFrm, w.edtClaimTo, w.edtProviderFrm,
            w.edtProviderTo, w.edtCodeFrm, w.edtCodeTo,   w.edtBatch};
  }

  // Gives every edit a text, ticks every box and sets other creation dates.
  void FillEverything() {
    // A single digit fits even the shortest boxes, which hold two characters, and has no letter
    // case to change.
    for (QLineEdit* edit : Edits()) edit->setText("9");
    for (QCheckBox* box : {w.cbDiagnostic, w.cbDiagnostic2, w.cbProduction}) box->setChecked(true);
    // Both dates differ from the cleared range of 1980 to 2050, so a reset that misses one of them
    // shows up.
    w.edtDCFrom->setDate(QDate(2024, 2, 1));
    w.edtDCTo->setDate(QDate(2024, 2, 29));
  }

  // These are EXPECT checks, so one run reports each edit or box that was left over, by its object
  // name. The radio groups are not looked at here.
  void ExpectCleared() {
    for (QLineEdit* edit : Edits()) EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
    for (QCheckBox* box : {w.cbDiagnostic, w.cbDiagnostic2, w.cbProduction})
      EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(w.edtDCFrom->date(), QDate(1980, 1, 1));
    EXPECT_EQ(w.edtDCTo->date(), QDate(2050, 12, 31));
  }

  // Members are destroyed in reverse order. The dialog is declared last and so goes first, while
  // the practice, the other windows and the answerer are still there.
  fixtures::Practice practice;
  TfrmPracticeManagement module;
  Tfrm837 claimOptions;
  TfrmFTPSetup connection;
  TfrmSetup programSetup;
  TfrmICDVerChoice icdChoice;
  ui::ScriptedAnswerer answers;
  Tfrm837Claims w;
};

// The name is the Qt object name used to find the edit, and the group is the title of the box that
// directly holds it.
struct EditCase {
  const char* name;
  const char* group;
  const char* typed;
  const char* kept;  // what the box holds afterwards: cut to its length, upper-cased
};

// Typing "smijo000x" is cut to eight characters and upper-cased to SMIJO000, and the ten digits
// for the batch are cut to nine. The claim numbers keep their lower-case "a", so those two boxes
// do not change the letter case.
const EditCase kEdits[] = {
    {"edtChartFrm", "Chart Number", "smijo000x", "SMIJO000"},
    {"edtChartTo", "Chart Number", "smijo000x", "SMIJO000"},
    {"edtClaimFrm", "Claim Number", "12a-345678901", "12a-345678901"},
    {"edtClaimTo", "Claim Number", "12a-345678901", "12a-345678901"},
    {"edtProviderFrm", "Claim Provider", "welby7", "WELBY"},
    {"edtProviderTo", "Claim Provider", "welby7", "WELBY"},
    {"edtCodeFrm", "Claim Billing Code", "abc", "AB"},
    {"edtCodeTo", "Claim Billing Code", "abc", "AB"},
    {"edtBatch", "Batch Number (Caution, this will bill regardless of Claim Status)", "6001234567",
     "600123456"},
};

struct ButtonCase {
  const char* name;
  const char* caption;
};

// The ampersand is part of the text Qt returns for a button and marks its shortcut letter, so it
// belongs in the expected caption. The enabling test walks this list as well.
const ButtonCase kButtons[] = {
    {"Button1", "&Send Claims"},     {"btnDownload", "Download"}, {"btnViewReports", "View Reports"},
    {"Button4", "Open Verifcation"}, {"Button2", "&Close"},
};

}  // namespace

// The dialog is never shown in this test, so what is checked is the state its constructor leaves,
// before any presets.
TEST_F(ElectronicClaimsTest, hasItsButtonsGroupsAndBoxesWithTheirCaptions) {
  EXPECT_EQ(w.objectName(), "frm837Claims");
  EXPECT_EQ(w.windowTitle(), "Electronic Claims");
  // A wrong number of tabs ends the test here, because the steps below use tab 0 without checking
  // that it exists.
  ASSERT_EQ(w.PageControl1->count(), 2);
  EXPECT_EQ(w.PageControl1->tabText(0), "Send Claims");

  for (const ButtonCase& b : kButtons) {
    SCOPED_TRACE(b.name);
    auto* button = w.findChild<QPushButton*>(b.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), b.caption);
  }

  struct GroupCase {
    ui::RadioGroup* group;
    const char* caption;
    QStringList items;
    // An index of -1 means that no item is chosen, as items count from 0.
    int chosen;
  };
  const GroupCase groups[] = {
      {w.rgClaimSeq, "Claim Sequence", {"Primary", "Secondary"}, 0},
      {w.rgClaimType, "Claim Type", {"Professional (1500)", "Institutional (UB)"}, -1},
      {w.rgTHCICQuarter,
       "THCIC Quarterly Submission",
       {"Last Quarter of Previous Year", "1st Quarter This Year", "2nd Quarter This Year",
        "3rd Quarter This Year"},
       -1},
  };
  // isAncestorOf holds at any depth, so a group may sit inside further containers on the tab.
  QWidget* sendTab = w.PageControl1->widget(0);
  for (const GroupCase& g : groups) {
    SCOPED_TRACE(g.caption);
    EXPECT_TRUE(sendTab->isAncestorOf(g.group));
    EXPECT_EQ(g.group->title(), g.caption);
    // The count has to match before the loop asks for items by index, so a mismatch stops the
    // test.
    ASSERT_EQ(g.group->Count(), g.items.size());
    for (int i = 0; i < g.items.size(); ++i) EXPECT_EQ(g.group->Item(i), g.items[i]);
    EXPECT_EQ(g.group->ItemIndex(), g.chosen);
  }

  struct BoxCase {
    QCheckBox* box;
    const char* caption;
    bool hidden;
  };
  for (const BoxCase& b : {BoxCase{w.cbDiagnostic, "Do not send file. (For diagnostic purposes only)", false},
                           BoxCase{w.cbDiagnostic2, "Include Queries", false},
                           BoxCase{w.cbProduction, "Assume Production", true}}) {
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(b.box->text(), b.caption);
    // isHidden tells whether the box itself was hidden. isVisible would be false for all three
    // boxes here, since the dialog is not on screen.
    EXPECT_EQ(b.box->isHidden(), b.hidden);
    EXPECT_FALSE(b.box->isChecked());
  }
  EXPECT_EQ(w.edtDCFrom->date(), QDate(1980, 1, 1));
  EXPECT_EQ(w.edtDCTo->date(), QDate(2050, 12, 31));
}

TEST_F(ElectronicClaimsTest, filterBoxesSitInTheirGroupsAndKeepTheirLengthAndLetterCase) {
  for (const EditCase& e : kEdits) {
    SCOPED_TRACE(e.name);
    auto* edit = w.findChild<QLineEdit*>(e.name);
    ASSERT_NE(edit, nullptr);
    auto* group = qobject_cast<QGroupBox*>(edit->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), e.group);
    // The typed text goes in as user input, while the setText further down replaces it from the
    // program's side. Both ways have to end in the same kept text.
    support::Type(edit, e.typed);
    EXPECT_EQ(edit->text(), e.kept);
    // A value set by the program is upper-cased as a typed one.
    edit->setText(e.typed);
    EXPECT_EQ(edit->text().toStdString(), QString(e.kept).left(edit->maxLength()).toStdString());
  }
  for (QDateEdit* date : {w.edtDCFrom, w.edtDCTo})
    EXPECT_EQ(qobject_cast<QGroupBox*>(date->parentWidget())->title(), "Claim Date Created");
}

TEST_F(ElectronicClaimsTest, closeButtonAndEscapeEndTheShowing) {
  // The scripted answer None leaves the closing to the action, so the Cancel that ShowModal
  // returns has to come from the button's click.
  answers.AnswerModal(ui::ModalResult::None,
                      [](ui::Form& f) { static_cast<Tfrm837Claims&>(f).Button2->click(); });
  EXPECT_EQ(w.ShowModal(), ui::ModalResult::Cancel);
  answers.AnswerModal(ui::ModalResult::None, [](ui::Form& f) {
    // Escape is pressed inside an edit, which shows that an edit does not swallow the key and keep
    // the dialog open.
    support::PressKey(static_cast<Tfrm837Claims&>(f).edtBatch, Qt::Key_Escape);
  });
  EXPECT_EQ(w.ShowModal(), ui::ModalResult::Cancel);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(ElectronicClaimsTest, clearEditsEmptiesEveryFilterUnticksEveryBoxAndResetsTheCreationDates) {
  FillEverything();
  w.ClearEdits();
  ExpectCleared();
}

TEST_F(ElectronicClaimsTest, everyShowingClearsTheFiltersAndPresetsClaimTypeAndTHCICFromTheClaimOptions) {
  struct Case {
    int claimTypeDefault;
    bool thcic;
  };
  // The four cases cover each pairing of claim type and THCIC. The claim type changes at every
  // step, so a preset left over from the showing before would be noticed.
  for (const Case c : {Case{1, true}, Case{0, false}, Case{1, false}, Case{0, true}}) {
    SCOPED_TRACE(testing::Message() << "default " << c.claimTypeDefault << " THCIC " << c.thcic);
    claimOptions.rgClaimTypeDefault->SetItemIndex(c.claimTypeDefault);
    claimOptions.cbTHCIC->setChecked(c.thcic);
    // This picks the other of the two types, 0 for a default of 1 and 1 for a default of 0, so the
    // preset has something to overwrite.
    w.rgClaimType->SetItemIndex(1 - c.claimTypeDefault);  // the clerk's choice of the last showing
    FillEverything();
    ShowAndHide();
    ExpectCleared();
    EXPECT_EQ(w.rgClaimType->ItemIndex(), c.claimTypeDefault);
    // The dialog is hidden again by now, but isHidden still reports the group's own state and not
    // that of its window.
    EXPECT_EQ(w.rgTHCICQuarter->isHidden(), !c.thcic);
  }
}

TEST_F(ElectronicClaimsTest, assumeProductionShowsOnlyForTheInHouseTestSubmitters) {
  struct Case {
    const char* submitter;
    bool shown;
  };
  // The cases fit a search, ignoring letter case, for the submitter inside one list of IDs joined
  // by semicolons. A piece such as "loch" is found, and "358;torn" is found across the separator.
  // An ID with one more character than the listed one, or with "x" after the semicolon, is not
  // part of the list and fails.
  const Case cases[] = {
      {"bimloch358", true},   {"BIMLOCH358", true},  {"TornWick", true},
      {"358;torn", true},     {"loch", true},        {"clerk", false},
      {"bimloch3589", false}, {"tornwick;x", false}, {"BLANKSUBMITTERID", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.submitter);
    // The ID is set before the showing because the box's visibility is decided anew each time the
    // dialog is shown.
    gSubmitterID = c.submitter;
    ShowAndHide();
    EXPECT_EQ(!w.cbProduction->isHidden(), c.shown);
    EXPECT_FALSE(w.cbProduction->isChecked());
  }
}

TEST_F(ElectronicClaimsTest, enableButtonsSwitchesEveryButtonHiddenOnesIncluded) {
  // Being enabled does not depend on being visible, so the hidden button must follow along and be
  // in the right state if it is shown later.
  w.Button4->setVisible(false);
  // Disabling comes first, so the second pass has to undo a real change.
  for (bool enabled : {false, true}) {
    w.EnableButtons(enabled);
    for (const ButtonCase& b : kButtons)
      EXPECT_EQ(w.findChild<QPushButton*>(b.name)->isEnabled(), enabled) << b.name << " " << enabled;
  }
}

TEST_F(ElectronicClaimsTest, thcicQuartersSetTheCreationDatesFromToday) {
  // Today is fixed in the second quarter, so the expected dates do not depend on the day the test
  // runs.
  os::FixedClock clock({2024, 5, 15, 9, 30});
  struct Case {
    int item;
    QDate from, to;
  };
  // Item 0 goes back a year, to October to December 2023. Item 3 gives July to September 2024
  // although that quarter has not begun, so the year alone decides and not how much of it has
  // passed.
  const Case cases[] = {
      {0, QDate(2023, 10, 1), QDate(2023, 12, 31)},
      {1, QDate(2024, 1, 1), QDate(2024, 3, 31)},
      {2, QDate(2024, 4, 1), QDate(2024, 6, 30)},
      {3, QDate(2024, 7, 1), QDate(2024, 9, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    w.rgTHCICQuarter->SetItemIndex(c.item);
    EXPECT_EQ(w.edtDCFrom->date(), c.from);
    EXPECT_EQ(w.edtDCTo->date(), c.to);
  }
  // Early in a year the previous year's last quarter is still last year's.
  clock.Set({2025, 1, 2});
  // Going through item 1 makes the choice of item 0 a change of item, so the dates are worked out
  // again with the new clock. On 2 January 2025 the result is October to December 2024.
  w.rgTHCICQuarter->SetItemIndex(1);
  w.rgTHCICQuarter->SetItemIndex(0);
  EXPECT_EQ(w.edtDCFrom->date(), QDate(2024, 10, 1));
  EXPECT_EQ(w.edtDCTo->date(), QDate(2024, 12, 31));
}

TEST_F(ElectronicClaimsTest, searchButtonsPutTheChosenCodeInTheirBoxEvenWhenNoneIsChosen) {
  practice.AddPatient({{"Chart Number", "SMIJO000"}, {"Last Name", "Smith"}, {"First Name", "John"}});
  practice.AddPatient({{"Chart Number", "ADAAN000"}, {"Last Name", "Adams"}, {"First Name", "Ann"}});
  practice.AddProvider({{"Code", "WEL"}, {"Last Name", "Welby"}, {"First Name", "Marcus"}});
  practice.AddProvider({{"Code", "CAS"}, {"Last Name", "Casey"}, {"First Name", "Ben"}});
  struct Case {
    QToolButton* button;
    QLineEdit* edit;
    const char* caption;
    const char* typed;
    const char* chosen;
  };
  const Case cases[] = {
      {w.SpeedButton1, w.edtChartFrm, "Patient Search", "smith", "SMIJO000"},
      {w.SpeedButton2, w.edtChartTo, "Patient Search", "adams", "ADAAN000"},
      {w.SpeedButton3, w.edtProviderFrm, "Provider Search", "welby", "WEL"},
      {w.SpeedButton4, w.edtProviderTo, "Provider Search", "casey", "CAS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + std::string(" ") + c.chosen);
    // The old text makes both outcomes visible: a chosen code has to replace it.
    c.edit->setText("OLD");
    // The answer is queued before the click, since the click opens the search and comes back when
    // it has closed. The action presses OK itself, and that choice counts, not the scripted
    // Cancel. Capturing the case by reference works because the action runs within the same turn
    // of the loop.
    answers.AnswerModal(ui::ModalResult::Cancel, [&c](ui::Form& f) {
      auto& search = static_cast<TfrmSearch&>(f);
      EXPECT_EQ(search.windowTitle(), c.caption);
      support::Type(search.edtSearch, c.typed);
      search.btnOK->click();
    });
    c.button->click();
    EXPECT_EQ(c.edit->text(), c.chosen);
    // Left without a choice: the box is emptied.
    answers.AnswerModal(ui::ModalResult::Cancel);
    c.button->click();
    EXPECT_EQ(c.edit->text(), "");
  }
  // Neither a choice nor leaving a search brings up a message.
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(ElectronicClaimsTest, enteringClaimToCopiesClaimFromOnlyWhenClaimToIsEmpty) {
  struct Case {
    const char* from;
    const char* to;
    const char* after;
  };
  // With "1234" and an empty end the range becomes the single claim 1234, while an end of 1240
  // stays. The last case shows that an empty start does not wipe an end that was already entered.
  const Case cases[] = {{"1234", "", "1234"}, {"1234", "1240", "1240"}, {"", "", ""}, {"", "77", "77"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " / " + c.to);
    w.edtClaimFrm->setText(c.from);
    w.edtClaimTo->setText(c.to);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Sending the event directly runs the handler at once and needs no shown window or real
    // keyboard focus. The event can live on the stack, as sendEvent does not delete it.
    QApplication::sendEvent(w.edtClaimTo, &focusIn);
    EXPECT_EQ(w.edtClaimTo->text(), c.after);
  }
}

TEST_F(ElectronicClaimsTest, sendClaimsWithoutASubmitterIDSaysSoAndDoesNothingElse) {
  struct Case {
    const char* submitter;
    bool refused;
  };
  // A receiver without Submitter ID 1 starts the program with the placeholder as its ID.
  for (const Case c : {Case{"", true}, Case{"BLANKSUBMITTERID", true}, Case{"clerk", false}}) {
    SCOPED_TRACE(c.submitter);
    // A new answerer for each case starts with no recorded messages, so a refusal in one case is
    // not counted in the next.
    ui::ScriptedAnswerer local;
    // The ID that is checked comes from the connection window's edit. The global submitter ID
    // stays "clerk" in all three cases and does not prevent the refusal.
    connection.edtSubmitterID->setText(c.submitter);
    w.Button1->click();
    EXPECT_EQ(local.Texts(), c.refused ? std::vector<std::string>{kNoSubmitter} : std::vector<std::string>{});
    // The button must be usable again after a refusal as well as after a send that goes through.
    EXPECT_TRUE(w.Button1->isEnabled());
  }
}

TEST_F(ElectronicClaimsTest, viewReportsOpensTheCurrentReportsAndKeepsAnAvailityCustomerIDLearntMeanwhile) {
  programSetup.edtERAExport->setText("/exports/era");
  struct Case {
    const char* partner;
    const char* learnt;  // the customer ID the inbox holds when it closes
    const char* stored;  // the receiver's "Extra 4" afterwards
  };
  // An ID is stored in the first case alone: the second learns an empty one, which must not erase
  // the old ID, and the third has another partner, whose receiver is left as it was.
  const Case cases[] = {
      {"AVAILITY", "CUST-42", "CUST-42"},
      {"AVAILITY", "", "OLD-ID"},
      {"ZIRMED", "CUST-42", "OLD-ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.partner) + " " + c.learnt);
    // Each case gets its own receiver with the old ID, so a value stored by an earlier case cannot
    // pass for a result of this one.
    gReceiverCode = practice.AddReceiver({{"Extra 1", c.partner}, {"Extra 4", "OLD-ID"}});
    gPartner = c.partner;
    // The global would otherwise still hold the ID learnt in the case before.
    gAvailityCustID.clear();
    std::vector<std::string> opened;
    // This callback stands in for the reports window. It records the two paths and sets the
    // customer ID as the inbox would before it closes. It refers to locals of this turn of the
    // loop, so it must not be called once the turn is over.
    w.ViewCurrentReports = [&](const std::string& dataPath, const std::string& eraPath) {
      opened = {dataPath, eraPath};
      gAvailityCustID = c.learnt;
    };
    w.btnViewReports->click();
    EXPECT_EQ(opened, (std::vector<std::string>{gReportDir, "/exports/era"}));
    // The value is read back from the database, so an ID that was merely kept in memory would not
    // pass.
    db::Query q(&practice.Db());
    q.SQL.Assign({"Select [Extra 4] From MWECR Where Code = :cod"});
    q.ParamByName("cod").SetString(gReceiverCode);
    q.Open();
    EXPECT_EQ(q.FieldByName("Extra 4").AsString(), c.stored);
  }
  EXPECT_TRUE(answers.Texts().empty());
}

// The window needs no practice or global instances, so this is a plain test without the fixture.
TEST(IcdVersionChoice, offersICD9AndICD10WithICD10Chosen) {
  TfrmICDVerChoice choice;
  EXPECT_EQ(choice.windowTitle(), "Choose ICD Version");
  EXPECT_EQ(choice.RadioGroup1->title(), "Version");
  ASSERT_EQ(choice.RadioGroup1->Count(), 2);
  EXPECT_EQ(choice.RadioGroup1->Item(0), "ICD-9");
  EXPECT_EQ(choice.RadioGroup1->Item(1), "ICD-10 with Effective Date 10/1/2015");
  EXPECT_EQ(choice.RadioGroup1->ItemIndex(), 1);
  // Being the default button, OK is also what Enter presses.
  EXPECT_TRUE(choice.btnOK->isDefault());

  ui::ScriptedAnswerer answers;
  for (auto [button, result] :
       {std::pair{choice.btnOK, ui::ModalResult::OK}, std::pair{choice.btnCancel, ui::ModalResult::Cancel}}) {
    // The button is copied into a named capture because C++17 does not let a lambda capture a
    // structured binding directly.
    answers.AnswerModal(ui::ModalResult::None, [b = button](ui::Form&) { b->click(); });
    EXPECT_EQ(choice.ShowModal(), result);
  }
}

TEST_F(ElectronicClaimsTest, icdChoiceGivesEveryCarrierWithoutAVersionTheOneChosen) {
  // The carriers' (code set, ICD-10 date) before the choice: one without a version, one on
  // ICD-9 and one on ICD-10 from another date.
  const std::string unset =
      practice.AddCarrier({{"Diagnosis Code Set", "1"}, {"ICD 10 Effective Date", db::Date(2016, 1, 1)}});
  // The second carrier without a version has no date either, so one choice has to update several
  // carriers, whatever date they held.
  const std::string unset2 =
      practice.AddCarrier({{"Diagnosis Code Set", "1"}, {"ICD 10 Effective Date", db::Value()}});
  const std::string icd9 =
      practice.AddCarrier({{"Diagnosis Code Set", "2"}, {"ICD 10 Effective Date", db::Value()}});
  // Its date differs from the 2015-10-01 that the ICD-10 choice writes, so an update that touched
  // this carrier would be seen.
  const std::string icd10 =
      practice.AddCarrier({{"Diagnosis Code Set", "3"}, {"ICD 10 Effective Date", db::Date(2021, 4, 1)}});
  const std::vector<std::string> carriers{unset, unset2, icd9, icd10};
  using Row = std::pair<std::string, std::string>;  // code set, ICD-10 date ("" for none)
  // The carriers are read one by one in a fixed order, so the rows line up with the expected
  // lists.
  auto rows = [&] {
    std::vector<Row> out;
    for (const std::string& code : carriers) {
      db::Query q(&practice.Db());
      q.SQL.Assign({"Select [Diagnosis Code Set], [ICD 10 Effective Date] From MWINS Where Code = :cod"});
      q.ParamByName("cod").SetString(code);
      q.Open();
      out.emplace_back(q.FieldByName("Diagnosis Code Set").AsString(),
                       q.FieldByName("ICD 10 Effective Date").IsNull()
                           ? ""
                           : q.FieldByName("ICD 10 Effective Date").AsDate().Iso());
    }
    return out;
  };
  const std::vector<Row> before{{"1", "2016-01-01"}, {"1", ""}, {"2", ""}, {"3", "2021-04-01"}};
  // The later comparisons mean something only if the carriers start out like this, so a difference
  // ends the test.
  ASSERT_EQ(rows(), before);

  struct Case {
    const char* name;
    int item;
    ui::ModalResult answer;
    std::vector<Row> after;
  };
  // The cancel case has to come first. It expects the 2016 date of the first carrier, which the
  // ICD-9 choice then removes and the reset in the loop does not bring back.
  const Case cases[] = {
      {"cancel", 0, ui::ModalResult::Cancel, before},
      {"ICD-9", 0, ui::ModalResult::OK, {{"2", ""}, {"2", ""}, {"2", ""}, {"3", "2021-04-01"}}},
      {"ICD-10",
       1,
       ui::ModalResult::OK,
       {{"3", "2015-10-01"}, {"3", "2015-10-01"}, {"2", ""}, {"3", "2021-04-01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The carriers that had no version lose it again before each choice.
    db::Query reset(&practice.Db());
    // Code set 1 stands for no version. The dates are left alone, so the ICD-10 case starts with
    // both dates empty and has to fill in 2015-10-01 itself.
    reset.SQL.Assign({"Update MWINS Set [Diagnosis Code Set] = '1' Where Code = :a or Code = :b"});
    reset.ParamByName("a").SetString(unset);
    reset.ParamByName("b").SetString(unset2);
    reset.ExecSQL();
    ui::ScriptedAnswerer local;
    // Here the action just picks the item, and the scripted answer closes the window. In the
    // cancel case an item is picked too, and it must still have no effect.
    local.AnswerModal(c.answer, [&c](ui::Form& f) {
      EXPECT_EQ(&f, frmICDVerChoice);
      static_cast<TfrmICDVerChoice&>(f).RadioGroup1->SetItemIndex(c.item);
    });
    w.ChooseICDVersion();
    // The message appears in each case, the cancelled one included, as it comes before the choice.
    EXPECT_EQ(local.Texts(), std::vector<std::string>{kNoIcdVersion});
    // Nothing pending means that the queued answer was used, so the choice window really was
    // shown.
    EXPECT_EQ(local.Pending(), 0u);
    EXPECT_EQ(rows(), c.after);
  }
}
