// The Claim Options window: its controls, pages and the connections of its handlers.
#include "claims/ClaimOptionsWindow.h"

#include "platform/ui/Controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tfrm837* frm837 = nullptr;

namespace {

using ui::Named;
using ui::KeepUpperCase;

QCheckBox* Check(QWidget* owner, QBoxLayout* layout, const char* name, const char* caption,
                 int tag = kClaimOptionsTag) {
  return ui::AddCheckBox(owner, layout, name, caption, tag);
}

// A drop-down list (no typing) with its items.
QComboBox* DropDownList(QWidget* owner, const char* name, const QStringList& items, int tag) {
  auto* combo = Named(new QComboBox(owner), name, tag);
  combo->setEditable(false);
  combo->addItems(items);
  combo->setCurrentIndex(0);
  return combo;
}

const QStringList kQualifiers = {"ZZ", "01", "14", "20", "27", "28", "29", "30", "33"};

}  // namespace

Tfrm837::Tfrm837(QWidget* parent)
    : ui::Form(parent),
      settings_(this, ui::TaggedSettingsOptions().Kinds(ui::kCheckBox | ui::kEdit | ui::kComboBox |
                                                        ui::kRadioGroup)) {
  setObjectName("frm837");
  setWindowTitle("Claim Options");
  auto* layout = new QVBoxLayout(this);

  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  layout->addWidget(PageControl1);
  BuildGeneral();
  BuildMoreSettings();
  BuildProfessional();
  BuildInstitutional();

  ui::AddSaveCancelRow(this, layout, btnSave, btnCancel);

  connect(btnSave, &QPushButton::clicked, this, &Tfrm837::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &Tfrm837::btnCancelClick);
}

void Tfrm837::BuildGeneral() {
  TabSheet1 = Named(new QWidget, "TabSheet1");
  auto* page = new QVBoxLayout(TabSheet1);
  rgClaimTypeDefault =
      Named(new ui::RadioGroup("Claim Type Default", TabSheet1), "rgClaimTypeDefault", kClaimOptionsTag);
  rgClaimTypeDefault->SetItems({"Professional (1500)", "Institutional (UB)"});
  rgClaimTypeDefault->SetItemIndex(0);
  page->addWidget(rgClaimTypeDefault);
  cbInclude4010Claims = Check(TabSheet1, page, "cbInclude4010Claims",
                              "Include Claims with 4010 EDI Receivers", kClaimOptionsCheckedTag);
  cbInclude4010Claims->setChecked(true);
  cbBuildOnly =
      Check(TabSheet1, page, "cbBuildOnly", "Upload File manually. Build File and Mark Status Sent.");
  cbPrinterPrompt = Check(TabSheet1, page, "cbPrinterPrompt",
                          "Prompt for Printer before printing EMC Verification Report.");

  auto* grid = new QGridLayout;
  lblTransMode = Named(new QLabel("Transmission Mode", TabSheet1), "lblTransMode");
  cbxTransMode = DropDownList(TabSheet1, "cbxTransMode", {"Production", "Test"}, 0);
  cbxTransMode->setEnabled(false);
  grid->addWidget(lblTransMode, 0, 0);
  grid->addWidget(cbxTransMode, 0, 1);
  Label4 = Named(new QLabel("Unique Practice ID", TabSheet1), "Label4");
  edtUniquePracID = Named(new QLineEdit(TabSheet1), "edtUniquePracID");
  edtUniquePracID->setMaxLength(4);
  Label4->setVisible(false);
  edtUniquePracID->setVisible(false);
  grid->addWidget(Label4, 1, 0);
  grid->addWidget(edtUniquePracID, 1, 1);
  grid->setColumnStretch(2, 1);
  page->addLayout(grid);
  page->addStretch();
  PageControl1->addTab(TabSheet1, "&General Setup");
}

void Tfrm837::BuildMoreSettings() {
  TabSheet2 = Named(new QWidget, "TabSheet2");
  auto* page = new QVBoxLayout(TabSheet2);
  auto* grid = new QGridLayout;
  lblIRQualifier =
      Named(new QLabel("Interchange Receiver ID Qualifier (ISA07)", TabSheet2), "lblIRQualifier");
  cmbIRQualifier = DropDownList(TabSheet2, "cmbIRQualifier", kQualifiers, kClaimOptionsTag);
  lblISQualifier = Named(new QLabel("Interchange Sender  ID Qualifier (ISA05)", TabSheet2), "lblISQualifier");
  cmbISQualifier = DropDownList(TabSheet2, "cmbISQualifier", kQualifiers, kClaimOptionsTag);
  grid->addWidget(lblIRQualifier, 0, 0);
  grid->addWidget(cmbIRQualifier, 0, 1);
  grid->addWidget(lblISQualifier, 1, 0);
  grid->addWidget(cmbISQualifier, 1, 1);
  grid->setColumnStretch(2, 1);
  page->addLayout(grid);

  cbCustom1000A = Check(TabSheet2, page, "cbCustom1000A", "Send Custom 1000A Sender Name.");
  cbCustom1000A->setToolTip("Custom name is kept in the Reciever Comment field.");
  cbUseClassName =
      Check(TabSheet2, page, "cbUseClassName",
            "Send Provider Class Name as the Billing Provider Name in loop 2010AA. When billing as a group.");
  cbPayToProvider = Check(TabSheet2, page, "cbPayToProvider", "Send Pay to Provider Loop 2010AB.");
  lbl2010ABex = Named(new QLabel("Pay To Provider Exclusions", TabSheet2), "lbl2010ABex");
  page->addWidget(lbl2010ABex);
  edt2010ABex = Named(new QLineEdit(TabSheet2), "edt2010ABex", kClaimOptionsTag);
  page->addWidget(edt2010ABex);
  cbUCPDesc = Check(TabSheet2, page, "cbUCPDesc",
                    "Send Unclassified Procedure Description on these codes. SV101-07. Uses Procedure "
                    "Description. Applies to Institutional Claims too.",
                    kClaimOptionsCheckedTag);
  cbUCPDesc->setChecked(true);
  edtUCPDesc = Named(new QLineEdit(TabSheet2), "edtUCPDesc", kClaimOptionsTag);
  page->addWidget(edtUCPDesc);
  page->addStretch();
  PageControl1->addTab(TabSheet2, "More Settings");
}

void Tfrm837::BuildProfessional() {
  TabSheet3 = Named(new QWidget, "TabSheet3");
  auto* page = new QVBoxLayout(TabSheet3);
  cbSendProviderasBilling =
      Check(TabSheet3, page, "cbSendProviderasBilling",
            "Send the Attending Provider address as the Billing Provider address in loop "
            "2010AA when billing as a group.");
  cbAmbulance = Check(TabSheet3, page, "cbAmbulance", "Ambulance Claims");
  cbSendPatient2310C = Check(TabSheet3, page, "cbSendPatient2310C",
                             "Send Patient Address as facility for place of service 12.");
  cbAnesthesiaRelated = Check(TabSheet3, page, "cbAnesthesiaRelated",
                              "Send Anesthesia Related Surgical Procedure from custom data.");
  cb2400CLIA = Check(TabSheet3, page, "cb2400CLIA",
                     "Send Facility CLIA in Loop 2400. When Modifier 1 is 90 and the Insurance type is "
                     "Medicare. Provider's CLIA will be sent in loop 2300.");
  cbEmpWC = Check(TabSheet3, page, "cbEmpWC", "Send Employer from Case as Insured for Worker's Comp.");
  page->addStretch();
  PageControl1->addTab(TabSheet3, "Professional");
}

void Tfrm837::BuildInstitutional() {
  TabSheet4 = Named(new QWidget, "TabSheet4");
  auto* page = new QVBoxLayout(TabSheet4);

  gbBundleCode = Named(new QGroupBox("Default Bundle Code", TabSheet4), "gbBundleCode");
  auto* bundle = new QGridLayout(gbBundleCode);
  auto bundleEdit = [&](int row, QLabel*& label, const char* labelName, const char* caption, QLineEdit*& edit,
                        const char* editName, int tag) {
    label = Named(new QLabel(caption, gbBundleCode), labelName);
    edit = Named(new QLineEdit(gbBundleCode), editName, tag);
    edit->setMaxLength(10);
    KeepUpperCase(edit);
    bundle->addWidget(label, row, 0);
    bundle->addWidget(edit, row, 1);
  };
  bundleEdit(0, lblCAREHCPC, "lblCAREHCPC", "Medicare", EDTCAREHCPC, "EDTCAREHCPC", kClaimOptionsTag);
  bundleEdit(1, lblCAIDHCPC, "lblCAIDHCPC", "Medicaid", EDTCAIDHCPC, "EDTCAIDHCPC", kClaimOptionsTag);
  EDTBLUEHCPC = Named(new QLineEdit(gbBundleCode), "EDTBLUEHCPC");
  EDTBLUEHCPC->setMaxLength(10);
  KeepUpperCase(EDTBLUEHCPC);
  EDTBLUEHCPC->setVisible(false);
  bundle->addWidget(EDTBLUEHCPC, 2, 1);
  page->addWidget(gbBundleCode);

  cbTHCIC = Check(TabSheet4, page, "cbTHCIC", "THCIC Data Collection");
  rgClaimType = Named(new ui::RadioGroup("Claim Type", TabSheet4), "rgClaimType", kClaimOptionsTag);
  rgClaimType->SetItems({"Outpatient", "InPatient"});
  rgClaimType->SetItemIndex(0);
  page->addWidget(rgClaimType);
  cbAdmissionDate = Check(TabSheet4, page, "cbAdmissionDate", "Use First Date of Service as Admission Date");
  cbUB04Defaults =
      Check(TabSheet4, page, "cbUB04Defaults", "Use Medisoft UB04 Defaults to fill in missing data.");
  cbSwapRefAssignedUB =
      Check(TabSheet4, page, "cbSwapRefAssignedUB",
            "Send Referring Provider as Rendering Provider in Loop 2310A. and Claim Provider "
            "as Referring Provider in Loop 2310F.");
  cbSend2310D = Check(TabSheet4, page, "cbSend2310D", "Sending Rendering Provider in Loop 2310D.");
  cbSend2310D->setToolTip("The Rendering Provider is the same as the Attending Provider in the claim.");
  page->addStretch();
  PageControl1->addTab(TabSheet4, "&Institutional");
}

void Tfrm837::showEvent(QShowEvent* event) {
  FormShow();
  ui::Form::showEvent(event);
}
