#pragma once
// The 835 viewer: the EOB catalogue of the receiver, from which the clerk reviews, prints and
// posts remittances. Created once at start-up and kept until the program ends.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/net/Http.h"
#include "platform/ui/LayoutGrid.h"
#include "platform/ui/Form.h"

struct ClaimFilter;

// The columns of the carrier drop-down of the grid, from the practice's carrier list.
inline constexpr const char* kCarrierListColumns[] = {"Code", "Name",  "Street 1", "Street 2",
                                                      "City", "State", "Zip Code"};

class Tfrm835View : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835View(QWidget* parent = nullptr);

  // Shows the viewer on the EOB catalogue of the folder Datapath (the archive catalogue
  // with Archive); ERAPath becomes the inbox's 835 export folder.
  void ViewReports(const std::string& Datapath, const std::string& ERAPath, bool Archive);
  // Downloads the adjustment, remark and claim status code tables into the report root.
  void UpdateERASupport();

  // ---- EOB catalogue and 835 intake ----

  // Run once by the constructor (the program creates the viewer after the practice context
  // is complete): points connVelkar at the practice tables folder and conn835 at the ERA
  // folder (gReportDir + "835/"), and creates the catalogue EOBS and the posting set-up tables
  // where they are missing. Without a practice context (no gReportDir or gDataDir) it does
  // nothing; a failure is shown as a message.
  void FormCreate();

  // Remittance intake: catalogues every transaction set of the 835 file inFile (one segment
  // per line; fDel its element separator, sEnd its segment terminator or NUL; eDel is not
  // used) as an EOB in the EOBS table of the folder inPath (the ERA folder) and moves the file
  // there (eobs::CatalogueFile). Also adds the later columns of APADJS and APREMS. Leaves
  // conn835 disconnected. Throws std::exception with a text for the clerk: nothing catalogued
  // and the file left where it was (eobs::CatalogueError), or the file stored with some
  // unfinished transaction sets not catalogued (eobs::IncompleteTransactionSets).
  void AddFile(const std::string& inFile, const std::string& inPath, char fDel, char eDel, char sEnd);

  // ---- 835 reader ----

  // Reads the transaction set TransactionSet (ST02) of the interchange InterchangeControl
  // (ISA13) of the stored 835 file inFile into the working folder of the EOB fID (its catalogue
  // ID), which the caller has created empty. PMInsuranceCode, the EOB's Medisoft carrier
  // (possibly empty), goes into the insurance-code columns and chooses the carrier's code
  // mappings (APADJS, APREMS), to which the reading adds the missing rows.
  //
  // A reading is all or nothing: the working tables and every row are written in one
  // transaction, which commits only when the whole set has been read. Returns True then.
  // Anything else (a value that does not convert, too short a segment, a file without the set
  // or without a usable ISA, a missing code table) throws std::runtime_error whose text names
  // the file and, for a bad segment, the segment and its line; nothing is left in the folder.
  // Leaves conn835Post connected; the Progress window is closed either way.
  bool ReadIn835(const std::string& inFile, const std::string& TransactionSet, const std::string& InterchangeControl,
                 const std::string& PMInsuranceCode, int64_t fID);
  // The reading itself, of an 835 text held in memory, into the database conn835Post points at
  // (a working folder, or one in memory): all or nothing as above. Throws std::runtime_error
  // (or db::DbError) whose text says what is wrong, without the file's name; conn835Post and
  // connVelkar are then as they were.
  void ReadEob(std::string_view content, const std::string& TransactionSet, const std::string& InterchangeControl,
               const std::string& PMInsuranceCode);
  // The same from a stream of size bytes. path, when not empty, names the stored file the
  // stream reads: a set whose place a reading of the unchanged file found before is read from
  // there, and the places of the sets this reading passes are kept for the next.
  void ReadEobFrom(std::istream& in, uint64_t size, const std::string& path, const std::string& TransactionSet,
                   const std::string& InterchangeControl, const std::string& PMInsuranceCode);

  // EOB preparation, for Apply, Record and print: when the working folder of the EOB id holds
  // no reading yet, creates it and reads the EOB (from fileName in the ERA folder) into it;
  // a folder read before only gets the columns of later versions. True when the folder holds
  // the EOB's reading. False after the clerk was shown why not; no working folder is left
  // behind then, so the next try reads afresh. Leaves conn835Post disconnected.
  bool PrepareEob(int64_t id, const std::string& fileName, const std::string& InterchangeControl,
                  const std::string& TransactionSet, const std::string& PMInsuranceCode);

  // The ERA folder: the receiver data folder's "835" folder.
  static std::string EraFolder();
  // The working folder of the EOB id: the ERA folder + id, with "-" and the chart prefix when
  // the ERA options use one.
  std::string EobWorkingFolder(int64_t id) const;

  // The reader's statements on conn835Post (the working folder) and connVelkar (APADJS, APREMS).
  db::Query mkAutopostTables, addERA1000, addERA2100, add2110, addREF, addPER, addQTY, addAMT, addDTM, addMOA,
      addLQ, addPLB, add2100CAS, add2110CAS, qryADJCodes, addADJCode, updtADJCode, qryRemarkCodes, addREMCode;
  db::Query qryAPADJS, addAPADJS, qryAPREMS, addAPREMS;
  // The EOB's insurance code into every row of the working folder (:cod).
  db::Query updtWorkingInsCode;

  // The ERA folder's tables (catalogue and archive); other subsystems use it with
  // qryIndexEOBs (rebuilding the catalogue's indexes) and updtConv (the status of converted
  // EOBs).
  db::Connection conn835;
  // An EOB working folder (the ERA folder's "Post/" until an EOB is chosen).
  db::Connection conn835Post;
  // The practice tables folder: the posting set-up tables.
  db::Connection connVelkar;

  db::Query qryAddFile;            // one catalogue row
  db::Query qryIndexEOBs;          // the nine indexes of EOBS
  db::Query updtConv;              // flags of the rows of one converted transaction set
  db::Query delChecks;             // the rows of one stored file
  db::Query updtAllPrinted;        // every row printed
  db::Query updtArchive;           // Archived by payment date (180 days)
  db::Query qryFixArchivedStatus;  // Archived False where null
  db::Query qryAddArchiveIDXID;    // the unique IDXID index of EOB_ARCHIVE

  // The catalogue (EOBS or EOB_ARCHIVE) behind the grid, in PaymentDate, PayerName order.
  db::Table tblReports;
  // The practice's insurance carriers and the payer and carrier set-up rows.
  db::Table tblMWINS, tblPayerIDs, tblInsuranceCodes;

  // ---- The clerk's commands on the focused EOB ----
  //
  // A command works on the EOB focused when it starts, by its catalogue ID, to its end: saving a
  // value into the EOB's row reads the grid again, and when the grid's filter then hides the row
  // the grid focuses another EOB, but the command goes on with its own.

  // The ID of the focused row's EOB (a row is focused), the catalogue standing on its row.
  int64_t FocusedEob();
  // The catalogue on the row of the EOB id, whatever row the grid focuses. Throws
  // std::runtime_error when the EOB is no longer in the catalogue.
  void GoToEob(int64_t id);
  // The catalogue back on the row the grid focuses, as the other commands expect it.
  void FollowGrid();
  // The EOB's insurance code: an empty MedisoftInsuranceCode is taken from the PAYERIDS row of
  // the EOB's payer (PayerID, PayerSecondID, BPR10 and TRN03 all equal; an empty value matches an
  // empty or null one) and saved in the catalogue row. Returns the code, empty when none is known.
  std::string ResolveInsuranceCode(int64_t id);
  // Adds the default InsuranceCodes row of insCode when it has none.
  void SaveInsuranceDef(const std::string& insCode);
  // The carrier picked in the grid's MedisoftInsuranceCode cell: the EOB's working tables, when
  // it has them, and the PAYERIDS row of its payer get the code, and the carrier its
  // InsuranceCodes row. True when the grid may store the code.
  bool InsuranceCodePicked(const std::string& code);
  // The carrier list (with carrierNames), PAYERIDS and InsuranceCodes opened again.
  void OpenCarrierTables();
  // Every top-level menu and every tool bar button enabled (stat) or disabled.
  void DisableButts(bool stat);
  // EOB preparation for the auto-post window: PrepareEob for the EOB id, then the auto-post
  // window opened on its working folder, the claims collapsed and the payment date set. False
  // after the clerk was told why not.
  bool PrepareForAutopost(int64_t id, const std::string& insCode);
  // The catalogue row of the EOB id takes the value, and the grid shows it; the catalogue stays
  // on that row.
  void SaveEobValue(int64_t id, const char* field, const db::Value& value);
  // After the auto-post window: its EOB tables and connections closed, the carrier tables read again.
  void AutopostDone();
  // Runs use(id) with the auto-post window open on the working tables (read first when they are
  // not yet) of the focused EOB id, for the EOB's insurance code; without one the clerk is told
  // and nothing runs. withDefaults: the carrier gets its InsuranceCodes row first. However use
  // ends, the auto-post window is left as AutopostDone leaves it.
  void WithPreparedEob(bool withDefaults, const std::function<void(int64_t id)>& use);
  // "Apply 835/EOB": review and posting of the focused EOB in the auto-post window, under a
  // record lock on its catalogue row so that two workstations cannot apply it at once.
  void tbApplyClick();
  // "Record 835/EOB": records the primary payer's adjudication of the focused EOB.
  void tbRecordClick();
  // View > "Refresh": the catalogue read again, the same EOB focused, the grid's filter kept; a
  // list closed by an archive run is opened again, the last EOB focused.
  void Refresh1Click();
  // "Setup 835/EOB options": the ERA options, then the carrier list read again.
  void tbSetupClick();

  // ---- File commands on the focused EOB's stored 835 file (EraViewerFiles.cpp) ----

  // The stored 835 file of the focused EOB: the ERA folder + its FileName (as the folder spells it);
  // "" without a focused row. Throws std::runtime_error with a text for the clerk when the
  // FileName names no file of the ERA folder itself (eobs::CheckStoredFileName).
  std::string StoredFile() const;
  // "Searches for 835 file containing given text.": the find dialog; each Find Next looks for the
  // text in the stored files of the following rows.
  void tbSearchClick();
  // "Show Only Checks From Same File As Selected EOB".
  void ShowOnlyChecksFromSameFile1Click();
  // "Copy File to...".
  void CopyFileto1Click();
  // "Open 835 File": the stored file in the Information window.
  void Open835File1Click();
  // "Export 835 file": the stored file into the inbox's ERA export folder.
  void Export835file1Click();
  // "Open Working Directory".
  void OpenWorkingDirectory1Click();
  // "Copy File and Delete Associated Checks".
  void CopyFileAndDeleteAssociatedChecks1Click();

  // The carriers' names by code, read with the carrier list, for the grid's carrier column, and
  // the column's drop-down list: each carrier in code order with its name and address.
  std::map<std::string, std::string> carrierNames;
  std::vector<ui::GridChoice> carrierChoices;

  // Tool bar (named by their hints; the last button has none and closes the window).
  QToolBar* ToolBar1;
  QAction* tbApply;   // "Apply 835/EOB"
  QAction* tbRecord;  // "Record 835/EOB"
  QAction* tbSetup;   // "Setup 835/EOB options"
  QAction* tbSearch;  // "Searches for 835 file containing given text."
  QAction* tbClose;
  // The menus.
  QMenuBar* MainMenu1;
  QMenu* View1;
  QMenu* Tools1;
  QAction* Refresh1;
  QAction* UpdateERASupportData1;
  // "Archive EOBs Older than 180 days": offered only while the viewer shows EOBS.
  QAction* ArchiveEOBs1;
  // The grid's context menu.
  QMenu* pmGrid;
  QAction* CopyFileto1;
  QAction* Open835File1;
  QAction* Export835file1;
  QAction* ShowOnlyChecksFromSameFile1;
  QAction* OpenWorkingDirectory1;
  QAction* CopyFileAndDeleteAssociatedChecks1;

  ui::LayoutGrid* grdReports;
  // The grid's columns: those of the catalogue's columns the grid shows (all while it is closed).
  void DesignGrid();
  // The grid's layout in the registry: restored when the window shows, stored when it closes.
  static constexpr const char* kLayoutKey = "Software\\Quorvane\\frm835View\\";
  static constexpr const char* kLayoutValue = "GridSettings";

 protected:
  void showEvent(QShowEvent* event) override;

 public:
  void done(int result) override;

  // ERA code tables download (remittance/EraCodeTables*.cpp). UpdateERASupport (above) fetches
  // a whole set of the five code tables from the update service into a staging folder, checks it, keeps
  // it in the download folder as the last good set and replaces the tables of gReportRoot with
  // it in one transaction (CopyERASupport(false)). Anything that fails leaves the tables and the
  // last good set as they were and throws std::runtime_error with a text for the clerk. The
  // viewer's commands are disabled meanwhile and the Progress window shows each file; a second
  // download started meanwhile (this one or DownloadFixPax) is refused.
  //
  // Supplies the code tables from the download folder's last good set: with nooverWrite only
  // those gReportRoot lacks (at program start; a failure is shown as a message and start-up goes
  // on), else all five (a failure throws std::runtime_error).
  void CopyERASupport(bool nooverWrite);
  // Downloads the remittance companion program into the download folder and copies it into the
  // program folder unless one is there already. A failed download throws std::runtime_error.
  void DownloadFixPax();
  // Tools > "Update ERA Support Data": UpdateERASupport, its failure or its success shown as a
  // message.
  void DownloadERAAdjReasonCodes1Click();
  // The HTTP component's progress: the Progress window's current-item gauge.
  void httpConnProgress(std::int64_t Position, std::int64_t Total);
  // The HTTP component of the downloads.
  net::HttpClient httpConn;
  // How long storing the code tables waits for another workstation that is writing them.
  int CodeTablesLockWaitMs = 10000;

  // ---- Printing (EraViewerPrint.cpp) ----
  // Each print prepares the focused EOB (its insurance code first: without one the clerk is told
  // and nothing prints) and closes the auto-post window's connections again afterwards.
  void BuildPrintCommands();
  // The EOB print of the claims the filter selects (all without one); a filter that selects none
  // says so. The EOB is marked Printed only when the clerk printed from the preview.
  void Print835(const ClaimFilter& filter);
  // Tool bar "Print 835/EOB": the EOB print of every claim, the viewer at normal size meanwhile.
  void tbPrintClick();
  // Print > "Print EOB Legend": the EOB's adjustment and remark codes with their descriptions.
  void PrintEOBLegend1Click();
  QAction* tbPrint;
  QMenu* Print1;
  QAction* PrintEOBLegend1;
  QAction* PrintDeniedClaims1;
  QAction* PrintClaimReversals1;
  QAction* PrintSecondaryPaymentsOnly1;

  // ---- Archive and maintenance (EraViewerMaintenance.cpp) ----

  // The maintenance actions of the tool bar, the Tools menu and the grid's context menu; run
  // once by the constructor after the context menu is built.
  void BuildMaintenanceCommands();
  // The focused EOB's catalogue row held in hold for this workstation (the lock Apply takes). A
  // row another workstation holds: "This EOB appears to be locked by another user." and false.
  bool HoldEob(std::optional<db::RecordHold>& hold);
  // "Archive EOBs Older than 180 days": the Archived marks set by payment date, then every
  // archived catalogue row moved into EOB_ARCHIVE, each in a transaction of its own (in one
  // table, never both or neither). A row another workstation holds stays and is named at the
  // end; an error stops the run after the rows moved so far and is shown with how far it got.
  // The catalogue is packed and the viewer's list stays closed until View, Refresh; the run ends
  // with a message saying how many EOBs it moved and how to see the catalogue again.
  void ArchiveEOBs1Click();
  // The archive run's Archived marks by payment date (updtArchive's rule), row by row: a row
  // another workstation holds keeps its mark. Returns the IDs of those held rows that the rule
  // would have marked for the archive.
  std::vector<int64_t> SetArchiveMarks();
  // "Archive Check" / "Delete Report": the EOB's working tables deleted (as below), then the
  // EOB marked Archived.
  void tbDeleteReportClick();
  // "Delete Working Tables": the focused EOB's working folder deleted, under the EOB's lock.
  void DeleteWorkingTables1Click();
  // The working folder of the focused EOB deleted: its tables, then the folder; a folder that
  // keeps other files stays and is opened for the clerk. The caller holds the EOB's row.
  void DeleteWorkingTables();
  // Tools > Mark.
  void MarkAllPrinted1Click();
  void FixArchivedStatus1Click();
  // Archived set to archived in every row the grid lists (its filter and order), none other.
  void MarkListArchived(bool archived);
  // "Hide Archived EOBs", and the same filter when the viewer opens with the option; shownAs is
  // the filter bar's text.
  void HideArchived(const std::string& shownAs);
  // Tools > Fixes > "Change Transaction Note Type": statement notes become internal transaction
  // notes in the practice's transactions.
  void ChangeTransactionNoteType1Click();
  // Opens a folder for the clerk (the desktop's opener; tests replace it).
  std::function<bool(const std::string&)> OpenFolder;

  QAction* tbDeleteReport;  // "Delete Report" (caption "Archive Check")
  QAction* DeleteReport1;   // the grid's "Delete Report"
  QAction* DeleteWorkingTables1;
  QMenu* Mark1;
  QAction* MarkAllPrinted1;
  QAction* FixArchivedStatus1;
  QAction* MarkThisListArchived1;
  QAction* UnmarkThisListArchived1;
  QAction* HideArchivedEOBs1;
  QMenu* Fixes1;
  QAction* ChangeTransactionNoteType1;
};

extern Tfrm835View* frm835View;
