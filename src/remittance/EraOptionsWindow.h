#pragma once
// "835 Remittance Application Setup": the ERA options of the current EDI receiver and the
// carriers' posting set-up. Created once at start-up, after the 835 viewer and the auto-post
// window, and kept until the program ends; its creation step (FormCreate) loads the options.
// The main window's setup menu and the 835 viewer show it modally.
//
// The options are the controls of the "Options" page: every other window of remittance
// processing reads them straight from the controls. They are kept in the receiver options file
// (ReceiverOptionsFile(), gDataDir + gReceiverCode + ".ini"), section "frm835Setup", one key per
// control: tag 100 for seventeen controls (check boxes default to unchecked, the deposit code
// to its first item), tag 101 for cbSaveReasonNotes (checked unless saved otherwise). Only
// "&Save" writes the file and only creation and "&Cancel" read it: closing the window with its
// close box keeps the changed controls for this run of the program without writing them.
//
// The "Adjustments" page edits the posting set-up tables of the practice tables folder through
// the auto-post window's components: the carriers' policy rows (InsuranceCodes) above the
// adjustment mappings (APADJS) of the focused carrier, grouped by adjustment group and ordered
// by reason code. Rows are neither added nor deleted here. An edit is held on its row and
// written when the focus leaves the row, and whenever the window closes, by "&Cancel" too.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/LayoutGrid.h"
#include "platform/ui/TaggedSettings.h"

inline constexpr int kEraOptionsTag = 100;
inline constexpr int kEraOptionsCheckedTag = 101;
inline constexpr int kEraOptionsTagBase = 100;

// The submitter accounts offered the chart prefix, each followed by a blank. The current
// submitter ID is looked for as a plain piece of this text.
inline constexpr const char* kChartPrefixSubmitterIDs = "QV4R7T 104729355 208815637 330194562 471126083 ";

// The message of "Internal Use Only." while the window shows.
inline constexpr const char* kInternalUseOnlyMessage =
    "This feature will affect custom statement notes created in the Adjustments screen. The content of "
    "the note will be added, but it will not show up on Patient Statements.";

class Tfrm835Setup : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835Setup(QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget* tsOptions;      // "Options"
  QWidget* tsAdjustments;  // "Adjustments"

  // ---- Options (tag 100 unless said) ----
  // The auto-post window's "Payment Date" starts at the EOB's payment date, not today.
  QCheckBox* cbDefDate;
  // The EOB report offers the printer set-up before its preview.
  QCheckBox* cbPrinterPrompt;
  // Reason and remark codes are written into the charge's note; enables cbRecordAdjIUO.
  QCheckBox* cbRecordAdj;
  // Those notes are internal transaction notes instead of statement notes.
  QCheckBox* cbRecordAdjIUO;
  // Posting gives a denied claim the Alert status and a comment.
  QCheckBox* cbUpdateClaimStatusDenied;
  // Posting writes a billing note for a denied claim ...
  QCheckBox* cbAddDeniedNote;
  // ... with this procedure code, when set, instead of the practice's billing note code.
  QLineEdit* edtDeniedNote;
  // Only claims whose patient control number begins with edtPrefix are reviewed, and the EOB's
  // working folder gets "-" + prefix. Offered only to the accounts of kChartPrefixSubmitterIDs.
  QCheckBox* cbUsePrefix;
  QLineEdit* edtPrefix;
  // Applying a new EOB first shows the adjustment list.
  QCheckBox* cbShowAdjustments;
  // A posted charge with nothing left to pay is complete for every payer.
  QCheckBox* cbMarkAllComplete;
  // The review applies adjustments and payments when the claim sequence does not match.
  QCheckBox* cbApplyMMAdjPay;
  // The review applies payments when claim-level adjustments exist.
  QCheckBox* cbApplyPaymentWithLevelAdjs;
  // The 835 viewer opens with archived EOBs filtered out.
  QCheckBox* cbHideArchive;
  // The review matches charges by the submitted procedure code when the payer sent one.
  QCheckBox* cbProcCode1;
  // Posting makes task list items for challenged and denied claims.
  QCheckBox* cbCreateTasks;
  // The "Deposit Code" of the deposits posting creates: "A".."Z", then "1".."9", "0"; kept as
  // the item number.
  QLabel* lblDefDepositCode;
  QComboBox* cbDefDepositCode;
  // Tag 101: reason notes after posting.
  QCheckBox* cbSaveReasonNotes;

  // The context menu of the Options page: "Show Pax Fix Button".
  QAction* ShowPaxFixButton1;
  // "Pax Fix": starts the remittance companion program; hidden until ShowPaxFixButton1.
  QPushButton* btnPaxFix;

  // ---- Adjustments ----
  // The carriers' posting policy (frm835Autopost->tblInsuranceCodesSetup).
  ui::LayoutGrid* grdInsuranceCodes;
  // The focused carrier's adjustment mappings (frm835Autopost->tblAPADJSSetup).
  ui::LayoutGrid* grdAPADJS;

  QPushButton* btnSave;    // "&Save"
  QPushButton* btnCancel;  // "&Cancel"

  // Writes the controls of tag cTag into infile, section "frm835Setup". Throws
  // std::runtime_error when the file cannot be written.
  void SaveINI(const std::string& infile, int cTag);
  // Reads the controls of tag cTag from section fName of infile; check boxes default to
  // cTag != cTagBase, the deposit code to item cTag - cTagBase, edits to empty.
  void LoadINI(const std::string& fName, const std::string& infile, int cTag, int cTagBase);

  // Writes the edits of the Adjustments page, then the options (tags 100 and 101), and closes
  // with OK. An edit or a file that cannot be written is shown and keeps the window open.
  void btnSaveClick();
  // Writes the edits of the Adjustments page (one that cannot be written is shown and keeps the
  // window open), waits (processing window messages) until the practice context names the data
  // folder and the receiver, loads the options (tags 100 and 101) and closes the window when it
  // shows.
  void btnCancelClick();
  // Loads the options once (btnCancelClick).
  void FormCreate();
  // The Options page first; the "Internal Use Only." rule; the set-up tables and the code list
  // opened afresh; the chart prefix offered to the listed accounts only (otherwise its text is
  // cleared and the box disabled, keeping its checked state).
  void FormShow();
  // Writes the edits of the Adjustments page; false (shown to the clerk) when one cannot be.
  bool SaveGridEdits();

  // cbRecordAdjIUO is enabled while cbRecordAdj is checked; unchecking cbRecordAdj unchecks it.
  void cbRecordAdjClick();
  // While the window shows, a checked "Internal Use Only." says what it changes.
  void cbRecordAdjIUOClick();
  // edtPrefix is enabled while cbUsePrefix is checked.
  void cbUsePrefixClick();
  // Makes "Pax Fix" visible until the program ends.
  void ShowPaxFixButton1Click();
  // Starts the remittance companion program of the program folder, downloading it first when
  // it is missing. A failed download, or a program that cannot be started on this computer, is
  // shown to the clerk.
  void btnPaxFixClick();

  // Every way a showing ends passes here: the edits of the Adjustments page are written first.
  // When one cannot be, the window stays open with it (the clerk was told why).
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildOptions();
  void BuildAdjustments();
  // The focused carrier's mappings in the lower grid.
  void ShowCarrierMappings();

  ui::TaggedSettings settings_;
};

// True when the submitter ID is one of the accounts offered the chart prefix: a non-empty ID
// found anywhere in kChartPrefixSubmitterIDs.
bool ChartPrefixOffered(const std::string& submitterID);

extern Tfrm835Setup* frm835Setup;
