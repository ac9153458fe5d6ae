// The clearinghouse contact window: the contact text of the current partner code, filled each
// time the window is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/SetupWindow.h"
#include "transfer/VendorContactWindow.h"

namespace {

// The contact window with Program Setup in place, shown as the Help menu shows it.
struct VendorContactTest : ::testing::Test {
  VendorContactTest() {
    ResetPracticeContext();
    frmSetup = &programSetup;
  }
  ~VendorContactTest() override {
    frmSetup = nullptr;
    ResetPracticeContext();
  }
  void ShowFor(const std::string& partner) {
    gPartner = partner;
    answers.AnswerModal(ui::ModalResult::Cancel);
    window.ShowModal();
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < window.mmoCHDetails->Count(); ++i) lines.push_back(window.mmoCHDetails->Line(i));
    return lines;
  }

  ui::ScriptedAnswerer answers;
  TfrmSetup programSetup;
  TfrmVendorCH window;
};

}  // namespace

TEST_F(VendorContactTest, eachClearinghouseGetsItsNameAndItsNumberOfLines) {
  struct Case {
    const char* partner;
    int lines;
    const char* first;
  };
  const Case cases[] = {
      {"AVAILITY", 5, "Availity"},
      {"CAREVU", 6, "HealthSmart/CareVu Corporation"},
      {"GATEWAYEDI", 5, "GatewayEDI"},
      {"INGENIX", 5, "Ingenix"},
      {"CLAIMMD", 5, "ClaimMD"},
      {"TMHP", 5, "Texas Medicaid"},
      {"GENERIC", 5, "Generic File Build"},
      {"EMDEON", 5, "EMDEON"},
      {"MDONLINE", 5, "MDONLINE"},
      {"ZIRMED", 7, "ZirMed"},
      {"TRAILBLAZER", 6, "Trailblazer GPNET"},
      {"ENS", 5, "ENS Health"},
      {"CAPARIO", 6, "Capario"},
      {"P2PLINK", 6, "P2PLINK"},
      {"UGS", 5, "United Government Services"},
      {"REALMED", 5, "Realmed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partner);
    ShowFor(c.partner);
    EXPECT_EQ(window.mmoCHDetails->Count(), c.lines);
    EXPECT_EQ(window.mmoCHDetails->Line(0), c.first);
  }
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(VendorContactTest, zirmedHasSevenLinesEndingWithItsWebAddressLine) {
  ShowFor("ZIRMED");
  // No contact value of ZirMed is held by the system: the lines after the name are empty,
  // the last of them standing for the web address.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZirMed", "", "", "", "", "", ""}));
  EXPECT_TRUE(window.mmoCHDetails->isReadOnly());
  EXPECT_EQ(window.windowTitle(), "frmVendorCH");
}

TEST_F(VendorContactTest, realmedNamesItsParentCompanyOnItsSecondLine) {
  ShowFor("REALMED");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Realmed", "An Availity Company", "", "", ""}));
}

TEST_F(VendorContactTest, aPartnerWithoutContactTextLeavesTheBoxAsItWas) {
  ShowFor("NAVICURE");
  EXPECT_EQ(Lines(), std::vector<std::string>{""});  // the one empty line of a new window

  ShowFor("CAPARIO");
  ShowFor("NAVICURE");
  EXPECT_EQ(window.mmoCHDetails->Line(0), "Capario");
  EXPECT_EQ(window.mmoCHDetails->Count(), 6);

  // Partner codes are compared exactly.
  ShowFor("zirmed");
  EXPECT_EQ(window.mmoCHDetails->Line(0), "Capario");
}

TEST_F(VendorContactTest, nothingIsFilledBeforeProgramSetupExists) {
  frmSetup = nullptr;
  ShowFor("ZIRMED");
  EXPECT_EQ(Lines(), std::vector<std::string>{""});
}
