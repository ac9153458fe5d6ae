#pragma once
// The "Electronic Claims" dialog: the clerk chooses claims and sends them to the
// clearinghouse. The main window also reuses its operations without showing it: the report
// download, the view of the claim responses (btnViewReports) and the saved verification
// report (Button4). Created once at start-up (sixth) and kept until the program ends.
#include <QCheckBox>
#include <QPushButton>
#include <functional>
#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"

class Tfrm837Claims : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm837Claims(QWidget* parent = nullptr);

  ui::RadioGroup* rgClaimType;  // "Claim Type": 0 "Professional (1500)", 1 "Institutional (UB)"
  QPushButton* btnViewReports;  // the claim responses in the report inbox
  QPushButton* Button4;         // "Open Verifcation": a saved verification report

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

  // ---- The bill-status update of the claims of a sent claim file (BillStatus.cpp) ----
 public:
  // "Assume Production", hidden unless shown for the in-house test submitters: when ticked the
  // claims are marked whatever the receiver's transmission mode.
  QCheckBox* cbProduction;
  // Mark the claims of the last build, read from the EMC work tables through frmReports, as
  // billed in the practice database: SetBillStatus1 the primary claims (and the secondary side
  // of crossover claims), SetBillStatus2 the secondary claims. They mark only when the
  // receiver's "Transmission Mode" is "Active" or "Production" or cbProduction is ticked. Every
  // claim of a run gets the same new batch number. A change another user's lock stops is tried
  // three times, the clerk clicking OK in between; a change that still cannot be made is left
  // out for that claim alone, and after the walk one message lists each claim and change left out.
  void SetBillStatus1();
  void SetBillStatus2();
  // ---- end of the bill-status update
};

extern Tfrm837Claims* frm837Claims;
