#pragma once
// The "Electronic Claims" dialog: the clerk chooses claims and sends them to the
// clearinghouse. The main window also reuses its operations without showing it: the report
// download, the view of the claim responses (btnViewReports) and the saved verification
// report (Button4). Created once at start-up (sixth) and kept until the program ends.
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "claims/EmcTables.h"
#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"

class Tfrm837Claims : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm837Claims(QWidget* parent = nullptr);

  // The buttons of the right-hand panel.
  QPushButton* Button1;         // "&Send Claims": the send flow
  QPushButton* btnDownload;     // "Download": the reports waiting at the clearinghouse
  QPushButton* btnViewReports;  // "View Reports": the claim responses in the report inbox
  QPushButton* Button4;         // "Open Verifcation": a saved verification report
  QPushButton* Button2;         // "&Close" (Escape too)

  QTabWidget* PageControl1;
  // Tab "Send Claims".
  ui::RadioGroup* rgClaimSeq;      // "Claim Sequence": 0 "Primary", 1 "Secondary"
  ui::RadioGroup* rgClaimType;     // "Claim Type": 0 "Professional (1500)", 1 "Institutional (UB)"
  ui::RadioGroup* rgTHCICQuarter;  // "THCIC Quarterly Submission": sets the creation-date range
  QCheckBox* cbDiagnostic;         // "Do not send file. (For diagnostic purposes only)"
  QCheckBox* cbDiagnostic2;  // "Include Queries": the builder's Diagnostic2 (its selection statements listed)
  QCheckBox* cbProduction;   // "Assume Production": shown only for the in-house test submitters; ticked, the
                             // bill-status update marks claims whatever the receiver's transmission mode
  // Tab "Claim Filters": ranges From/To; an empty box does not filter.
  QLineEdit* edtChartFrm;  // chart numbers: upper case, 8 characters; searched with SpeedButton1/2
  QLineEdit* edtChartTo;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QLineEdit* edtClaimFrm;  // claim numbers
  QLineEdit* edtClaimTo;
  QLineEdit* edtProviderFrm;  // provider codes: upper case, 5 characters; searched with SpeedButton3/4
  QLineEdit* edtProviderTo;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;
  QLineEdit* edtCodeFrm;  // claim billing codes: upper case, 2 characters
  QLineEdit* edtCodeTo;
  QDateEdit* edtDCFrom;  // claim creation dates
  QDateEdit* edtDCTo;
  QLineEdit* edtBatch;  // a batch number, 9 characters: its claims are sent whatever their status

  // Enables or disables every button of the dialog, hidden ones included.
  void EnableButtons(bool cEnabled);
  // Empties every edit, unticks every check box and sets the creation dates to 1/1/1980 through
  // 12/31/2050.
  void ClearEdits();
  // Builds the claim file of the chosen claims, shows its verification report and, when the
  // clerk agrees, sends it, records it in the batch index, copies it to the claims export
  // folder, marks its claims billed and downloads the clearinghouse's reports. Build-only and
  // THCIC data collection stand in for the upload; THCIC marks nothing. A file not sent is
  // deleted. Once the file has left, a failure to record or copy it is shown and the claims are
  // still marked. The buttons are enabled again however the run ends.
  void SendClaims();
  // What the send run hands the builder: the eleven filter texts (chart, claim, provider and
  // billing code ranges, the creation dates as mm/dd/yyyy, the batch); the Rebuild flag (a batch
  // number, or one claim number in both claim boxes); the claim sequence "P" or "S".
  std::vector<std::string> FiltersArray() const;
  bool Rebuild() const;
  std::string ClaimSeq() const;
  // Tells the clerk that carriers have no ICD version and shows the ICD version choice; on OK
  // every carrier without one (Diagnosis Code Set '1') gets the version chosen. Database errors
  // reach the caller.
  void ChooseICDVersion();

  void FormShow();
  void Button1Click();
  void btnDownloadClick();
  void btnViewReportsClick();
  void Button4Click();
  void Button2Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void edtClaimToEnter();
  void rgTHCICQuarterClick();

  // Shows the report inbox modally on the current reports of the folder Datapath, with ERAPath
  // as its ERA export folder (the main block links it to the inbox).
  std::function<void(const std::string& Datapath, const std::string& ERAPath)> ViewCurrentReports;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // Uploads one claim file through the transfer method of the receiver's clearinghouse
  // (gPartner) and returns true when the method reports the upload done; otherwise "The file
  // was not sent." is shown. Host, login, folders and options come from Connection Setup and
  // the receiver row as they are at the moment of the call.
  bool TransmitClaims(const std::string& filename);
  // Downloads the clearinghouse's reports without sending claims (PaySpan's and Aetna's too
  // where the receiver uses them) and tells the clerk how many files came down.
  void ReceiveOnly();

  // Points the report inbox's ERA export folder at dir (the main block links it).
  std::function<void(const std::string& dir)> PointERAExport;

 private:
  // The copy of a sent or built claim file in the claims export folder of Program Setup: the
  // bytes of source (the file as it was sent, or as it was built) under the name of path, or
  // for INFINEDI build-only runs under the receiver's fixed "FileName". With no export folder
  // set a build-only run opens the work folder; a folder missing on disk gets no copy.
  void CopyToExportFolder(const std::string& path, const std::string& source, bool buildOnly);

 public:

  // ---- The bill-status update of the claims of a sent claim file (BillStatus.cpp) ----
  // Mark the claims of a sent (or built-only) claim file, as its build recorded them
  // (ClaimBuilder::FileClaims), as billed in the practice database: SetBillStatus1 the primary
  // claims (and the secondary side of crossover claims), SetBillStatus2 the secondary claims.
  // They mark only when the receiver's "Transmission Mode" is "Active" or "Production" or
  // cbProduction is ticked. Every claim of a run gets the same new batch number. A change
  // another user's lock stops is tried three times, the clerk clicking OK in between; a change
  // that still cannot be made is left out for that claim alone, and after the walk one message
  // lists each claim and change left out.
  void SetBillStatus1(const emc::FileClaims& claims);
  void SetBillStatus2(const emc::FileClaims& claims);
  // ---- end of the bill-status update
};

extern Tfrm837Claims* frm837Claims;
