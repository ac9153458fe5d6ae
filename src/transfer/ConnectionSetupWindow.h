#pragma once
// Connection Setup: the options of the clearinghouse connection (active or passive FTP,
// whether reports are downloaded, the Availity report filter, the PaySpan login) and a few
// stored values the clerk is not offered. The send flow, the dispatchers, the transfer methods
// and the report inbox read them live from this window's controls, so the window loads its
// settings once while it is created at start-up (fourteenth), before it is ever shown, and a
// change made in it takes effect at once; it survives a restart only after Save.
//
// Settings files, section "frmFTPSetup", one key per control:
//   tag 101  the receiver options file; when it yields no PaySpan user, the shared settings
//            file is read for the PaySpan login as well
//   tag 100  the shared settings file
//   tag 102  the shared settings file; the connection type is saved but never loaded: loading
//            selects its first item
//   tag 200  the shared settings file
// Check boxes default to unticked, edits and labels to empty.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/TaggedSettings.h"

class TfrmFTPSetup : public ui::Form {
  Q_OBJECT

 public:
  // The tags of the window's controls, by settings file.
  static constexpr int kConnectionTag = 100;      // shared settings file
  static constexpr int kPaySpanTag = 101;         // receiver options file
  static constexpr int kConnectionTypeTag = 102;  // shared settings file, saved only
  static constexpr int kPassphraseTag = 200;      // shared settings file

  explicit TfrmFTPSetup(QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget* TabSheet1;  // "Connection Settings"
  QWidget* TabSheet2;  // "PaySpan"
  QWidget* TabSheet3;  // "PGP Setup", not shown
  QWidget* TabSheet4;  // "Modem", not shown
  QWidget* TabSheet5;  // "Proxy Settings", not shown

  // Connection Settings.
  QCheckBox* chkPassiveFTP;          // "Use Active Mode FTP.": ticked, the transfers run in active mode
  QCheckBox* cbNoDownload;           // "Do not download Reports."; enabled only for some clearinghouses
  QCheckBox* cbNoTReports;           // the Availity and ClaimMD download filters
  QLineEdit* edtSubmitterID;         // disabled: gSubmitterID
  QLineEdit* edtPassword;            // disabled: gSubmitterPassword
  QLineEdit* edtFTPAddress;          // disabled: gFTPAddress; the dispatchers take the host from it
  QSpinBox* sePort;                  // disabled, 9922; nothing reads it
  QLabel* Label4;                    // the FTP component's version, set on every show
  QPushButton* btnSetupFTP;          // "Setup FTP"
  ui::RadioGroup* rgEncryptionType;  // hidden "Connection Type": the transfer methods' encryption
  QCheckBox* cb271Only;              // hidden "271 Only": never set, never kept

  // PaySpan: a non-empty user turns on the PaySpan download.
  QLineEdit* edtPayspanUser;  // "FTP User ID"
  QLineEdit* edtPaySpanPwd;   // "FTP Password"

  // PGP Setup: kept in the shared settings file.
  QLineEdit* edtgpgReceiver;  // read-only, "Clearinghouse ID:"
  QLineEdit* edtgpgSender;    // read-only, "Your ID:"
  QLabel* lblRecKeyID;
  QLabel* lblSndKeyID;
  QLineEdit* edtP;  // hidden; the passphrase of the report inbox's download decryption

  // Modem.
  QPushButton* Button6;  // hidden "Clear Last Modem"

  QPushButton* btnSave;    // "Save": saves and closes
  QPushButton* btnCancel;  // "&Cancel": reloads the stored settings and closes

  // Writes the controls of tag cTag into infile, section "frmFTPSetup".
  void SaveINI(const std::string& infile, int cTag);
  // Reads the controls of tag cTag from infile (check boxes default to cTag != cTagBase); the
  // connection type is not read but set to its first item.
  void LoadINI(const std::string& infile, int cTag, int cTagBase);
  // Enables or disables every button of the window.
  void EnableButtons(bool cEnabled);

  // Fills the three disabled boxes from the practice context and enables "Do not download
  // Reports." for the clearinghouses that offer it; then waits, processing window messages,
  // until the practice context is complete and loads the settings. Gives up without loading
  // when the receiver has no partner code or the program is ending.
  void FormCreate();
  void FormShow();
  // Saves the four tags; nothing while the practice context is incomplete. File errors reach
  // the caller.
  void btnSaveClick();
  // Waits, processing window messages, until the practice context is complete, then loads the
  // settings (dropping unsaved changes). Loads nothing when the receiver has no partner code
  // or the program is ending.
  void btnCancelClick();
  void btnSetupFTPClick();
  // The transfer component cannot be used: runs "Setup FTP".
  void rgEncryptionTypeClick();
  // Clears the stored default modem.
  void Button6Click();

  // Closing without Save (Escape, the close box) drops unsaved changes as Cancel does.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildConnection();
  void BuildPaySpan();
  void BuildPgp();
  void BuildModem();
  void SaveAndClose();

  ui::TaggedSettings settings_;
};

extern TfrmFTPSetup* frmFTPSetup;
