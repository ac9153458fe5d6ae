#pragma once
// The report inbox: the catalogue of the files the clearinghouses return, shown as readable
// reports. Transfers hand it every file they send or receive (AddFile). Its settings and
// catalogue lie in the receiver's folders, so it waits while it is created until the
// start-up timer has completed the folder values. Created once at start-up (tenth).
#include <QAction>
#include <string>

#include "inbox/CodeTableLookups.h"
#include "platform/ui/Form.h"

class TfrmPostTransmit : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmPostTransmit(QWidget* parent = nullptr);

  // The folder that receives a second copy of every 835 file catalogued; empty: no copy.
  std::string ERAExportDir;
  // "Archive Reports older than 180 days".
  QAction* ArchiveReports1;

  // Waits, processing window messages, until gWorkRoot, gSubmitterID and gPartner are all
  // set; gives up when the receiver has no partner code or the program is ending.
  void FormCreate();

  // Catalogues a returned or sent file and moves it into the receiver data folder.
  void AddFile(const std::string& infile, bool Archiving, bool Encrypted, const std::string& FileGroup);
  // Shows the inbox on the catalogue of the folder Datapath.
  void ViewReports(const std::string& Datapath, const std::string& ERAPath);
  // Reindexes and packs the report catalogue and rebuilds the EOB catalogue's index.
  void FileMaintenance();

  // ERA code tables and their lookups (inbox/CodeTableLookups.*): the connection to the code
  // tables folder and the four lookups on it, used by the 277CA viewer, the 835 reader and the
  // claim-level entry. connRepRoot is declared before the lookups: they go first.
  db::Connection connRepRoot;
  CodeLookupQuery qryAdjReason{&connRepRoot, kERAadjReasons};
  CodeLookupQuery qryMOAREMARKS{&connRepRoot, kERAMOAREMARKS};
  CodeKeyTable tblClaimStatusCatCode{&connRepRoot, kClaimStatusCategoryCodes};
  CodeKeyTable tblClaimStatusCode{&connRepRoot, kClaimStatusCodes};
  // Points connRepRoot at the code tables folder gReportRoot (the window's creation does it,
  // once the practice context is complete); the lookups are closed first.
  void PointCodeTables();
};

extern TfrmPostTransmit* frmPostTransmit;
