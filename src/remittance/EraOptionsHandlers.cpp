// "835 Remittance Application Setup": loading and saving the ERA options, the posting set-up
// grids and the window's events.
#include <exception>

#include "platform/os/Files.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraCodeTables.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/SettingsFiles.h"
#include "shell/SetupWindow.h"

namespace {

// Why the companion program did not start.
std::string NotStarted(const std::string& program) {
  if (!os::FileExists(program))
    return "The remittance companion program " + program + " is missing, so it cannot be started.";
  return "The remittance companion program " + program +
         " could not be started on this computer. It is a Windows program: run it on a Windows "
         "workstation of the practice.";
}

}  // namespace

bool ChartPrefixOffered(const std::string& submitterID) {
  return !submitterID.empty() && std::string(kChartPrefixSubmitterIDs).find(submitterID) != std::string::npos;
}

void Tfrm835Setup::SaveINI(const std::string& infile, int cTag) { settings_.Save(infile, cTag); }

void Tfrm835Setup::LoadINI(const std::string& fName, const std::string& infile, int cTag, int cTagBase) {
  settings_.Load(fName, infile, cTag, cTagBase);
}

bool Tfrm835Setup::SaveGridEdits() {
  const bool carriers = grdInsuranceCodes->PostEdit();
  const bool mappings = grdAPADJS->PostEdit();
  return carriers && mappings;
}

void Tfrm835Setup::btnSaveClick() {
  if (!SaveGridEdits()) return;
  const std::string file = ReceiverOptionsFile();
  const bool saved = ui::ShowingErrors([&] {
    SaveINI(file, kEraOptionsTag);
    SaveINI(file, kEraOptionsCheckedTag);
  });
  // A file that cannot be written keeps the window open with the clerk's changes.
  if (saved) SetModalResult(ui::ModalResult::OK);
}

void Tfrm835Setup::btnCancelClick() {
  // Cancel throws away changed options, not the set-up tables' edits: those are written whichever
  // way the window closes. One that cannot be written keeps the window open with it, the options
  // as the clerk left them.
  if (!SaveGridEdits()) return;
  // The main window's start-up timer completes the practice context meanwhile; a program that
  // is ending stops waiting and loads nothing.
  if (!ui::WaitProcessingMessages([] { return !gDataDir.empty() && !gReceiverCode.empty(); })) return;
  const std::string file = ReceiverOptionsFile();
  LoadINI(objectName().toStdString(), file, kEraOptionsTag, kEraOptionsTagBase);
  LoadINI(objectName().toStdString(), file, kEraOptionsCheckedTag, kEraOptionsTagBase);
  if (Showing()) SetModalResult(ui::ModalResult::Cancel);
}

void Tfrm835Setup::FormCreate() { btnCancelClick(); }

void Tfrm835Setup::FormShow() {
  PageControl1->setCurrentWidget(tsOptions);
  cbRecordAdjIUOClick();

  if (frm835Autopost) {
    Tfrm835Autopost& autopost = *frm835Autopost;
    try {
      // Rows another workstation or the 835 reader added since the last showing appear.
      grdInsuranceCodes->SetTable(nullptr);
      for (db::Table* table : {&autopost.tblInsuranceCodesSetup, &autopost.tblAPADJSSetup}) {
        table->Close();
        table->Open();
      }
      grdInsuranceCodes->SetTable(&autopost.tblInsuranceCodesSetup);
      grdInsuranceCodes->Reload();  // the first carrier is focused: its mappings show below
    } catch (const std::exception& e) {
      ui::ShowMessage("The posting set-up tables could not be opened: " + std::string(e.what()));
    }
    try {
      autopost.qryAllTypesSetup.Close();
      autopost.conn835APMedisoft.Disconnect();
      autopost.conn835APMedisoft.SetConnectPath(gDataPath);
      autopost.qryAllTypesSetup.Open();
    } catch (const std::exception& e) {
      ui::ShowMessage("The practice's adjustment codes could not be read: " + std::string(e.what()));
    }
  }

  if (ChartPrefixOffered(gSubmitterID)) {
    cbUsePrefix->setEnabled(true);
    cbUsePrefixClick();
  } else {
    // The checked state stays: saving now stores it with an empty prefix.
    edtPrefix->clear();
    cbUsePrefix->setEnabled(false);
    edtPrefix->setEnabled(false);
  }
}

void Tfrm835Setup::ShowCarrierMappings() {
  // A mapping being edited belongs to the carrier left behind. When it cannot be written the
  // clerk was told so, and it is dropped rather than written under another carrier.
  if (!grdAPADJS->PostEdit()) grdAPADJS->CancelEdit();
  db::Table* mappings = frm835Autopost ? &frm835Autopost->tblAPADJSSetup : nullptr;
  const int row = grdInsuranceCodes->FocusedRow();
  try {
    if (!mappings || !mappings->Active() || row < 0) {
      grdAPADJS->SetTable(nullptr);
      return;
    }
    const std::string carrier = grdInsuranceCodes->Text(row, "InsuranceCode");
    mappings->SetRange({db::Value(carrier)}, {db::Value(carrier)});
    if (grdAPADJS->Table() != mappings) grdAPADJS->SetTable(mappings);
    grdAPADJS->Reload();
  } catch (const std::exception& e) {
    grdAPADJS->SetTable(nullptr);
    ui::ShowMessage("The adjustment codes of the carrier could not be read: " + std::string(e.what()));
  }
}

void Tfrm835Setup::done(int result) {
  if (!SaveGridEdits()) return;
  ui::Form::done(result);
}

void Tfrm835Setup::cbRecordAdjClick() {
  cbRecordAdjIUO->setEnabled(cbRecordAdj->isChecked());
  if (!cbRecordAdj->isChecked()) cbRecordAdjIUO->setChecked(false);
}

void Tfrm835Setup::cbRecordAdjIUOClick() {
  if (cbRecordAdjIUO->isChecked() && Showing()) ui::ShowMessage(kInternalUseOnlyMessage);
}

void Tfrm835Setup::cbUsePrefixClick() { edtPrefix->setEnabled(cbUsePrefix->isChecked()); }

void Tfrm835Setup::ShowPaxFixButton1Click() { btnPaxFix->setVisible(true); }

void Tfrm835Setup::btnPaxFixClick() {
  const std::string wanted = GetExeDir() + codetables::kFixPaxProgram;
  try {
    codetables::EnsureFolder(codetables::DownloadFolder());
    // The program folder's copy counts in whatever letter case it is stored.
    if (!os::FileExists(os::MatchFileCase(wanted))) {
      if (!frm835View) throw std::runtime_error("The 835 viewer is not ready to download the program.");
      frm835View->DownloadFixPax();
    }
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    return;
  }
  FileRun standIn;
  FileRun& run = frmSetup ? frmSetup->RunFixPax : standIn;
  run.Parameters.clear();
  run.FileName = os::MatchFileCase(wanted);
  if (!run.Execute()) ui::ShowMessage(NotStarted(run.FileName));
}
