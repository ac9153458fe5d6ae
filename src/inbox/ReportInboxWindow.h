#pragma once
// The report inbox: the catalogue of the files the clearinghouses return, shown as readable
// reports. Transfers hand it every file they send or receive (AddFile). Its settings and
// catalogue lie in the receiver's folders, so it waits while it is created until the
// start-up timer has completed the folder values. Created once at start-up (tenth).
#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <functional>
#include <string>
#include <vector>

#include "inbox/CodeTableLookups.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/ui/Form.h"
#include "platform/ui/RichEdit.h"

class TfrmPostTransmit : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmPostTransmit(QWidget* parent = nullptr);

  // The folder that receives a second copy of every 835 file catalogued; empty: no copy.
  std::string ERAExportDir;
  // "Archive Reports older than 180 days". Enabled: the main view (the receiver data
  // folder's catalogue); disabled: the archive view.
  QAction* ArchiveReports1;

  // Waits, processing window messages, until gWorkRoot, gSubmitterID and gPartner are all
  // set; gives up when the receiver has no partner code or the program is ending. Then points
  // the connections at the receiver's folders, creates a missing catalogue (SetupDB) and
  // loads the inbox settings file.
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

  // --- Report catalogue and intake ----------------------------------------------------------
  //
  // Intake (AddFile) finds a file's report kind from its name and, for an X12 file, from its
  // content, which it rewrites one segment per line keeping the file's modification time. An
  // 835 goes to remittance intake (after a copy to the ERA export folder), a 270 or 271 to
  // the eligibility folder (the work folder's "Other/"), a ZIP, PGP, GPG or ASC file stays
  // where it is; every other file gets its row in the receiver data folder's catalogue and is
  // then moved there under the upper-case name the row carries. A failure shows its text and
  // leaves the file where it was, so that the next import takes it again.

  // The catalogue in view: the receiver data folder's, or the archive twin in the archive view.
  db::Connection connPostTransmit;
  // The archive twin: gReportDir + "Archive/".
  db::Connection connPostTransmitArchive;
  // The receiver data folder's catalogue, where intake writes whichever catalogue is in view:
  // a row must describe a file of its own folder, and intake moves files into gReportDir.
  db::Connection connIntake;
  // The catalogue behind the inbox grid, in FileName order.
  db::Table tblReports;

  // The report view (font "Courier New" until the settings say otherwise; tag 100).
  ui::RichEdit* reFile;
  // "Process Report after Printing" (tag 100).
  QAction* cbAutoPrint;
  // "Display Reports": while checked, moving the grid's focus shows the focused report;
  // switching it while the catalogue is open shows the focused report once.
  QCheckBox* chkDisplayReport;
  // "Refresh": reopens the catalogue and stays on the row that was focused.
  QAction* Refresh1;
  // "Reponse Reports": the response view.
  QAction* AllReports1;
  // The menu bar's "EDI Version: " title.
  QAction* EDIVersion1;
  // The font the font dialog starts with: the report view's.
  QFont FontDialog1Font;

  // Remittance intake: catalogues an 835 as EOBs and moves it into inPath (Tfrm835View::AddFile).
  std::function<void(const std::string& inFile, const std::string& inPath, char fDel, char eDel, char sEnd)>
      AddRemittance;

  // Intake of a list of full paths: IsEncryptedLst first when Encrypted, then AddFile for each
  // entry under the Progress window; the inbox is refreshed at the end.
  void AddFiles(std::vector<std::string>& tmpList, bool Archiving, bool Encrypted);
  // Moves every listed file that is not ASC, PGP or GPG into the work folder (entries follow),
  // deletes the empty ones and says "File(s) might be encrypted" for each ASC, PGP or GPG file.
  void IsEncryptedLst(std::vector<std::string>& tmpList);
  // Takes every file waiting in the folder LegacyPath in; connPostTransmit is pointed at NewPath.
  void ImportNew(const std::string& LegacyPath, const std::string& NewPath);
  // Creates the catalogue of the receiver data folder and of its archive twin where missing.
  void SetupDB();
  // Reads the controls of tag cTag from section "frmPostTransmit" of the settings file.
  void LoadINI(const std::string& infile, int cTag, int cTagBase);
  // The inbox settings file: gWorkRoot + partner + "_" + submitter ID + "_" + the first
  // character of the program's file version + ".ini".
  static std::string InboxSettingsFile();
  // Refresh: reopens tblReports and locates the row that was focused.
  void Refresh1Click();
  // Shows the focused row's report in the report view (the report viewers' entry).
  void doloadf();
  // --- end of the report catalogue and intake -----------------------------------------------

  // --- Report viewer (inbox/ReportViewer.*) -------------------------------------------------
  //
  // doloadf (above) shows the file of the focused catalogue row, from the receiver data folder
  // in the main view and from its "Archive" folder in the archive view: raw, or turned into a
  // readable report by the converter of its kind. A missing file, a PDF, and a file that cannot
  // be read or converted are said in the view or in a message; the caption names the row in
  // every case. A converter finds the raw file in reFile one line per line (an X12 file one
  // segment per line, as intake stores it), clears reFile, adds the report's lines and may set
  // the colour of the whole text (reportcolor::Rejected when the report rejects something,
  // reportcolor::PartlyAccepted when it accepts only part). Viewing writes nothing to the
  // catalogue.

  // The converters of the report view, one for each kind of report that is shown readable.
  enum class ReportConverter {
    None,  // the file is shown as it was read
    ConvertEBR,
    ConvertIBR,
    ConvertDPR,
    Convert277CA,
    Convert27S,
    Convert997,
    Convert999,  // 999 and TA1 files
    ConvertRSPpi,
    ConvertCAREVUCSV,
    Count
  };
  // The converter of a report kind (the catalogue's EXT, compared as intake stores it) for the
  // clearinghouse partner; None for a kind that is shown as read. A CAREVU claim export is
  // recognised by its first line instead (IsCareVuExport).
  static ReportConverter KindConverterFor(const std::string& ext, const std::string& partner);
  // True when the first line of a CAREVU file is the header of its claim export: it begins
  // with OrigCHClaimID, or, in an export whose fields are quoted, with "OrigCHClaimID"," .
  static bool IsCareVuExport(const std::string& firstLine);
  // The 997 functional acknowledgment (and a TA1 before it) as a readable report. Throws when
  // a segment lacks an element its line needs; the lines written until then stay.
  void Convert997();
  // The converter doloadf runs for each kind, indexed by ReportConverter. An empty one leaves
  // the files of its kind shown as read: the converters of the other reports plug in here
  // (BuiltConverters) as they are built.
  std::vector<std::function<void()>> Converters = BuiltConverters();
  std::function<void()>& Converter(ReportConverter kind) {
    return Converters.at(static_cast<std::size_t>(kind));
  }
  std::vector<std::function<void()>> BuiltConverters();
  // An amount text of a clearinghouse report with two decimals: "" gives "0.00", "12" gives
  // "12.00", "12.5" gives "12.50"; any other text ("12.50", "12.505") comes back unchanged,
  // neither rounded nor grouped.
  static std::string FormatStrAmt(const std::string& inStr);
  // --- end of the report viewer -------------------------------------------------------------

 private:
  void TakeIn(const std::string& infile, bool Archiving, const std::string& FileGroup);
  // A failure of intake: closes the Progress window, refreshes and shows the text.
  void IntakeFailed(const std::string& text);
  // Connects connIntake, creating or upgrading its catalogue on the first use.
  void OpenIntakeCatalogue();
  bool listRunning_ = false;
};

extern TfrmPostTransmit* frmPostTransmit;
