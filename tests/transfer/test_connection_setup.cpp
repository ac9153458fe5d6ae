// Connection Setup: its controls, the settings files of its tags, the loading rules (the
// PaySpan fallback, the connection type, the design-time texts), Save and Cancel, and its
// buttons.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/net/Ftp.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Pump.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/SettingsFiles.h"
#include "support/Screen.h"
#include "support/WidgetInput.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/TransferWindow.h"

namespace {

// The window's object name, which is also the section that its values have in both settings files.
constexpr const char* kSection = "frmFTPSetup";
constexpr const char* kNothingDone = "Nothing was done.";

// Scripted answers that can also look at the window at the moment a message is shown.
class Answers : public ui::ScriptedAnswerer {
 public:
  // Runs before the scripted answer is given, so it sees the window exactly as it is while the
  // message is up. It may be left empty.
  std::function<void()> whileShown;
  ui::Button Ask(const ui::Question& question) override {
    if (whileShown) whileShown();
    return ui::ScriptedAnswerer::Ask(question);
  }
};

// The transfer window as the global instance for one test.
class ScopedTransferWindow {
 public:
  // The global pointer is set only after the availability answer has been replaced, so code that
  // reaches the window through it gets the scripted answer.
  explicit ScopedTransferWindow(bool componentUsable) {
    window_.FtpComponentAvailable = [componentUsable] { return componentUsable; };
    frmFtp = &window_;
  }
  // The global must not outlive the window it points to; with it cleared, the buttons act as if
  // there were no transfer window.
  ~ScopedTransferWindow() { frmFtp = nullptr; }
  // Not copyable, because the global points at this object's own member.
  ScopedTransferWindow(const ScopedTransferWindow&) = delete;
  ScopedTransferWindow& operator=(const ScopedTransferWindow&) = delete;

 private:
  TfrmFtp window_;
};

// A workstation with a complete practice context whose folders are temporary, a registry of
// its own and scripted messages. Started() creates the window as the program's start does.
class ConnectionSetupTest : public ::testing::Test {
 protected:
  // The temporary folders are members and so exist before this body runs, which lets the context
  // take its paths from them.
  ConnectionSetupTest() { SetContext("ZIRMED"); }
  // The context is global and would otherwise reach the next test with paths into deleted folders;
  // a leftover terminated state would cut its waits short.
  ~ConnectionSetupTest() override {
    ResetPracticeContext();
    ui::ResetTerminated();
  }

  // Can be called again within a test to change the partner. The partner is part of the folder and
  // file names, so settings written under one partner are not found under another.
  void SetContext(const std::string& partner) {
    ResetPracticeContext();
    ui::ResetTerminated();
    gPartner = partner;
    gSubmitterID = "SUB001";
    gSubmitterPassword = "pw-1";
    gFTPAddress = "ftp.clearinghouse.test";
    gReceiverCode = "R1";
    gRootDataPath = root.dir();
    gReportRoot = root.dir() + "Quorvane/";
    gReportDir = gReportRoot + partner + "_SUB001/";
    gWorkRoot = appData.dir() + "Quorvane/";
    gWorkDir = gWorkRoot + partner + "_SUB001/";
    gDataDir = root.dir() + "PRACTICE/";
    gDataPath = gDataDir + "MWDDF.ADD";
    // The folders are made here because saving does not make up for a missing one: a save into
    // such a folder ends in a message, as a test below shows.
    std::filesystem::create_directories(gReportDir);
    std::filesystem::create_directories(gWorkDir);
    std::filesystem::create_directories(gDataDir);
  }

  // The constructor only builds the controls. FormCreate is the step that fills in the context's
  // values and loads the settings files, so tests of the bare window leave it out.
  static std::unique_ptr<TfrmFTPSetup> Started() {
    auto w = std::make_unique<TfrmFTPSetup>();
    w->FormCreate();
    return w;
  }

  // Opens the file anew under the name the current context gives it, so a test reads what is on
  // disk and not what an earlier object held.
  os::IniFile Receiver() const { return os::IniFile(ReceiverOptionsFile()); }
  os::IniFile Shared() const { return os::IniFile(SharedSettingsFile()); }

  fixtures::TempDir root;     // Medisoft's root data folder
  fixtures::TempDir appData;  // the user's application-data folder
  ScopedRegistry registry;
  Answers answers;
};

struct ControlCase {
  const char* name;
  const char* caption;  // "" for boxes without a caption of their own
  int tag;              // 0: not kept
  bool shown;           // visible once its tab is shown
};

}  // namespace

// Uses the bare window, since loading would replace the texts checked here: the key labels start
// as "__" and become empty after a start without files.
TEST_F(ConnectionSetupTest, hasItsTabsControlsCaptionsAndTags) {
  TfrmFTPSetup w;
  EXPECT_EQ(w.windowTitle(), "Connection Setup");
  EXPECT_EQ(w.objectName(), kSection);
  const QStringList tabs{"Connection Settings", "PaySpan", "PGP Setup", "Modem", "Proxy Settings"};
  ASSERT_EQ(w.PageControl1->count(), tabs.size());
  for (int i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(w.PageControl1->tabText(i), tabs[i]);
    // Only the first two tabs can be seen; the PGP, modem and proxy tabs exist but are hidden.
    EXPECT_EQ(w.PageControl1->isTabVisible(i), i < 2) << tabs[i].toStdString();
  }

  // The tag decides where Save puts a value: 101 goes to the receiver's file, while 100, 102 and
  // 200 go to the shared one. A control with tag 0 is not written. Changing a tag therefore moves
  // a setting to another file or drops it.
  const ControlCase controls[] = {
      {"chkPassiveFTP", "Use Active Mode FTP.", 100, true},
      {"cbNoDownload", "Do not download Reports.", 100, true},
      {"cbNoTReports", "Do not download IBT, EBT, DPT, EPS, PCS and 99T reports from Availity.", 100, true},
      {"cb271Only", "271 Only", 0, false},
      {"edtSubmitterID", "", 0, true},
      {"edtPassword", "", 0, true},
      {"edtFTPAddress", "", 0, true},
      {"sePort", "", 0, true},
      {"Label4", "", 0, true},
      {"btnSetupFTP", "Setup FTP", 0, true},
      {"rgEncryptionType", "Connection Type", 102, false},
      {"edtPayspanUser", "", 101, true},
      {"edtPaySpanPwd", "", 101, true},
      {"edtgpgReceiver", "", 100, true},
      {"edtgpgSender", "", 100, true},
      {"lblRecKeyID", "__", 100, true},
      {"lblSndKeyID", "__", 100, true},
      {"edtP", "", 200, false},
      {"Button6", "Clear Last Modem", 0, false},
      {"btnSave", "Save", 0, true},
      {"btnCancel", "&Cancel", 0, true},
  };
  for (const ControlCase& c : controls) {
    SCOPED_TRACE(c.name);
    auto* control = w.findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ui::Tag(control), c.tag);
    // isHidden tells whether the control itself was hidden. isVisible would be false for all of
    // them, as the window is not shown in this test.
    EXPECT_EQ(!control->isHidden(), c.shown);
    // Stays empty for line edits and the spin box, which have no caption to compare.
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) caption = button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) caption = group->title();
    EXPECT_EQ(caption.toStdString(), c.caption);
  }
  EXPECT_EQ(w.rgEncryptionType->Count(), 2);
  EXPECT_EQ(w.rgEncryptionType->Item(0), "FTP with SSH Encryption");
  EXPECT_EQ(w.rgEncryptionType->Item(1), "FTP with SSL Encryption");
  // These boxes only display the login, address and port, so they must not accept input.
  for (QWidget* box :
       std::initializer_list<QWidget*>{w.edtSubmitterID, w.edtPassword, w.edtFTPAddress, w.sePort})
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  EXPECT_EQ(w.sePort->value(), 9922);
  EXPECT_TRUE(w.edtgpgReceiver->isReadOnly());
  EXPECT_TRUE(w.edtgpgSender->isReadOnly());
  // Enter in a box must not run a button: none is a default button.
  for (QPushButton* b : w.findChildren<QPushButton*>())
    EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
}

TEST_F(ConnectionSetupTest, aFirstStartWithoutSettingsFilesLeavesEverythingUntickedAndEmpty) {
  auto w = Started();
  EXPECT_EQ(w->edtSubmitterID->text(), "SUB001");
  EXPECT_EQ(w->edtPassword->text(), "pw-1");
  EXPECT_EQ(w->edtFTPAddress->text(), "ftp.clearinghouse.test");
  for (QCheckBox* box : {w->chkPassiveFTP, w->cbNoDownload, w->cbNoTReports, w->cb271Only})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  for (QLineEdit* edit : {w->edtPayspanUser, w->edtPaySpanPwd, w->edtgpgReceiver, w->edtgpgSender, w->edtP})
    EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
  // The "__" of the bare window is gone: a missing key loads as an empty text.
  EXPECT_EQ(w->lblRecKeyID->text(), "");
  EXPECT_EQ(w->rgEncryptionType->ItemIndex(), 0);
  // Loading creates no file.
  EXPECT_FALSE(std::filesystem::exists(ReceiverOptionsFile()));
  EXPECT_FALSE(std::filesystem::exists(SharedSettingsFile()));
  EXPECT_TRUE(answers.AllShown().empty());
}

// Only the user decides. If it is missing or empty in the receiver's file, both boxes come from
// the shared file, even when the receiver's file has a password; if it is there, the shared file
// is ignored for both. So the login never mixes a user from one file with a password from the
// other.
TEST_F(ConnectionSetupTest, thePaySpanLoginComesFromTheSharedFileOnlyWhenTheReceiversFileHasNoUser) {
  struct Login {
    const char* user;  // nullptr: no key
    const char* pwd;
  };
  struct Case {
    const char* what;
    Login receiver;
    Login shared;
    const char* user;
    const char* pwd;
  };
  const Case cases[] = {
      {"only the shared file", {nullptr, nullptr}, {"old-user", "old-pwd"}, "old-user", "old-pwd"},
      {"receiver's user empty: both boxes from the shared file",
       {"", "receiver-pwd"},
       {"old-user", "old-pwd"},
       "old-user",
       "old-pwd"},
      {"receiver's login wins", {"new-user", "new-pwd"}, {"old-user", "old-pwd"}, "new-user", "new-pwd"},
      {"a user without password is not completed",
       {"new-user", nullptr},
       {"old-user", "old-pwd"},
       "new-user",
       ""},
      {"neither file", {nullptr, nullptr}, {nullptr, nullptr}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are removed because the cases share one context, and a key left from the case
    // before would look like a stored login.
    std::filesystem::remove(ReceiverOptionsFile());
    std::filesystem::remove(SharedSettingsFile());
    // A null pointer leaves the key out, while "" writes the key with an empty value. The cases
    // need both, as the two must lead to the same fallback.
    auto write = [](os::IniFile ini, const Login& login) {
      if (login.user) ini.WriteString(kSection, "edtPayspanUser", login.user);
      if (login.pwd) ini.WriteString(kSection, "edtPaySpanPwd", login.pwd);
    };
    write(Receiver(), c.receiver);
    write(Shared(), c.shared);
    auto w = Started();
    EXPECT_EQ(w->edtPayspanUser->text().toStdString(), c.user);
    EXPECT_EQ(w->edtPaySpanPwd->text().toStdString(), c.pwd);
  }
}

// A box's design text is its own name, so a file may hold that name as if it were a login. Only an
// exact match is emptied: the other box's name, another case or a trailing space is kept as a real
// value. The two boxes are judged separately, so a real password survives next to an emptied user.
TEST_F(ConnectionSetupTest, theDesignTimeTextsOfThePaySpanBoxesAreEmptied) {
  struct Case {
    const char* file;  // "receiver" or "shared"
    const char* user;
    const char* pwd;
    const char* userAfter;
    const char* pwdAfter;
  };
  const Case cases[] = {
      {"receiver", "edtPayspanUser", "edtPaySpanPwd", "", ""},
      {"receiver", "edtPayspanUser", "secret", "", "secret"},
      {"receiver", "real-user", "edtPaySpanPwd", "real-user", ""},
      {"shared", "edtPayspanUser", "edtPaySpanPwd", "", ""},
      // Only each box's own design text, exactly.
      {"receiver", "edtPaySpanPwd", "edtPayspanUser", "edtPaySpanPwd", "edtPayspanUser"},
      {"receiver", "EDTPAYSPANUSER", "edtPaySpanPwd ", "EDTPAYSPANUSER", "edtPaySpanPwd "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.user + "/" + c.pwd);
    std::filesystem::remove(ReceiverOptionsFile());
    std::filesystem::remove(SharedSettingsFile());
    // Only one of the files is written, so the shared cases also show that a login taken by the
    // fallback is cleaned in the same way.
    os::IniFile ini(std::string(c.file) == "shared" ? SharedSettingsFile() : ReceiverOptionsFile());
    ini.WriteString(kSection, "edtPayspanUser", c.user);
    ini.WriteString(kSection, "edtPaySpanPwd", c.pwd);
    auto w = Started();
    EXPECT_EQ(w->edtPayspanUser->text().toStdString(), c.userAfter);
    EXPECT_EQ(w->edtPaySpanPwd->text().toStdString(), c.pwdAfter);
  }
}

// Saving and loading are deliberately uneven here: the file holds 1, yet a start, a Cancel and
// another start all give 0. Code that needs the stored choice cannot get it from this box.
TEST_F(ConnectionSetupTest, theStoredConnectionTypeIsNeverLoadedButSaveWritesTheCurrentOne) {
  Shared().WriteInteger(kSection, "rgEncryptionType", 1);
  auto w = Started();
  EXPECT_EQ(w->rgEncryptionType->ItemIndex(), 0);

  w->rgEncryptionType->SetItemIndex(1);
  w->btnSaveClick();
  EXPECT_EQ(Shared().ReadString(kSection, "rgEncryptionType", ""), "1");
  w->btnCancelClick();
  EXPECT_EQ(w->rgEncryptionType->ItemIndex(), 0);
  EXPECT_EQ(Started()->rgEncryptionType->ItemIndex(), 0);
}

// The partner code is looked up as a piece of text within the list, with case respected. "PLEX" is
// accepted because it lies inside "IPLEXUS"; "REALMEDX" is not, as it is longer than the listed
// code, and "availity" fails on its case.
TEST_F(ConnectionSetupTest, reportDownloadsCanBeSwitchedOffOnlyForTheListedClearinghouses) {
  struct Case {
    const char* partner;
    bool enabled;
  };
  const Case
      cases[] =
          {
              {"ZIRMED", false},   {"CLAIMMD", false}, {"CAREVU", true},  {"REALMED", true},
              {"AVAILITY", true},  {"CAPARIO", true},  {"IPLEXUS", true}, {"availity", false},
              {"PLEX", true},  // a part of a listed code is found in the list too
              {"REALMEDX", false},
          };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partner);
    SetContext(c.partner);
    // Written after the context changes, because the shared file's name contains the partner code.
    Shared().WriteBool(kSection, "cbNoDownload", true);
    auto w = Started();
    EXPECT_EQ(w->cbNoDownload->isEnabled(), c.enabled);
    EXPECT_TRUE(w->cbNoDownload->isChecked());  // a disabled box keeps its loaded state
  }
}

TEST_F(ConnectionSetupTest, aReceiverWithoutPartnerCodeCreatesTheWindowWithoutLoading) {
  SetContext("");
  gNoPartner = true;
  gReportRoot.clear();  // the folder step never runs without a partner
  gWorkRoot.clear();
  // A file that would be the shared one if the empty partner were used.
  os::IniFile(root.dir() + "Quorvane/_SUB001.ini").WriteBool(kSection, "chkPassiveFTP", true);
  // The timer belongs to this object and dies with it, so a passing test leaves no pending
  // Terminate for a later one.
  QObject scope;
  QTimer::singleShot(5000, &scope, [] { ui::Terminate(99); });  // ends a wait that should not happen
  // With gNoPartner set, creation must not wait for the two cleared roots. The login boxes are
  // filled all the same.
  auto w = Started();
  EXPECT_FALSE(ui::Terminated());
  EXPECT_FALSE(w->chkPassiveFTP->isChecked());
  EXPECT_FALSE(w->cbNoDownload->isEnabled());  // an empty partner names no clearinghouse
  EXPECT_EQ(w->edtSubmitterID->text(), "SUB001");
}

// The root comes back through a timer, which can fire only while creation runs the message loop. A
// wait that blocked the loop would never end.
TEST_F(ConnectionSetupTest, creationWaitsForThePracticeContextWhileWindowMessagesRun) {
  Shared().WriteBool(kSection, "chkPassiveFTP", true);
  const std::string reportRoot = gReportRoot;
  gReportRoot.clear();
  QTimer::singleShot(60, [reportRoot] { gReportRoot = reportRoot; });
  // Returns only after the timer has run. The tick proves that loading came after the wait and not
  // before it.
  auto w = Started();
  EXPECT_EQ(gReportRoot, reportRoot);
  EXPECT_TRUE(w->chkPassiveFTP->isChecked());
}

// The other way out of the wait: the missing work root never arrives, so only the end of the
// program lets creation return. It must then skip loading, although the shared file holds a tick.
TEST_F(ConnectionSetupTest, creationStopsWaitingWithoutLoadingWhenTheProgramEnds) {
  Shared().WriteBool(kSection, "chkPassiveFTP", true);
  gWorkRoot.clear();
  QTimer::singleShot(60, [] { ui::Terminate(1); });
  auto w = Started();
  EXPECT_TRUE(ui::Terminated());
  EXPECT_FALSE(w->chkPassiveFTP->isChecked());
}

TEST_F(ConnectionSetupTest, saveWritesEachTagToItsFileAndKeepsEverythingElse) {
  {
    // Sections of other windows in both files, and an unknown key in this window's own section: a
    // save must leave all of them in place.
    os::IniFile receiver = Receiver();
    receiver.WriteString("frm837", "cbInclude4010Claims", "1");
    receiver.WriteString("frm835Setup", "edtEraFolder", "/srv/era");
    os::IniFile shared = Shared();
    shared.WriteString("frmSetup", "cbUseProxy", "1");
    shared.WriteString(kSection, "olderKey", "kept");
  }
  auto w = Started();
  w->chkPassiveFTP->setChecked(true);
  w->cbNoTReports->setChecked(true);
  w->edtPayspanUser->setText("payspan-user");
  w->edtPaySpanPwd->setText("payspan-secret");
  w->edtgpgSender->setText("MY-KEY");
  w->lblRecKeyID->setText("0x1234");
  w->edtP->setText("gpg passphrase");
  w->rgEncryptionType->SetItemIndex(1);
  // Ticked although its tag is 0, so the key lists below also prove that it is written to neither
  // file.
  w->cb271Only->setChecked(true);
  w->btnSaveClick();

  EXPECT_EQ(Receiver().ReadSections(), (std::vector<std::string>{"frm837", "frm835Setup", kSection}));
  // The complete list: nothing but the PaySpan login belongs in the receiver's file.
  EXPECT_EQ(Receiver().ReadSection(kSection), (std::vector<std::string>{"edtPayspanUser", "edtPaySpanPwd"}));
  EXPECT_EQ(Receiver().ReadString(kSection, "edtPayspanUser", ""), "payspan-user");
  EXPECT_EQ(Receiver().ReadString(kSection, "edtPaySpanPwd", ""), "payspan-secret");
  EXPECT_EQ(Receiver().ReadString("frm837", "cbInclude4010Claims", ""), "1");
  EXPECT_EQ(Receiver().ReadString("frm835Setup", "edtEraFolder", ""), "/srv/era");

  // The shared settings file as the root data folder names it.
  const os::IniFile shared(gRootDataPath + "Quorvane/ZIRMED_SUB001.ini");
  EXPECT_EQ(shared.ReadSections(), (std::vector<std::string>{"frmSetup", kSection}));
  // Existing keys stay first and new ones follow. Boxes that were not touched are written too, as
  // "0" or an empty text.
  EXPECT_EQ(
      shared.ReadSection(kSection),
      (std::vector<std::string>{"olderKey", "chkPassiveFTP", "cbNoDownload", "cbNoTReports", "edtgpgReceiver",
                                "edtgpgSender", "lblRecKeyID", "lblSndKeyID", "rgEncryptionType", "edtP"}));
  const std::pair<const char*, const char*> values[] = {
      {"olderKey", "kept"},      {"chkPassiveFTP", "1"},     {"cbNoDownload", "0"},     {"cbNoTReports", "1"},
      {"edtgpgReceiver", ""},    {"edtgpgSender", "MY-KEY"}, {"lblRecKeyID", "0x1234"}, {"lblSndKeyID", ""},
      {"rgEncryptionType", "1"}, {"edtP", "gpg passphrase"},
  };
  // The default "?" tells a missing key from one stored with an empty value.
  for (const auto& [key, value] : values) EXPECT_EQ(shared.ReadString(kSection, key, "?"), value) << key;
  EXPECT_EQ(shared.ReadString("frmSetup", "cbUseProxy", ""), "1");
  // The PaySpan login is kept with the receiver only.
  EXPECT_FALSE(shared.ValueExists(kSection, "edtPayspanUser"));
}

// The second window is a separate object, so its values can only come from the files. The
// connection type is left out because a start does not load it.
TEST_F(ConnectionSetupTest, aNewRunReadsBackWhatTheLastOneSaved) {
  auto w = Started();
  w->chkPassiveFTP->setChecked(true);
  w->cbNoDownload->setChecked(true);
  w->edtPayspanUser->setText("payspan-user");
  w->edtPaySpanPwd->setText("payspan-secret");
  w->edtgpgReceiver->setText("CH-KEY");
  w->lblSndKeyID->setText("0xABCD");
  w->edtP->setText("gpg passphrase");
  w->btnSaveClick();

  auto r = Started();
  EXPECT_TRUE(r->chkPassiveFTP->isChecked());
  EXPECT_TRUE(r->cbNoDownload->isChecked());
  EXPECT_FALSE(r->cbNoTReports->isChecked());
  EXPECT_EQ(r->edtPayspanUser->text(), "payspan-user");
  EXPECT_EQ(r->edtPaySpanPwd->text(), "payspan-secret");
  EXPECT_EQ(r->edtgpgReceiver->text(), "CH-KEY");
  EXPECT_EQ(r->lblSndKeyID->text(), "0xABCD");
  EXPECT_EQ(r->edtP->text(), "gpg passphrase");
}

TEST_F(ConnectionSetupTest, saveWithAnIncompletePracticeContextWritesNothingAndCloses) {
  // Blanks one of the four context values per round; SetContext restores the others first. The
  // window is created while the context is still whole, since creation would wait for a missing
  // root.
  for (std::string* value : {&gPartner, &gSubmitterID, &gReportRoot, &gWorkRoot}) {
    SetContext("ZIRMED");
    auto w = Started();
    const std::string kept = *value;
    value->clear();
    // The steps run while the window is open. The result None leaves the closing to the Save
    // button, so the OK below comes from the button itself.
    answers.AnswerModal(ui::ModalResult::None, [](ui::Form& f) {
      auto& s = static_cast<TfrmFTPSetup&>(f);
      s.chkPassiveFTP->setChecked(true);
      s.edtPayspanUser->setText("payspan-user");
      s.btnSave->click();
    });
    EXPECT_EQ(w->ShowModal(), ui::ModalResult::OK);
    *value = kept;
    // Checked with the value put back, because the file names are built from the context and would
    // otherwise point elsewhere.
    EXPECT_FALSE(std::filesystem::exists(ReceiverOptionsFile()));
    EXPECT_FALSE(std::filesystem::exists(SharedSettingsFile()));
  }
}

TEST_F(ConnectionSetupTest, aSettingsFileThatCannotBeWrittenKeepsTheWindowOpenWithTheChanges) {
  auto w = Started();
  // Changed only after the start, so the loading succeeds and just the save meets the missing
  // folder.
  gReportRoot = appData.dir() + "missing/folder/";
  answers.AnswerModal(ui::ModalResult::None, [](ui::Form& f) {
    auto& s = static_cast<TfrmFTPSetup&>(f);
    s.chkPassiveFTP->setChecked(true);
    s.btnSave->click();
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(s.chkPassiveFTP->isChecked());
    // The failed save leaves the window open, so the test has to end the modal run itself.
    s.SetModalResult(ui::ModalResult::Cancel);
  });
  w->ShowModal();
  // The one message names the folder, so the clerk can tell where the save failed.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("missing/folder"), std::string::npos);
}

TEST_F(ConnectionSetupTest, closingWithoutSaveDropsTheUnsavedChanges) {
  Receiver().WriteString(kSection, "edtPayspanUser", "payspan-user");
  Shared().WriteBool(kSection, "cbNoTReports", true);
  struct Way {
    const char* what;
    std::function<void(TfrmFTPSetup&)> close;
  };
  const Way ways[] = {
      {"Cancel", [](TfrmFTPSetup& s) { s.btnCancel->click(); }},
      {"Escape", [](TfrmFTPSetup& s) { support::PressKey(&s, Qt::Key_Escape); }},
      {"close box", [](TfrmFTPSetup& s) { s.close(); }},
  };
  // One window serves all three ways, so each round also starts from the values that the round
  // before had to restore.
  auto w = Started();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    answers.AnswerModal(ui::ModalResult::None, [&way](ui::Form& f) {
      auto& s = static_cast<TfrmFTPSetup&>(f);
      s.edtPayspanUser->setText("typed but not saved");
      s.cbNoTReports->setChecked(false);
      s.chkPassiveFTP->setChecked(true);
      way.close(s);
      EXPECT_FALSE(s.isVisible());
    });
    EXPECT_EQ(w->ShowModal(), ui::ModalResult::Cancel);
    // The values are back in the closed window itself. This matters because other code reads the
    // boxes directly, whether the window is open or not. The active mode tick has no stored key
    // and falls back to unticked.
    EXPECT_EQ(w->edtPayspanUser->text(), "payspan-user");
    EXPECT_TRUE(w->cbNoTReports->isChecked());
    EXPECT_FALSE(w->chkPassiveFTP->isChecked());
  }
  EXPECT_FALSE(Shared().ValueExists(kSection, "chkPassiveFTP"));
  EXPECT_TRUE(answers.Texts().empty());
}

// Cancel normally reloads the files. Without a partner there is no file to name, so it must close
// at once, neither waiting for a context nor clearing the boxes.
TEST_F(ConnectionSetupTest, cancelWithoutAPartnerCodeClosesWithoutLoading) {
  TfrmFTPSetup w;
  gPartner.clear();
  gNoPartner = true;
  QTimer::singleShot(5000, &w, [] { ui::Terminate(99); });  // ends a wait that should not happen
  answers.AnswerModal(ui::ModalResult::None, [](ui::Form& f) {
    auto& s = static_cast<TfrmFTPSetup&>(f);
    s.chkPassiveFTP->setChecked(true);
    s.btnCancel->click();
  });
  EXPECT_EQ(w.ShowModal(), ui::ModalResult::Cancel);
  EXPECT_FALSE(ui::Terminated());
  EXPECT_TRUE(w.chkPassiveFTP->isChecked());  // nothing to reload it from
}

// The box is the live setting, and the file only matters at the next start. A tick therefore takes
// effect without Save but is lost with the window.
TEST_F(ConnectionSetupTest, anUnsavedTickOfActiveModeIsLiveAtOnceAndGoneAfterARestart) {
  auto w = Started();
  w->Show();
  w->chkPassiveFTP->click();
  // The transfer methods read the box itself: active mode for every transfer from now on.
  EXPECT_TRUE(w->chkPassiveFTP->isChecked());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(std::filesystem::exists(SharedSettingsFile()));
  w->Hide();

  w.reset();
  EXPECT_FALSE(Started()->chkPassiveFTP->isChecked());
}

TEST_F(ConnectionSetupTest, showingSelectsTheFirstTabAndShowsTheComponentVersion) {
  auto w = Started();
  // Two rounds, each with the tab moved and the label cleared first, show that both steps belong
  // to each showing and not only to the first.
  for (int shown = 0; shown < 2; ++shown) {
    w->PageControl1->setCurrentIndex(1);
    w->Label4->clear();
    w->Show();
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_EQ(w->Label4->text().toStdString(), "ftp component version " + net::FtpClient::Version());
    w->Hide();
  }
  EXPECT_FALSE(net::FtpClient::Version().empty());
}

TEST_F(ConnectionSetupTest, opensInsideTheScreenWithSaveAndCancelInReachWhateverTheComponentVersion) {
  auto w = Started();
  w->Show();
  // The layouts of the window and its tabs follow, one after the other.
  for (int pass = 0; pass < 5; ++pass) ui::ProcessMessages();
  EXPECT_TRUE(support::WhollyOnScreen(*w))
      << "window " << w->width() << "x" << w->height() << " on a screen of " << support::ScreenArea().width()
      << "x" << support::ScreenArea().height();
  EXPECT_TRUE(support::WhollyOnScreen(*w->btnSave));
  EXPECT_TRUE(support::WhollyOnScreen(*w->btnCancel));
  // The version is there to be read whole: it wraps within the window.
  EXPECT_TRUE(support::WhollyOnScreen(*w->Label4));
  // A wrapped label can fit on the screen and still cut its text, so its size is compared with
  // what the text needs at this width.
  EXPECT_GE(w->Label4->width(), w->Label4->minimumSizeHint().width());
  EXPECT_GE(w->Label4->height(), w->Label4->heightForWidth(w->Label4->width()));
  w->Hide();
}

TEST_F(ConnectionSetupTest, setupFtpSaysNothingWasDoneWithTheButtonsDisabledMeanwhile) {
  auto w = Started();
  w->btnSetupFTP->click();  // without the transfer window: nothing
  EXPECT_TRUE(answers.AllShown().empty());

  ScopedTransferWindow transfer(true);
  std::vector<std::string> enabledWhileShown;
  // Collects the buttons that could still be clicked while the message is up. The list must stay
  // empty, so that no second action starts meanwhile.
  answers.whileShown = [&] {
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->isEnabled()) enabledWhileShown.push_back(b->objectName().toStdString());
  };
  w->btnSetupFTP->click();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{kNothingDone});
  EXPECT_TRUE(enabledWhileShown.empty());
  // The buttons must come back after the message, or the window could no longer be saved or
  // cancelled with them.
  for (QPushButton* b : w->findChildren<QPushButton*>())
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// Goes by the type of the control: push buttons are switched, while check boxes and edits stay
// usable.
TEST_F(ConnectionSetupTest, enableButtonsReachesEveryButtonAndNothingElse) {
  auto w = Started();
  w->EnableButtons(false);
  for (QPushButton* b : w->findChildren<QPushButton*>())
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(w->chkPassiveFTP->isEnabled());
  EXPECT_TRUE(w->edtPayspanUser->isEnabled());
  w->EnableButtons(true);
  for (QPushButton* b : w->findChildren<QPushButton*>())
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(ConnectionSetupTest, aConnectionTypeClickRunsSetupFtpOnlyWhenTheComponentCannotBeUsed) {
  struct Case {
    const char* what;
    bool transferWindow;
    bool componentUsable;
    bool setupRuns;
  };
  const Case cases[] = {
      {"component usable", true, true, false},
      {"component unusable", true, false, true},
      {"no transfer window", false, false, false},
  };
  // The window is shared by the cases; the transfer window is made anew in each round and clears
  // the global at the round's end, so the last case really has none.
  auto w = Started();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ScopedTransferWindow> transfer;
    if (c.transferWindow) transfer = std::make_unique<ScopedTransferWindow>(c.componentUsable);
    // The messages pile up over the cases, so only the growth since this point is counted.
    const size_t before = answers.Texts().size();
    w->rgEncryptionTypeClick();
    EXPECT_EQ(answers.Texts().size() - before, c.setupRuns ? 1u : 0u);
    if (c.setupRuns) {
      EXPECT_EQ(answers.Texts().back(), kNothingDone);
    }
  }

  // A change of the selection is such a click.
  ScopedTransferWindow unusable(false);
  const size_t before = answers.Texts().size();
  // The index goes from 0 to 1. Setting it from code counts as a click, so a program step that
  // changes the selection can bring up the message too.
  w->rgEncryptionType->SetItemIndex(1);
  EXPECT_EQ(answers.Texts().size(), before + 1);
}

TEST_F(ConnectionSetupTest, clearLastModemClearsTheStoredModemAndSaysSo) {
  // Goes into the test's own registry, so the modem stored on the real workstation is not touched.
  os::Registry().WriteString("Software\\Quorvane", "Modem", "USB Modem 56K");
  auto w = Started();
  w->Button6->click();
  // An empty text is what remains after clearing.
  EXPECT_EQ(os::Registry().ReadString("Software\\Quorvane", "Modem"), "");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{
                                 "The default modem has been cleared. The next time you attempt to dial, you "
                                 "will be prompted to select a modem."});
}

TEST_F(ConnectionSetupTest, clearLastModemWithAnUnwritableRegistryDoesNotClaimSuccess) {
  auto w = Started();
  const std::string plainFile = appData.write("plain", "");
  // The registry file is placed below an ordinary file, where no folder can exist, so the write
  // has to fail. The variable is changed after the start, which leaves only the button's write
  // affected.
  ScopedEnv env("QUORVANE_REGISTRY", plainFile + "/registry.ini");
  w->Button6->click();
  ASSERT_EQ(answers.Texts().size(), 1u);
  // Some message must appear, but not the one for success: the old modem would still be stored and
  // the clerk would not be asked to select another.
  EXPECT_EQ(answers.Texts()[0].find("The default modem has been cleared."), std::string::npos);
}
