// Program Setup's buttons and actions: the folder pickers, the version 5 updater, the support
// PIN, the ERA code tables, the program starts and downloads.
#include <QThread>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "ProgramSetupFixture.h"
#include "fixtures/HttpTestServer.h"
#include "platform/net/Http.h"
#include "shell/OutputWindow.h"
#include "shell/SetupActions.h"
#include "support/WidgetInput.h"

namespace {

using fixtures::ReadAll;

// Program Setup with the Information window its support page is shown in.
class SetupActionsTest : public ProgramSetupTest {
 protected:
  SetupActionsTest() { frmOutput = &output; }
  ~SetupActionsTest() override { frmOutput = nullptr; }

  // Serves the support page and points the registry at it.
  void ServeSupportPage(int status = 200, const std::string& page = kPage) {
    server.AnswerStatus("/customer-code", status, page);
    os::Registry(registry.file())
        .WriteString("Software\\Quorvane", "Support Page", server.Url("/customer-code"));
  }

  static constexpr const char* kPage = "<html><body><p>Session 4411 is ready</p></body></html>";
  TfrmOutput output;
  fixtures::TempDir site;
  fixtures::HttpTestServer server{site.path().string()};
};

struct SelectCase {
  const char* button;
  const char* edit;
  const char* proposed;
};

const SelectCase kSelects[] = {
    {"Button5", "edt837Export", "ALL837.TXT"},
    {"Button2", "edtERAExport", "ALLEOB.TXT"},
    {"Button1", "edt270Export", "ALL270.TXT"},
    {"Button3", "edtAttachments", "ALL270.TXT"},
};

}  // namespace

TEST_F(ProgramSetupTest, selectButtonsPutTheFolderOfTheChosenFileIntoTheirEdit) {
  for (const SelectCase& c : kSelects) {
    SCOPED_TRACE(c.button);
    window = NewWindow();
    auto* button = window->findChild<QPushButton*>(c.button);
    auto* edit = window->findChild<QLineEdit*>(c.edit);

    // Empty edit, first use: the program folder.
    answers.AnswerFile("/srv/exports/claims/" + std::string(c.proposed));
    button->click();
    const ui::FileRequest& asked = answers.Last().file;
    EXPECT_EQ(asked.initialDir, program.dir());
    EXPECT_EQ(asked.filterIndex, 3);
    EXPECT_EQ(asked.proposedName, c.proposed);
    EXPECT_EQ(asked.filter, "ASCII Armored Files|*.asc|Program Files|*.exe|All Files|*.*");
    EXPECT_EQ(edit->text(), "/srv/exports/claims");

    // A folder in the edit: the picker starts there.
    edit->setText("/srv/other");
    answers.AnswerFile("/srv/other/sub/x.txt");
    button->click();
    EXPECT_EQ(answers.Last().file.initialDir, "/srv/other");
    EXPECT_EQ(edit->text(), "/srv/other/sub");

    // Cancelled: the edit keeps its folder.
    answers.AnswerFile("");
    button->click();
    EXPECT_EQ(edit->text(), "/srv/other/sub");
  }
}

TEST_F(ProgramSetupTest, anEmptyEditStartsThePickerWhereThePreviousChoiceWas) {
  answers.AnswerFile("/srv/exports/837/ALL837.TXT");
  window->Button5->click();
  answers.AnswerFile("/srv/exports/era/ALLEOB.TXT");
  window->Button2->click();
  EXPECT_EQ(answers.Last().file.initialDir, "/srv/exports/837");
  EXPECT_EQ(window->edtERAExport->text(), "/srv/exports/era");
}

TEST_F(ProgramSetupTest, updateEraDisablesItselfForGoodAndDownloadsTheCodeTables) {
  int runs = 0;
  window->UpdateERASupport = [&runs] {
    if (++runs == 2) throw std::runtime_error("The code tables could not be downloaded.");
  };
  window->Button6->click();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(window->Button6->isEnabled());
  window->Button6Click();  // a second run (another caller): its error is shown, the button stays off
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The code tables could not be downloaded."});
  EXPECT_FALSE(window->Button6->isEnabled());
}

TEST(SplitParameters, splitsAtBlanksAndKeepsQuotedStretchesWhole) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"\"http://127.0.0.1/updates5/pavrin\"", {"http://127.0.0.1/updates5/pavrin"}},
      {"-a  b\tc", {"-a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" -q", {"C:\\Program Files\\x.exe", "-q"}},
      {"pre\"fix suf\"fix", {"prefix suffix"}},
      {"\"\" x", {"", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitParameters(c.text), c.args) << c.text;
}

TEST_F(ProgramSetupTest, theProgramActionsStartTheirProgramWithItsParameters) {
  // The script's record of its arguments appears whole: written aside, then renamed.
  const std::string script =
      program.write("fixpax.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  for (FileRun* run : {&window->RunFixPax, &window->updateme}) {
    std::filesystem::remove(script + ".args");
    run->FileName = script;
    run->Parameters = "\"http://127.0.0.1/updates5/pavrin one\" -q";
    ASSERT_TRUE(run->Execute());
    for (int i = 0; i < 500 && ReadAll(script + ".args").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadAll(script + ".args"), "http://127.0.0.1/updates5/pavrin one\n-q\n");
  }
  window->updateme.FileName = program.file("updateme.exe");  // not there
  EXPECT_FALSE(window->updateme.Execute());
}

TEST_F(SetupActionsTest, thePlainDownloadFetchesAUrlIntoAFileOrLeavesNone) {
  site.write("updates5/wodHTTP.dll", "library bytes");
  window->DownLoadURL1.URL = server.Url("/updates5/wodHTTP.dll");
  window->DownLoadURL1.FileName = program.file("wodHTTP.dll");
  window->DownLoadURL1.Execute();
  EXPECT_EQ(ReadAll(program.file("wodHTTP.dll")), "library bytes");

  window->DownLoadURL1.URL = server.Url("/updates5/missing.dll");
  window->DownLoadURL1.FileName = program.file("missing.dll");
  EXPECT_THROW(window->DownLoadURL1.Execute(), net::NetError);
  EXPECT_FALSE(std::filesystem::exists(program.file("missing.dll")));
}

TEST_F(SetupActionsTest, version5FetchesItsUpdaterFromTheUpdateServerWhenTheClerkAgrees) {
  const std::string updater = ProgramForThisMachine();
  site.write("updates5/updateme.exe", updater);
  site.write("updates5/updates5.txt",
             "FILE;UPDATEME.EXE;updater;5;0;0;0;" + std::to_string(updater.size()) + ";/updates5/\r\n");
  NameUpdateServer();
  gUpdatePort = server.Port();
  answers.Answer(ui::Button::Yes);
  window->cbUseVersion5->click();
  ASSERT_EQ(answers.Texts(), std::vector<std::string>{
                                 "Update program version 5 is not present. Do you want to download it now?"});
  EXPECT_EQ(answers.Last().type, ui::DlgType::Information);
  EXPECT_EQ(answers.Last().buttons, ui::kYesNo);
  EXPECT_TRUE(ReadAll(program.file("updateme.exe")) == updater);
  // The list, for the updater's size, then the updater.
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[0].path, "/updates5/updates5.txt");
  EXPECT_EQ(server.Requests()[1].method, "GET");
  EXPECT_EQ(server.Requests()[1].path, "/updates5/updateme.exe");

  // Present now: switching the option off and on asks nothing.
  window->cbUseVersion5->click();
  window->cbUseVersion5->click();
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(SetupActionsTest, version5AsksNothingWhenTheUpdaterIsThereInAnyLetterCase) {
  program.write("UPDATEME.EXE", "x");
  window->cbUseVersion5->click();
  EXPECT_TRUE(window->cbUseVersion5->isChecked());
  EXPECT_TRUE(answers.AllShown().empty());
}

TEST_F(SetupActionsTest, version5DownloadsNothingWhenTheClerkDeclinesAndSaysWhyWhenItFails) {
  NameUpdateServer();
  gUpdatePort = server.Port();
  answers.Answer(ui::Button::No);
  window->cbUseVersion5->click();
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(window->cbUseVersion5->isChecked());

  window->cbUseVersion5->click();  // off: nothing
  answers.Answer(ui::Button::Yes);
  window->cbUseVersion5->click();  // the server has no updater
  ASSERT_EQ(answers.Texts().size(), 3u);
  EXPECT_FALSE(answers.Texts()[2].empty());
  EXPECT_FALSE(std::filesystem::exists(program.file("updateme.exe")));
}

TEST_F(SetupActionsTest, theSupportPinNeedsSixDigitsAndIsPostedAsTyped) {
  ServeSupportPage();
  struct Case {
    const char* typed;
    const char* posted;  // nullptr: refused
  };
  const Case cases[] = {
      {"123 456", "Code=123+456"}, {"12-34-56", "Code=12-34-56"}, {"a1b2c3d4e5f6", "Code=a1b2c3d4e5f6"},
      {"12345", nullptr},          {"1234567", nullptr},          {"", nullptr},
      {"12 345", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const size_t requestsBefore = server.Requests().size();
    const size_t shownBefore = answers.AllShown().size();
    window->edtLogmein123->setText(c.typed);
    if (c.posted) {
      answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& f) {
        auto& o = static_cast<TfrmOutput&>(f);
        EXPECT_TRUE(o.BrowserInFront());
        EXPECT_NE(o.WebBrowser1->toPlainText().indexOf("Session 4411 is ready"), -1);
      });
    }
    window->Logmeinsupport();
    if (!c.posted) {
      EXPECT_EQ(answers.Texts().back(), "Pin Code was not 6 digits.");
      EXPECT_EQ(server.Requests().size(), requestsBefore);
      continue;
    }
    EXPECT_EQ(answers.AllShown().size(), shownBefore + 1);
    ASSERT_EQ(server.Requests().size(), requestsBefore + 1);
    const fixtures::HttpRequest r = server.Requests().back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/customer-code");
    EXPECT_EQ(r.body, c.posted);
    EXPECT_EQ(r.HeaderValues("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_NE(r.head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_FALSE(output.BrowserInFront());
  }
}

TEST_F(SetupActionsTest, enterInThePinEditAndTheConnectLabelPostThePinWithoutClosingTheWindow) {
  ServeSupportPage();
  window->Show();
  window->edtLogmein123->setText("654321");
  answers.AnswerModal(ui::ModalResult::Cancel);
  support::PressKey(window->edtLogmein123, Qt::Key_Return);
  answers.AnswerModal(ui::ModalResult::Cancel);
  Click(window->Label41);
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(window->isVisible());
  window->Hide();
}

TEST_F(SetupActionsTest, anErrorPageFromTheSupportServerIsShownAsAnyPage) {
  ServeSupportPage(500, "<html><body>Unknown code</body></html>");
  window->edtLogmein123->setText("111111");
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& f) {
    EXPECT_NE(static_cast<TfrmOutput&>(f).WebBrowser1->toPlainText().indexOf("Unknown code"), -1);
  });
  window->Logmeinsupport();
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(SetupActionsTest, anUnreachableSupportServerIsReportedAndTheTextAreaComesBack) {
  os::Registry(registry.file())
      .WriteString("Software\\Quorvane", "Support Page",
                   "http://127.0.0.1:" + std::to_string(fixtures::UnusedLoopbackPort()) + "/customer-code");
  window->edtLogmein123->setText("111111");
  window->Logmeinsupport();
  ASSERT_EQ(answers.AllShown().size(), 1u);
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::Message);
  EXPECT_FALSE(answers.Last().text.empty());
  EXPECT_FALSE(output.BrowserInFront());
}

TEST(SupportPage, isAConfigurableAddressWithADefault) {
  ScopedRegistry registry;
  EXPECT_EQ(SupportPageUrl(), kSupportPageDefault);
  os::Registry(registry.file()).WriteString("Software\\Quorvane", "Support Page", "http://127.0.0.1:9/code");
  EXPECT_EQ(SupportPageUrl(), "http://127.0.0.1:9/code");
}

// The update server is the workstation's "Update Host" on the port of the settings; without one
// there is no update server, and the text says where it is set.
TEST(UpdateServer, isTheRegistryHostOnThePortOfTheSettingsAndNoneWithoutIt) {
  ScopedRegistry registry;
  EXPECT_EQ(UpdateHost(), "");
  for (const char* unset : {"", "  "}) {
    os::Registry(registry.file()).WriteString("Software\\Quorvane", "Update Host", unset);
    try {
      UpdateFileUrl("updates5.txt");
      ADD_FAILURE() << "no update server, yet an address";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), NoUpdateAddressText());
    }
  }
  EXPECT_NE(NoUpdateAddressText().find("\"Update Host\" of the key \"Software\\Quorvane\""),
            std::string::npos);
  EXPECT_NE(NoUpdateAddressText().find(registry.file()), std::string::npos);
  os::Registry(registry.file()).WriteString("Software\\Quorvane", "Update Host", "updates.example.test");
  gUpdatePort = 80;
  EXPECT_EQ(UpdateFileUrl("updateme.exe"), "http://updates.example.test:80/updates5/updateme.exe");
  gUpdatePort = 8080;
  EXPECT_EQ(UpdateFileUrl("updates5.txt"), "http://updates.example.test:8080/updates5/updates5.txt");
}
