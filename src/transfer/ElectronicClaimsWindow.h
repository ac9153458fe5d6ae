#pragma once
// The "Electronic Claims" dialog: the clerk chooses claims and sends them to the
// clearinghouse. The main window also reuses its operations without showing it: the report
// download, the view of the claim responses (btnViewReports) and the saved verification
// report (Button4). Created once at start-up (sixth) and kept until the program ends.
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
};

extern Tfrm837Claims* frm837Claims;
