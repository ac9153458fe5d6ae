#pragma once
// The report inbox: the catalogue of the files the clearinghouses return, shown as readable
// reports. Transfers hand it every file they send or receive (AddFile). Its settings and
// catalogue lie in the receiver's folders, so it waits while it is created until the
// start-up timer has completed the folder values. Created once at start-up (tenth).
#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "inbox/CodeTableLookups.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/Date.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Form.h"
#include "platform/ui/LayoutGrid.h"
#include "platform/ui/MemData.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RichEdit.h"

struct RejectionRun;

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

  // ERA code tables and their lookups (inbox/CodeTableLookups.*): the connection to the code
  // tables folder and the four lookups on it, used by the 277CA viewer, the 835 reader and the
  // claim-level entry. connRepRoot is declared before the lookups: they go first.
  db::Connection connRepRoot;
  CodeLookupQuery qryAdjReason{&connRepRoot, kERAadjReasons};
  CodeLookupQuery qryMOAREMARKS{&connRepRoot, kERAMOAREMARKS};
  CodeKeyTable tblClaimStatusCatCode{&connRepRoot, kClaimStatusCategoryCodes};
  CodeKeyTable tblClaimStatusCode{&connRepRoot, kClaimStatusCodes};
  // Points connRepRoot at the code tables folder gReportRoot (the window's creation does it,
  // once the practice context is complete); the lookups are closed first. A connection to the
  // folder it already names stays as it is.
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
  // every case. A converter finds the raw file in reportText one line per line (an X12 file one
  // segment per line, as intake stores it), clears it, adds the report's lines and may set
  // the colour of the whole text (reportcolor::Rejected when the report rejects something,
  // reportcolor::PartlyAccepted when it accepts only part). Viewing writes nothing to the
  // catalogue.

  // The lines the converters read and write: the report view (reFile); a ui::LineList where a
  // report's text is wanted without laying it out in the window.
  ui::TextLines* reportText = nullptr;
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
  // The 999 implementation acknowledgment, or a file of a TA1 alone, as a readable report with
  // the texts of the implementation error codes; the first error of a transaction set (IK502)
  // is shown with its text on a line of its own below the set's status. Throws like Convert997.
  void Convert999();
  // The 277CA claim acknowledgment as a readable report, black, or red when a status rejects
  // (STC03 "U"). The texts of its status codes come from the claim status code tables, which
  // are downloaded first when one is missing (UpdateERASupport). Any failure shows the file as
  // it was received and a message that says why; the colour stays as it was set.
  void Convert277CA();
  // The 27S claim response notification as a readable report; it sets no colour. Throws like
  // Convert997.
  void Convert27S();
  // The billed amount of a 27S claim (STC04) as the report shows it. An amount written without a
  // decimal point holds its cents in its last two digits ("12345" is 123.45, "12" is 0.12, "5" is
  // 0.05); one written with a decimal point is in dollars ("12.50", "12.5" is 12.50). Shown with
  // at least two decimals and never rounded ("12.505" stays), without leading zeros, a leading
  // "-" kept (but not on zero). A text that is no such number is shown as it stands; an empty one
  // stays empty.
  static std::string Amount27S(const std::string& stc04);

  // The clearinghouses' own reports (inbox/ReportViewerClearinghouse.cpp). The batch report
  // (EBR), the batch and claim report (IBR) and the claim status report (DPR) are records of
  // fields separated by "|": red when they reject a claim, and the customer ID of a report's
  // header replaces gAvailityCustID (an empty one clears it). The response (RSP, INS) has fields
  // separated by "*" and groups its acknowledgments by patient account. A record too short for
  // a field its lines show reads that field as empty text.
  void ConvertEBR();
  void ConvertIBR();
  void ConvertDPR();
  void ConvertRSPpi();
  // The CAREVU claim export (inbox/ReportViewerClaimExport.cpp), tab-separated or with quoted
  // comma-separated fields, as a count of claims per payer: the export is saved as
  // gWorkDir + "Other/tmpcsv.csv" and loaded into dxMemData1; a line of another number of
  // values than the header is not counted, and the clerk is told that the count differs.
  // Throws, leaving the view as it was, for an export without a line after its header.
  void ConvertCAREVUCSV();
  // The claim export last converted, its records in PayerID and OrigCHClaimID order.
  ui::MemData dxMemData1 = ClaimExportTable();
  static ui::MemData ClaimExportTable();
  // The 835 viewer's download of the ERA code tables (Tfrm835View::UpdateERASupport), linked at
  // start-up; throws std::exception with a text for the clerk when the tables cannot be fetched.
  std::function<void()> UpdateERASupport;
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

  // --- The inbox window ---------------------------------------------------------------------
  //
  // A grid over the catalogue above the report view: the views and filters of the catalogue,
  // the Printed and Processed marks, commands that open, copy, delete, add and search files,
  // the viewer's font, and its settings and grid layout kept between runs.

  // The registry key and view name under which the grid's layout is kept.
  static constexpr const char* kGridKey = "Software\\Quorvane\\frmPostTransmit\\";
  static constexpr const char* kGridView = "GridSettings";

  // The grid over tblReports: Date (ascending, grouped by day), Printed, Processed, FileName,
  // Type, EXT, FileGroup; Printed and FileGroup are edited in place.
  ui::LayoutGrid* cxGrid1DBTableView1;
  QMenuBar* MainMenu1;
  QToolBar* ToolBar1;  // its buttons from "Delete report" on stand in ToolBar2, the row below
  QToolBar* ToolBar2;
  QMenu* View1;
  QMenu* Tools1;

  // Tool bar (named by their hints).
  QAction* tbPrint;            // "Print Selected Report"
  QAction* tbPrintall;         // "Print All Unprinted Reports"
  QAction* ToolButton1;        // "Process this report"
  QAction* ToolButton2;        // "Process all unprocessed reports"
  QAction* tbAddReports;       // "Add report(s)"
  QAction* tbDeleteReport;     // "Delete report"
  QAction* tbFindFile;         // "Find file containing text"
  QAction* tbSearchReport;     // "Search report for text"
  QAction* tbCopyFileTo;       // "Copy File To"
  QAction* tbClose;            // "Close"
  // View.
  QAction* AllFiles1;
  QAction* ShowFiltering1;     // check item
  QAction* Font1;
  QAction* OpenFileWithDefaultProgram1;
  QAction* OpenFileWith1;
  QAction* OpenFirst10UnprintedPDFFiles1;
  QAction* ResetGrid1;
  // Tools.
  QAction* CopytoClipboardandOpenWordpad1;
  QAction* CopyFiletoClipboardandOpenWordpad1;
  QAction* MarkAllProcessed1;
  QAction* MarkAllPrinted1;
  QAction* MarklistasnotProcessed1;
  QAction* MarklistasProcessed1;
  // Grid popup.
  QMenu* PopupMenu1;
  QAction* OpeninSeparateWindow1;
  QAction* ShowAllReports1;
  QAction* ShowAllFiles1;
  QAction* ShowOnly837ClaimFiles1;
  QAction* ShowOnlyIBREBRDPRReports1;
  QAction* ShowOnlyProcessableFiles1;
  QAction* ShowFiltering2;     // "Show Filtering" / "Hide Filtering"
  QAction* AddFiletoClaimTracker1;
  QAction* ChangeProcessedStatus1;
  // Report popup.
  QMenu* PopupMenu2;
  QAction* CopytoClipboardandopenWordpad2;
  QAction* CopyFiletoClipboardandOpenWordpad2;
  QAction* CopySelectedTextandOpenWordpad1;
  QAction* Searchotherfilesforselectedtext1;
  QAction* ChangeFont1;
  QAction* Decrypt1;

  // Batch report processing: the readers of the rejections a report holds, by its kind and the
  // partner.
  QAction* N9972;                         // "Process Selected 997"
  QAction* ProcessSelected9991;           // "Process Selected 999"
  QAction* Processunprocessedinthislist1;  // "Process unprocessed in this list"
  QAction* List837Claims1;                // "List 837 Claims"
  // The reader a report kind gets from "Process this report" for the partner; None: the kind
  // has no reader for it.
  enum class RowReader { None, CareVu, ClearinghouseReport, Ack997, Ack999 };
  static RowReader ReaderOf(const std::string& ext);
  void ToolButton1Click();                  // "Process this report"
  void ToolButton2Click();                  // "Process all unprocessed reports"
  void Processunprocessedinthislist1Click();
  void N9972Click();
  void ProcessSelected9991Click();
  void List837Claims1Click();
  // The CAREVU step for one catalogued report (file name without folder): the file is loaded
  // into the report view and, when it is a CAREVU response report of an RSP row, read into the
  // scratch table for CheckRejects. NotCareVu: not such a report, nothing read; DealtWith: read,
  // or said not to be an RSP file, or missing; Failed: the reading ended on an error.
  enum class CareVuOutcome { NotCareVu, DealtWith, Failed };
  CareVuOutcome ProcessRejects(const std::string& filename);
  // The CAREVU step, then CheckRejects; the row is marked Processed when a report it dealt with
  // reached every claim (the claims another user held are named, the row left unprocessed).
  // True when neither ended on an error and every claim was written.
  bool CareVuStep(const std::string& filename);

  // Enables or disables every top-level item of the main menu.
  void DisableButts(bool stat);
  // Writes the controls of tag cTag into section "frmPostTransmit" of the settings file.
  void SaveINI(const std::string& infile, int cTag);
  // Restores the grid's layout (a showing); stores it and disconnects the catalogue (a close).
  void FormShow();
  void FormClose();

  // The views and filters.
  void AllFiles1Click();
  void AllReports1Click();
  void ShowAllFiles1Click();
  void ShowOnly837ClaimFiles1Click();
  void ShowOnlyIBREBRDPRReports1Click();
  void ShowOnlyProcessableFiles1Click();
  void ShowFiltering1Click();
  // Marks.
  void MarkAllProcessed1Click();
  void MarkAllPrinted1Click();
  void MarkList(bool processed);
  void ChangeProcessedStatus1Click();
  // Files.
  void tbAddReportsClick();
  void tbDeleteReportClick();
  void tbCopyFileToClick();
  void OpenFileWithDefaultProgram1Click();
  void OpenFileWith1Click();
  void OpenFirst10UnprintedPDFFiles1Click();
  void Decrypt1Click();
  void tbCloseClick();
  // Searches: the catalogue search (FindDialog1) and the report search (FindDialog2).
  void tbFindFileClick(const std::string& text = "");
  void FindDialog1Find(const ui::FindStep& step);
  void tbSearchReportClick();
  void FindDialog2Find(const ui::FindStep& step);
  // The viewer's font, the separate window and the copies for the text editor.
  void Font1Click();
  void OpeninSeparateWindow1Click();
  void CopytoClipboardandOpenWordpad1Click();
  void CopyFiletoClipboardandOpenWordpad1Click();
  void CopySelectedTextandOpenWordpad1Click();

  // Shows the commands that resolve files in the receiver data folder (Maintenance, Fixes,
  // Conversion, Normalize ANSI File) in the main view and hides them in the archive view.
  void OfferFileCommands();

  // --- Report printing (inbox/ReportPrinting.cpp) -------------------------------------------
  //
  // A report prints through the Information window (frmOutput): its text area is filled with
  // the heading "File: " and the file name, then the report, converted or as received, and
  // printed as one job titled with the file name. A job that fails is shown to the clerk and
  // leaves its row unprinted and unprocessed. Files are read from the folder in view.
  QAction* SummaryReportbyPayer1;  // "Summary Report by Payer"
  // "Print Selected Report": the focused row with the print dialog; Printed is set when the
  // clerk confirmed it, and "Process Report after Printing" then processes the report (also
  // when the dialog was cancelled, not after a failure). An XML row is only marked printed.
  void tbPrintClick();
  // "Print All Unprinted Reports": PrintAllUnprinteda.
  void tbPrintallClick();
  // Every row of qryUnprinted after one print dialog, one job each; 997 and 999 reports (and
  // the AVAILITY EBR, DPR and IBR reports) converted, the others as received. Each printed row
  // is marked Printed, and Processed unless the partner is AVAILITY or CAREVU; with "Process
  // Report after Printing" an unprocessed RSP report's rejections are read first. The run stops
  // at the first report that cannot be read or printed, which stays unprinted.
  void PrintAllUnprinteda();
  // Fills the Information window's text with the report view's lines, every page (begun by a
  // line starting with "1") that another page follows filled up to seLinesPerPage + 1 lines
  // with empty lines ("*" and the line counter in "Lines Per Page Test Mode"); the counter is 1
  // at each page start, whatever lines of the report come before its first page.
  // headingLines: the lines the printout puts above the report (its heading), which share the
  // first printed page and so count into the first page.
  void AdjEPSReport(int headingLines = 0);
  // "Summary Report by Payer": asks for the output file (started afresh), focuses the grid's
  // first row and opens the payer dialog (FindDialog3).
  void SummaryReportbyPayer1Click();
  // The payer dialog's Find: from the focused row to the last, every report whose view holds
  // the payer ID (in any letter case) adds its share to locFilename; then "Finished.".
  void FindDialog3Find(const ui::FindStep& step, const std::string& locFilename);
  // Appends the shown report's share for the payer to locFilename (created when missing): its
  // first eleven lines, the lines up to the "=" rule that hold the payer ID, the "-" rule
  // below it and the report's sections of that payer, then an empty line. Throws when the file
  // cannot be written.
  void CopyPayerContent(const std::string& locFilename, const std::string& payerID);

 private:
  // Fills the Information window with a row's report under its heading: as "Print Selected
  // Report" shows it (selected) or as "Print All" prints it. Throws when the file cannot be read
  // or converted.
  void FillPrintout(const std::string& name, const std::string& ext, bool selected);
  // FillPrintout and one print job titled with the file name, the print dialog first when
  // withDialog. False when the dialog was cancelled; throws, naming the report, when the report
  // could not be read or printed.
  bool PrintRow(const std::string& name, const std::string& ext, bool selected, bool withDialog);

 public:
  // --- end of report printing ---------------------------------------------------------------

  // --- Catalogue maintenance and archive (inbox/ReportMaintenance.cpp) ----------------------
  QMenu* Maintenance1;
  QMenu* Fixes1;
  QMenu* Conversion1;
  QAction* PackandIndex2;
  QAction* Purge837filesolderthan180days1;
  QAction* Purge997filesolderthan180days1;
  QAction* RecoverFilesRemovedfromIndex1;
  QAction* FixBrokenlinks1;
  QAction* DeleteXML9971;
  QAction* ConvertDateToTimeStamp1;
  QAction* ConvertTimeStamptoDate1;
  // Reindexes and packs the report catalogue and rebuilds the EOB catalogue's index. False when
  // it stopped on an error, which it has shown.
  bool FileMaintenance();
  void PackandIndex2Click();
  void Purge837filesolderthan180days1Click();
  void Purge997filesolderthan180days1Click();
  void RecoverFilesRemovedfromIndex1Click();
  void ArchiveReports1Click();
  void FixBrokenlinks1Click();
  void DeleteXML9971Click();
  void ConvertDateToTimeStamp1Click();
  void ConvertTimeStamptoDate1Click();
  // The catalogue rows of the receiver data folder dated before today minus 180 days (when
  // strictly) or on that day too, as of the clock's today.
  static db::Date ArchiveLimit();
  // Deletes the row's file in the receiver data folder, then its row (qryDelreport); a file that
  // cannot be deleted is said and keeps its row. False when something was kept.
  bool DeleteReport(const std::string& name);
  // A purge: the files of Type type and EXT ext dated on or before ArchiveLimit, with their rows.
  void PurgeOld(int type, const char* ext);
  // Copies one work-query row's file into "Archive/" (replacing a file there) with its row in
  // the archive catalogue, then removes file and row from the receiver data folder.
  void ArchiveRow(const db::Query& row);
  // Switches the catalogue's Date column to the type (Date or TimeStamp) when it has the other,
  // the inbox's table closed meanwhile.
  void SwitchDateColumn(bool toTimeStamp);
  // --- end of catalogue maintenance and archive ---------------------------------------------

  // --- X12 repairs and legacy 835 conversion (inbox/ReportRepairs.cpp) ----------------------
  QAction* FixFileExtensions1;
  QAction* StripCRLF1;
  QAction* NormalizeANSIFile1;
  QAction* AddSegmentPositions1;
  QAction* Last30days1;
  QAction* Last60Days1;
  QAction* Last90Days1;
  QAction* Last180Days1;
  QAction* All835s1;
  // Fills an empty EXT from a name of the form control number "." kind "." more (the kind its
  // three characters); a row of kind 835 becomes Type 5 and its file is stripped of line
  // breaks and rewritten one segment per line. Other names are left alone.
  void FixFileExtensions1Click();
  // After "Are you sure?": removes the line breaks of the focused row's X12 file (its EXT one of
  // the X12 kinds, or empty with a view that begins with "ISA") and shows it again.
  void StripCRLF1Click();
  // Rewrites the focused row's X12 file one segment per line and shows it again.
  void NormalizeANSIFile1Click();
  // Appends to each line of the report view its transaction set number and its position in
  // the set ("  1-5"), as acknowledgments count them (ST is 1); the envelope lines (ISA, GS, GE,
  // IEA) are not numbered. Works on a view that begins with an ISA; the file is not changed.
  void AddSegmentPositions1Click();
  // Moves the 835 files of older catalogues into the EOB catalogue; limit below 1: every row,
  // else the rows of the last limit days. The rows of 835 files go to remittance intake
  // (AddRemittance); the rows of 835s kept as XML carry their marks over to the EOBs already
  // catalogued (ConvertEobStatus). A file that fails stays with its row, and is said.
  void ConvertLegacy835s(int limit);
  // The EOB catalogue of the remittance side (the 835 viewer's conn835), linked at start-up.
  // IndexEobs points it at the ERA folder eraFolder and rebuilds the EOBS indexes.
  std::function<void(const std::string& eraFolder)> IndexEobs;
  // The marks an 835 kept as XML carries over to its EOB, and the EOB's keys.
  struct ConvertedEob {
    bool printed = false, applied = false, recorded = false, archived = false;
    std::string interchangeControl;     // ISA13
    std::string transactionSetControl;  // ST02
    db::Date paymentDate;               // BPR16
    db::Currency paymentAmount;         // BPR02
  };
  // updtConv on the ERA folder's catalogue: sets the marks of the EOBS rows with the EOB's
  // control numbers, payment date and amount; returns the number of rows changed.
  std::function<int64_t(const ConvertedEob& eob)> ConvertEobStatus;
  // Binds the EOB's marks and keys to the parameters of updtConv (prn, app, rec, arch, ic, tsc,
  // dat, pay).
  static void BindEobStatus(db::Query& updtConv, const ConvertedEob& eob);
  // --- end of X12 repairs and legacy 835 conversion -----------------------------------------

  // The folder of the catalogue in view: the receiver data folder, or its "Archive" twin in the
  // archive view. The file commands and the viewer take a row's file from it.
  std::string ViewFolder() const;
  // Whether the catalogue is open on a row.
  bool HasRow() const;
  // The file a row of that name stands for in the folder in view; "" when the name holds a
  // folder step.
  std::string FileOf(const std::string& name) const;
  // The focused row's file in the folder in view; "" without a focused row, or when the row's
  // name holds a folder step.
  std::string RowFile() const;
  // The window caption naming a row: "Post Transmit... " and the name, with "(Archived Reports)"
  // after "Post Transmit" in the archive view, so that the clerk sees which catalogue is open.
  std::string RowCaption(const std::string& fileName) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // --- end of the inbox window ----------------------------------------------------------------

 private:
  // The IBR, DPR or EBR reader on the focused row's file; a missing file is said (and counts as
  // dealt with).
  RejectionRun ReadClearinghouseReportRow();
  // "Process Selected 997" or "999" on the focused row, concluded by ConcludeRow; not run for a
  // row of another kind.
  RejectionRun ProcessSelectedAcknowledgment(const char* ext);
  // CareVuStep, telling what the run did.
  RejectionRun CareVuRun(const std::string& filename);
  // The end of a row's reading: the claims another user kept the reader from writing are named,
  // and the row is marked Processed only when the reader ran to its end and wrote every claim.
  // True when the reader ran to its end.
  bool ConcludeRow(const std::string& fileName, const RejectionRun& run);
  // One row of the batches, made current: the CAREVU step, the clearinghouse report reader or
  // the 997 step as the partner says; marked Processed when its own reader ran to its end and
  // wrote every claim, or it has none, or it is a 999 (which no batch reads).
  // False when a reader ended on an error, which ends the batch.
  bool ProcessListedRow();
  void MarkProcessed(const std::string& fileName);
  void BuildMenus();
  // A filter command: the main menu is disabled while the grid's filter is rebuilt.
  void ApplyFilter(const ui::GridFilter& filter);
  // Focuses the grid's last row (the newest) or the table's last row (the last FileName).
  void FocusGridLast();
  void FocusTableLast();
  // Asks the question and sets the mark column (Printed or Processed) in every row.
  void MarkAll(const char* mark, const char* question);
  // Sets the mark column to value in the named rows, in one transaction; a failure is shown.
  void SetMarks(const char* mark, bool value, const std::vector<std::string>& names);
  // Sets a mark column of the focused row; the grid shows it at once.
  void SetRowMark(const char* field, bool value);
  // Starts the desktop's text editor in the work folder's "temp" folder; says so when it cannot.
  void StartTextEditor();
  // Puts text on the clipboard.
  static void ToClipboard(const std::string& text);
  // Searches the report view from position for text; selects and shows it when found.
  bool FindInReport(const std::string& text, int position);
  void TakeIn(const std::string& infile, bool Archiving, const std::string& FileGroup);
  // A failure of intake: closes the Progress window, refreshes and shows the text.
  void IntakeFailed(const std::string& text);
  // Connects connIntake, creating or upgrading its catalogue on the first use.
  void OpenIntakeCatalogue();
  bool listRunning_ = false;
  // The lines of the 277CA report from the raw lines, the claim status tables held open.
  void Write277CA(const std::vector<std::string>& lines);
};

extern TfrmPostTransmit* frmPostTransmit;
