#include "transfer/VendorContactWindow.h"

#include <QVBoxLayout>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "shell/PracticeContext.h"
#include "shell/SetupWindow.h"

TfrmVendorCH* frmVendorCH = nullptr;

namespace {

// A contact line (address, telephone, fax, web address) whose value this system does not hold:
// it stays empty, so every text keeps its number of lines.
constexpr const char* kNotKnown = "";

struct ContactText {
  const char* partner;
  std::vector<std::string> lines;  // the first is the clearinghouse's display name
};

const std::vector<ContactText>& ContactTexts() {
  static const std::vector<ContactText> texts = {
      // name, 2 address lines, support telephone, web address
      {"AVAILITY", {"Availity", kNotKnown, kNotKnown, kNotKnown, kNotKnown}},
      // name, 2 address lines, telephone, fax, web address
      {"CAREVU", {"HealthSmart/CareVu Corporation", kNotKnown, kNotKnown, kNotKnown, kNotKnown, kNotKnown}},
      // name, 3 empty lines, web address
      {"GATEWAYEDI", {"GatewayEDI", "", "", "", kNotKnown}},
      {"INGENIX", {"Ingenix", "", "", "", ""}},
      {"CLAIMMD", {"ClaimMD", "", "", "", ""}},
      // name, an empty line, provider helpline, EDI help desk, web address
      {"TMHP", {"Texas Medicaid", "", kNotKnown, kNotKnown, kNotKnown}},
      {"GENERIC", {"Generic File Build", "", "", "", ""}},
      {"EMDEON", {"EMDEON", "", "", "", ""}},
      {"MDONLINE", {"MDONLINE", "", "", "", ""}},
      // name, 5 empty lines, web address
      {"ZIRMED", {"ZirMed", "", "", "", "", "", kNotKnown}},
      // name, 2 address lines, support line, voice-response support line, web address
      {"TRAILBLAZER", {"Trailblazer GPNET", kNotKnown, kNotKnown, kNotKnown, kNotKnown, kNotKnown}},
      // name, 3 empty lines, web address
      {"ENS", {"ENS Health", "", "", "", kNotKnown}},
      {"CAPARIO", {"Capario", "", "", "", "", ""}},
      // name, 2 address lines, telephone, fax, web address
      {"P2PLINK", {"P2PLINK", kNotKnown, kNotKnown, kNotKnown, kNotKnown, kNotKnown}},
      // name, 2 address lines, an empty line, web address
      {"UGS", {"United Government Services", kNotKnown, kNotKnown, "", kNotKnown}},
      {"REALMED", {"Realmed", "An Availity Company", "", "", ""}},
  };
  return texts;
}

const ContactText* ContactTextOf(const std::string& partner) {
  for (const ContactText& text : ContactTexts())
    if (partner == text.partner) return &text;
  return nullptr;
}

}  // namespace

TfrmVendorCH::TfrmVendorCH(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmVendorCH");
  setWindowTitle("frmVendorCH");
  resize(360, 220);

  GroupBox1 = ui::Named(new QGroupBox("You are sending claims to", this), "GroupBox1");
  mmoCHDetails = ui::Named(new ui::RichEdit(GroupBox1), "mmoCHDetails");
  mmoCHDetails->setReadOnly(true);
  mmoCHDetails->Add("");
  auto* group = new QVBoxLayout(GroupBox1);
  group->addWidget(mmoCHDetails);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
}

void TfrmVendorCH::ChangeReceiver() {
  if (!frmSetup) return;
  ui::ShowingErrors([this] {
    const ContactText* text = ContactTextOf(gPartner);
    if (!text) return;
    mmoCHDetails->Clear();
    for (const std::string& line : text->lines) mmoCHDetails->Add(line);
  });
}

void TfrmVendorCH::FormShow() { ChangeReceiver(); }

void TfrmVendorCH::showEvent(QShowEvent* event) {
  FormShow();
  CenterOnScreen();
  ui::Form::showEvent(event);
}
