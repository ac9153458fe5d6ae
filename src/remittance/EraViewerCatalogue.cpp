// The 835 viewer's creation of the EOB catalogue, remittance intake and the opening of the
// viewer over the catalogue or its archive.
#include <stdexcept>

#include "claims/EmcTables.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "remittance/EobCatalogue.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/PostingSetupTables.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"

namespace {

// Disconnects first, so a connection still open on the old folder is not carried over to the new
// path.
void PointAt(db::Connection& conn, const std::string& path) {
  conn.Disconnect();
  conn.SetConnectPath(path);
}

}  // namespace

void Tfrm835View::FormCreate() {
  if (gReportDir.empty() || gDataDir.empty()) return;  // no practice context: nothing to create
  ui::ShowingErrors([this] {
    PointAt(connVelkar, emc::TablesFolder());
    PointAt(conn835, Tfrm835View::EraFolder());
    // The folder has to exist before the catalogue can be created in it. The exception skips the
    // remaining creation steps and is shown to the clerk by ShowingErrors.
    if (!os::ForceDirectories(Tfrm835View::EraFolder())) {
      throw std::runtime_error("The ERA folder " + Tfrm835View::EraFolder() +
                               " cannot be created: " + os::LastFileError());
    }
    eobs::CreateCatalogueWhenMissing(conn835);
    conn835.Disconnect();
    postingsetup::CreateMissing(connVelkar, emc::TablesFolder());
  });
  // Code tables this practice lacks come from the last good downloaded set.
  CopyERASupport(true);
}

// Files the EOB in the catalogue of inPath, whichever folder conn835 served before. Errors go on
// to the caller, unlike in FormCreate and ViewReports, which show them.
void Tfrm835View::AddFile(const std::string& inFile, const std::string& inPath, char fDel, char /*eDel*/,
                          char sEnd) {
  PointAt(conn835, IncludeSlashUpper(inPath));
  try {
    // The set-up tables of an older version get their later columns.
    if (!gDataDir.empty() && os::DirectoryExists(emc::TablesFolder())) {
      PointAt(connVelkar, emc::TablesFolder());
      try {
        postingsetup::UpgradeAdjustments(connVelkar);
        postingsetup::UpgradeRemarks(connVelkar);
      } catch (const std::exception& e) {
        connVelkar.Disconnect();
        // Wrapped so that the message names the folder at fault. The throw also keeps the file
        // from being catalogued while the set-up tables are out of date.
        throw eobs::CatalogueError("The posting set-up tables in " + emc::TablesFolder() +
                                   " cannot be brought up to date: " + e.what());
      }
      connVelkar.Disconnect();
    }
    eobs::CatalogueFile(conn835, qryAddFile, inFile, inPath, fDel, sEnd);
  } catch (...) {
    // Success and failure both leave conn835 disconnected, so the catalogue is not held open
    // between files.
    conn835.Disconnect();
    throw;
  }
  conn835.Disconnect();
}

void Tfrm835View::ViewReports(const std::string& Datapath, const std::string& ERAPath, bool Archive) {
  if (Showing()) Close();
  ArchiveEOBs1->setEnabled(!Archive);
  // The table is closed and the grid emptied before the connections move to other folders below.
  tblReports.Close();
  grdReports->Reload();

  // An error in any step is shown and makes opened false; the window then stays hidden, but the
  // clean-up at the end still runs.
  const bool opened = ui::ShowingErrors([&] {
    const std::string folder = IncludeSlashUpper(Datapath);
    PointAt(conn835, folder);
    if (Archive) eobs::CreateArchiveWhenMissing(conn835);
    PointAt(conn835Post, folder + "Post" + PathDelim);
    PointAt(connVelkar, emc::TablesFolder());
    if (frm835Autopost) {
      // Follows the ERA folder, whereas conn835Post above follows Datapath, so the two differ when
      // the viewer opens over another folder.
      PointAt(frm835Autopost->connAutopostDir, Tfrm835View::EraFolder() + "Post" + PathDelim);
      PointAt(frm835Autopost->conn835APMedisoft, gDataPath);
    }
    if (frmPostTransmit) frmPostTransmit->ERAExportDir = IncludeSlashUpper(ERAPath);

    OpenCarrierTables();
    tblReports.TableName = Archive ? "EOB_ARCHIVE" : "EOBS";
    // Done before Open, so the table is opened with whatever this adds.
    eobs::AddArchivedWhenMissing(conn835, tblReports.TableName);
    tblReports.Open();
    postingsetup::UpgradeAdjustments(connVelkar);
    DesignGrid();
    grdReports->Reload();
    const bool hide = frm835Setup && frm835Setup->cbHideArchive->isChecked();
    if (hide) {
      HideArchived("Not Archived");
    } else {
      grdReports->ClearFilter();
      grdReports->FocusLast();
    }
  });

  if (opened && gSubmitterID.empty()) ui::ShowMessage("Submitter ID was not properly identified.");
  // Returns only when the viewer is closed, so the lines below are its clean-up. Without a
  // submitter ID the viewer is not shown, and the same clean-up follows the message.
  if (opened && !gSubmitterID.empty()) ShowModal();
  if (Showing()) Close();
  tblReports.Close();
  grdReports->Reload();
  conn835Post.Disconnect();
  conn835.Disconnect();
}
