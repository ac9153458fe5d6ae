// The receiver presets window: its preset values per clearinghouse and the checks of Save.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/ScopedEnv.h"
#include "platform/os/Registry.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "transfer/ReceiverPresetsWindow.h"
#include "transfer/ServerNames.h"

using ui::ModalResult;

namespace {

constexpr const char* kProductionHost = "edi.availity-prod.example";
constexpr const char* kTestHost = "edi.availity-test.example";

// The workstation's servers configured, as the transfer methods read them.
struct PresetsTest : ::testing::Test {
  PresetsTest() {
    os::Registry().WriteString(kServersKey, servers::kAvailityProduction, kProductionHost);
    os::Registry().WriteString(kServersKey, servers::kAvailityTest, kTestHost);
  }
  ScopedRegistry registry;
  ui::ScriptedAnswerer answers;
};

}  // namespace

TEST_F(PresetsTest, startsWithNothingChosenTheDesignPortAndEmptyBoxes) {
  TfrmSetupReceiver w;
  EXPECT_EQ(w.windowTitle(), "Setup Receiver");
  ASSERT_EQ(w.cbReceiver->count(), 7);
  const char* items[] = {"AVAILITY", "CAREVU", "GATEWAYEDI", "INGENIX", "PRACTICEINSIGHT", "TMHP", "GENERIC"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w.cbReceiver->itemText(i).toStdString(), items[i]);
  EXPECT_EQ(w.cbReceiver->currentIndex(), -1);
  EXPECT_EQ(w.sePort->value(), 9922);
  EXPECT_EQ(w.cbMode->currentText(), "Production");
  for (QLineEdit* box : {w.edtName, w.edtSubmitterID, w.edtPassword, w.edtFTPAddress})
    EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
}

TEST_F(PresetsTest, choosingAReceiverFillsItsPresets) {
  struct Case {
    const char* receiver;
    const char* mode;
    const char* name;     // empty: the box is left as it was (empty)
    const char* address;  // empty: the box is left as it was (empty)
    int port;
  };
  const Case cases[] = {
      {"AVAILITY", "Production", "Availity", kProductionHost, 9922},
      {"AVAILITY", "Test", "Availity", kTestHost, 9922},
      {"CAREVU", "Production", "Carevu", "", 2022},
      {"GATEWAYEDI", "Production", "GatewayEDI", "", 22},
      {"INGENIX", "Production", "", "", 22},
      {"PRACTICEINSIGHT", "Test", "", "", 22},
      {"TMHP", "Production", "", "", 22},
      {"GENERIC", "Production", "", "", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.receiver) + " " + c.mode);
    TfrmSetupReceiver w;
    w.cbMode->setCurrentText(c.mode);
    w.cbReceiver->setCurrentText(c.receiver);
    EXPECT_EQ(w.edtName->text().toStdString(), c.name);
    EXPECT_EQ(w.edtFTPAddress->text().toStdString(), c.address);
    EXPECT_EQ(w.sePort->value(), c.port);
  }
}

TEST_F(PresetsTest, availityWithoutAConfiguredServerLeavesTheAddressForTheClerk) {
  os::Registry().DeleteValue(kServersKey, servers::kAvailityProduction);
  TfrmSetupReceiver w;
  w.edtFTPAddress->setText("typed.example");
  w.cbReceiver->setCurrentText("AVAILITY");
  EXPECT_EQ(w.edtFTPAddress->text(), "");
  EXPECT_EQ(w.edtName->text(), "Availity");
  EXPECT_EQ(answers.AllShown().size(), 0u);
}

TEST_F(PresetsTest, saveClosesWithOkOnlyWithAReceiverAndASubmitterID) {
  struct Case {
    const char* what;
    const char* receiver;  // empty: none chosen
    const char* submitter;
    ModalResult result;
  };
  const Case cases[] = {
      {"neither", "", "", ModalResult::Cancel},
      {"no receiver", "", "SUB001", ModalResult::Cancel},
      {"no submitter ID", "TMHP", "", ModalResult::Cancel},
      {"a submitter ID of blanks", "TMHP", "   ", ModalResult::Cancel},
      {"both", "TMHP", "SUB001", ModalResult::OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ScriptedAnswerer local;
    TfrmSetupReceiver w;
    if (*c.receiver) w.cbReceiver->setCurrentText(c.receiver);
    w.edtSubmitterID->setText(c.submitter);
    local.AnswerModal(ModalResult::Cancel, [](ui::Form& f) { static_cast<TfrmSetupReceiver&>(f).btnSave->click(); });
    EXPECT_EQ(w.ShowModal(), c.result);
    if (c.result == ModalResult::OK) {
      EXPECT_TRUE(local.Texts().empty());
    } else {
      EXPECT_EQ(local.Texts(), std::vector<std::string>{"You must choose a Clearinghouse and Submitter ID."});
    }
  }
}
