// Connection Setup: the window's controls, its settings files and its handlers.
#include "transfer/ConnectionSetupWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <string_view>

#include "platform/net/Ftp.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "shell/PracticeContext.h"
#include "shell/RegistryHelpers.h"
#include "shell/SettingsFiles.h"
#include "transfer/TransferWindow.h"

TfrmFTPSetup* frmFTPSetup = nullptr;

namespace {

using ui::Named;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The clearinghouses whose reports may be left on the server: a partner code found anywhere in
// this text (letter case counts) enables "Do not download Reports.".
constexpr std::string_view kNoDownloadPartners = "REALMED AVAILITY CAREVU CAPARIO IPLEXUS";

bool OffersNoDownload(const std::string& partner) {
  // An empty code would be found in any text, but names no clearinghouse.
  return !partner.empty() && kNoDownloadPartners.find(partner) != std::string_view::npos;
}

// The texts the PaySpan boxes carried when the window was designed; stored by older versions,
// they mean "nothing entered".
constexpr const char* kPayspanUserDesignText = "edtPayspanUser";
constexpr const char* kPaySpanPwdDesignText = "edtPaySpanPwd";

// The width the component's version text wraps at.
constexpr int kVersionTextWidth = 420;

QString ComponentVersionText() { return Q("ftp component version " + net::FtpClient::Version()); }

// The height of the component's version text wrapped at the label's least width.
int ComponentVersionHeight(const QLabel& label) {
  QLabel measure(ComponentVersionText());
  measure.setFont(label.font());
  measure.setWordWrap(true);
  return measure.heightForWidth(label.minimumWidth());
}

// Complete, or never to be completed because the receiver has no partner code.
bool ContextSettled() { return gNoPartner || PracticeContextComplete(); }

// No button of this window acts on Enter by itself.
QPushButton* Button(QWidget* owner, const char* name, const char* caption) {
  auto* button = Named(new QPushButton(caption, owner), name);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLineEdit* Edit(QWidget* owner, const char* name, int tag = 0) {
  return Named(new QLineEdit(owner), name, tag);
}

// Disables the window's buttons while a handler runs and enables them again however it ends.
class ButtonsDisabled {
 public:
  explicit ButtonsDisabled(TfrmFTPSetup& w) : w_(w) { w_.EnableButtons(false); }
  ~ButtonsDisabled() { w_.EnableButtons(true); }
  ButtonsDisabled(const ButtonsDisabled&) = delete;
  ButtonsDisabled& operator=(const ButtonsDisabled&) = delete;

 private:
  TfrmFTPSetup& w_;
};

}  // namespace

TfrmFTPSetup::TfrmFTPSetup(QWidget* parent)
    : ui::Form(parent),
      settings_(this, ui::TaggedSettingsOptions()
                          .Kinds(ui::kCheckBox | ui::kEdit | ui::kLabel | ui::kComboBox | ui::kRadioGroup)
                          .RadioGroupsToFirstItem()) {
  setObjectName("frmFTPSetup");
  setWindowTitle("Connection Setup");
  auto* layout = new QVBoxLayout(this);

  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  layout->addWidget(PageControl1);
  BuildConnection();
  BuildPaySpan();
  BuildPgp();
  BuildModem();
  TabSheet5 = Named(new QWidget, "TabSheet5");
  PageControl1->addTab(TabSheet5, "Proxy Settings");
  for (QWidget* hidden : {TabSheet3, TabSheet4, TabSheet5})
    PageControl1->setTabVisible(PageControl1->indexOf(hidden), false);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  btnSave = Button(this, "btnSave", "Save");
  btnCancel = Button(this, "btnCancel", "&Cancel");
  bottom->addWidget(btnSave);
  bottom->addWidget(btnCancel);
  layout->addLayout(bottom);

  connect(btnSetupFTP, &QPushButton::clicked, this, &TfrmFTPSetup::btnSetupFTPClick);
  connect(rgEncryptionType, &ui::RadioGroup::itemIndexChanged, this, &TfrmFTPSetup::rgEncryptionTypeClick);
  connect(Button6, &QPushButton::clicked, this, &TfrmFTPSetup::Button6Click);
  connect(btnSave, &QPushButton::clicked, this, &TfrmFTPSetup::SaveAndClose);
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    btnCancelClick();
    SetModalResult(ui::ModalResult::Cancel);
  });
}

void TfrmFTPSetup::BuildConnection() {
  TabSheet1 = Named(new QWidget, "TabSheet1");
  auto* page = new QVBoxLayout(TabSheet1);
  chkPassiveFTP = ui::AddCheckBox(TabSheet1, page, "chkPassiveFTP", "Use Active Mode FTP.", kConnectionTag);
  cbNoDownload = ui::AddCheckBox(TabSheet1, page, "cbNoDownload", "Do not download Reports.", kConnectionTag);
  cbNoTReports = ui::AddCheckBox(TabSheet1, page, "cbNoTReports",
                                 "Do not download IBT, EBT, DPT, EPS, PCS and 99T reports from Availity.",
                                 kConnectionTag);

  auto* account = new QFormLayout;
  edtSubmitterID = Edit(TabSheet1, "edtSubmitterID");
  edtPassword = Edit(TabSheet1, "edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  edtFTPAddress = Edit(TabSheet1, "edtFTPAddress");
  sePort = Named(new QSpinBox(TabSheet1), "sePort");
  sePort->setRange(0, 65535);
  sePort->setValue(9922);
  account->addRow("Submitter ID", edtSubmitterID);
  account->addRow("Submitter Password", edtPassword);
  account->addRow("FTP Address", edtFTPAddress);
  account->addRow("FTP Port", sePort);
  for (QWidget* shown : std::initializer_list<QWidget*>{edtSubmitterID, edtPassword, edtFTPAddress, sePort})
    shown->setEnabled(false);
  page->addLayout(account);

  rgEncryptionType =
      Named(new ui::RadioGroup("Connection Type", TabSheet1), "rgEncryptionType", kConnectionTypeTag);
  rgEncryptionType->SetItems({"FTP with SSH Encryption", "FTP with SSL Encryption"});
  rgEncryptionType->SetItemIndex(0);
  rgEncryptionType->setVisible(false);
  page->addWidget(rgEncryptionType);
  cb271Only = ui::AddCheckBox(TabSheet1, page, "cb271Only", "271 Only", 0);
  cb271Only->setVisible(false);

  auto* component = new QHBoxLayout;
  Label4 = Named(new QLabel(TabSheet1), "Label4");
  // The component's version names every library it uses: a long text, wrapped at a width of
  // its own. The label asks for the height of its lines at that width instead of a height for
  // whatever width it gets: through the tabs, that request opened the window too low for the
  // fields above it.
  Label4->setWordWrap(true);
  QSizePolicy fixedLines = Label4->sizePolicy();
  fixedLines.setHeightForWidth(false);
  Label4->setSizePolicy(fixedLines);
  Label4->setMinimumWidth(kVersionTextWidth);
  // The room for the text from the start, so that the window's first size makes it.
  Label4->setMinimumHeight(ComponentVersionHeight(*Label4));
  btnSetupFTP = Button(TabSheet1, "btnSetupFTP", "Setup FTP");
  component->addWidget(Label4);
  component->addStretch();
  component->addWidget(btnSetupFTP);
  page->addLayout(component);
  page->addStretch();
  PageControl1->addTab(TabSheet1, "Connection Settings");
}

void TfrmFTPSetup::BuildPaySpan() {
  TabSheet2 = Named(new QWidget, "TabSheet2");
  auto* page = new QFormLayout(TabSheet2);
  edtPayspanUser = Edit(TabSheet2, "edtPayspanUser", kPaySpanTag);
  edtPaySpanPwd = Edit(TabSheet2, "edtPaySpanPwd", kPaySpanTag);
  edtPaySpanPwd->setEchoMode(QLineEdit::Password);
  page->addRow("FTP User ID", edtPayspanUser);
  page->addRow("FTP Password", edtPaySpanPwd);
  PageControl1->addTab(TabSheet2, "PaySpan");
}

void TfrmFTPSetup::BuildPgp() {
  TabSheet3 = Named(new QWidget, "TabSheet3");
  auto* page = new QFormLayout(TabSheet3);
  edtgpgReceiver = Edit(TabSheet3, "edtgpgReceiver", kConnectionTag);
  edtgpgSender = Edit(TabSheet3, "edtgpgSender", kConnectionTag);
  for (QLineEdit* id : {edtgpgReceiver, edtgpgSender}) id->setReadOnly(true);
  lblRecKeyID = Named(new QLabel("__", TabSheet3), "lblRecKeyID", kConnectionTag);
  lblSndKeyID = Named(new QLabel("__", TabSheet3), "lblSndKeyID", kConnectionTag);
  page->addRow("Clearinghouse ID:", edtgpgReceiver);
  page->addRow("", lblRecKeyID);
  page->addRow("Your ID:", edtgpgSender);
  page->addRow("", lblSndKeyID);
  edtP = Edit(TabSheet3, "edtP", kPassphraseTag);
  edtP->setVisible(false);
  page->addRow(edtP);
  PageControl1->addTab(TabSheet3, "PGP Setup");
}

void TfrmFTPSetup::BuildModem() {
  TabSheet4 = Named(new QWidget, "TabSheet4");
  auto* page = new QVBoxLayout(TabSheet4);
  Button6 = Button(TabSheet4, "Button6", "Clear Last Modem");
  Button6->setVisible(false);
  page->addWidget(Button6, 0, Qt::AlignLeft);
  page->addStretch();
  PageControl1->addTab(TabSheet4, "Modem");
}

void TfrmFTPSetup::showEvent(QShowEvent* event) {
  FormShow();
  ui::Form::showEvent(event);
}

void TfrmFTPSetup::SaveINI(const std::string& infile, int cTag) { settings_.Save(infile, cTag); }

void TfrmFTPSetup::LoadINI(const std::string& infile, int cTag, int cTagBase) {
  settings_.Load(infile, cTag, cTagBase);
}

void TfrmFTPSetup::EnableButtons(bool cEnabled) {
  for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(cEnabled);
}

void TfrmFTPSetup::FormCreate() {
  edtSubmitterID->setText(Q(gSubmitterID));
  edtPassword->setText(Q(gSubmitterPassword));
  edtFTPAddress->setText(Q(gFTPAddress));
  cbNoDownload->setEnabled(OffersNoDownload(gPartner));
  // The window is not showing yet: the load is all the Cancel handler does here.
  btnCancelClick();
}

void TfrmFTPSetup::FormShow() {
  PageControl1->setCurrentIndex(0);
  Label4->setText(ComponentVersionText());
}

void TfrmFTPSetup::btnSaveClick() {
  if (!PracticeContextComplete()) return;
  SaveINI(ReceiverOptionsFile(), kPaySpanTag);
  SaveINI(SharedSettingsFile(), kConnectionTag);
  SaveINI(SharedSettingsFile(), kConnectionTypeTag);
  SaveINI(SharedSettingsFile(), kPassphraseTag);
}

void TfrmFTPSetup::SaveAndClose() {
  // A file that cannot be written keeps the window open with the clerk's changes.
  if (ui::ShowingErrors([this] { btnSaveClick(); })) SetModalResult(ui::ModalResult::OK);
}

void TfrmFTPSetup::btnCancelClick() {
  // Without a partner code the context never completes: there is nothing to load from.
  if (!ui::WaitProcessingMessages(ContextSettled) || !PracticeContextComplete()) return;
  LoadINI(ReceiverOptionsFile(), kPaySpanTag, kPaySpanTag);
  // The PaySpan login was kept in the shared settings file before it moved to the receiver's.
  if (edtPayspanUser->text().isEmpty()) LoadINI(SharedSettingsFile(), kPaySpanTag, kPaySpanTag);
  LoadINI(SharedSettingsFile(), kConnectionTag, kConnectionTag);
  LoadINI(SharedSettingsFile(), kConnectionTypeTag, kConnectionTypeTag);
  LoadINI(SharedSettingsFile(), kPassphraseTag, kPassphraseTag);
  if (edtPayspanUser->text() == kPayspanUserDesignText) edtPayspanUser->clear();
  if (edtPaySpanPwd->text() == kPaySpanPwdDesignText) edtPaySpanPwd->clear();
}

void TfrmFTPSetup::reject() {
  ui::ShowingErrors([this] { btnCancelClick(); });
  ui::Form::reject();
}

void TfrmFTPSetup::btnSetupFTPClick() {
  if (!frmFtp) return;
  ButtonsDisabled busy(*this);
  ui::ShowMessage("Nothing was done.");
}

void TfrmFTPSetup::rgEncryptionTypeClick() {
  if (frmFtp && !frmFtp->SetupFTP()) btnSetupFTPClick();
}

void TfrmFTPSetup::Button6Click() {
  // A registry that cannot be written has said so already; the modem is not cleared then.
  if (!SaveModemSetting("")) return;
  ui::ShowMessage(
      "The default modem has been cleared. The next time you attempt to dial, you will be prompted to "
      "select a modem.");
}
