/*
 * Builds the SQL of the practice utilities and runs each utility when it is chosen.
 * SetUtilityStatements fills the module's queries once, and the free functions later execute them,
 * binding parameters first where a statement has any, so it has to run before them. Questions and
 * most results go through message boxes; UpdateInsuranceForPPN instead returns its sentence to the
 * caller. Grid layouts and the support address come from the registry and need no database.
 */
#include "shell/PracticeUtilities.h"

#include <filesystem>

#include "platform/os/CommandLine.h"
#include "platform/os/Registry.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "shell/RegistryHelpers.h"

void TfrmPracticeManagement::SetUtilityStatements() {
  updtV3.SQL.Assign({"Update MWECR", "Set \"Program File\" = :setto", "where", "\"Program File\" = :setfrom"});
  updtPPN_ow.SQL.Assign({"Update MWINS", "Set \"EMC Extra 2\" = 'FY FPPN22'"});
  // Null and the empty string both count as no value, so a carrier whose field was cleared is
  // filled too.
  updtPPN_now.SQL.Assign({"Update MWINS", "Set \"EMC Extra 2\" = 'FY FPPN22'", "where", "\"EMC Extra 2\" is Null",
                          "or \"EMC Extra 2\" = ''"});
  // Each slot has its own update and its own parameter names, so a rule with the bad qualifier
  // only in slot 2 has only slot 2 changed.
  updtPinQualifiers.SQL.Assign(
      {"Update MWEDI_ID Set [Legacy Qualifier 1] = :qual1 Where [Legacy Qualifier 1] = :badqual1 and [ID Type] = "
       ":idtype1;",
       "",
       "Update MWEDI_ID Set [Legacy Qualifier 2] = :qual2 Where [Legacy Qualifier 2] = :badqual2 and [ID Type] = "
       ":idtype2;",
       "",
       "Update MWEDI_ID Set [Legacy Qualifier 3] = :qual3 Where [Legacy Qualifier 3] = :badqual3 and [ID Type] = "
       ":idtype3;"});
}

std::string UpdateInsuranceForPPN(TfrmPracticeManagement& pm, const std::string& partner) {
  if (partner != "AVAILITY")
    return "Update Insurance for PPN is for AVAILITY receivers only: nothing was changed.";
  if (ui::MessageDlg("Add \"FY FPPN22\" to Insurance Extra 2?", ui::DlgType::Information, ui::kYesNo) !=
      ui::Button::Yes)
    return "";
  // No at this second question does not cancel: it selects the statement that spares existing
  // values.
  const bool overwrite =
      ui::MessageDlg("Do you wish to overwrite existing values?", ui::DlgType::Information, ui::kYesNo) ==
      ui::Button::Yes;
  const std::int64_t changed = (overwrite ? pm.updtPPN_ow : pm.updtPPN_now).ExecSQL();
  return "\"FY FPPN22\" was put in Insurance Extra 2 of " + std::to_string(changed) +
         (changed == 1 ? " insurance carrier" : " insurance carriers") +
         (overwrite ? "." : " that had no value there.");
}

std::string RunningProgramFile() {
  return os::UpperAscii(std::filesystem::path(os::RunningExecutablePath()).filename().string());
}

void UpdateV3ReceiversToV4(TfrmPracticeManagement& pm) {
  for (const char* older : {kV3ProgramFile, kV3ProgramFile4010}) {
    pm.updtV3.ClearParams();
    pm.updtV3.ParamByName("setto").SetString(RunningProgramFile());
    pm.updtV3.ParamByName("setfrom").SetString(older);
    pm.updtV3.ExecSQL();
  }
}

void FixG2Qualifiers(TfrmPracticeManagement& pm) {
  pm.PrepareUtilityConnection();
  // Declared before the transaction and therefore destroyed after it: the transaction is over
  // before the connection drops, also when a statement throws.
  struct DisconnectAfter {
    db::Connection& connection;
    ~DisconnectAfter() { connection.Disconnect(); }
  } disconnect{pm.connMedisoftPMMU};
  // Provider rules (ID type 2) and practice rules (1) change together or not at all.
  db::Connection::Transaction change(pm.connMedisoftPMMU);
  db::Query& q = pm.updtPinQualifiers;
  // Every pass binds nine parameters, three for each slot, and runs all three updates for one ID
  // type.
  for (int idType : {2, 1}) {
    q.ClearParams();
    for (const char* n : {"1", "2", "3"}) {
      q.ParamByName(std::string("qual") + n).SetString("G5");
      q.ParamByName(std::string("badqual") + n).SetString("G2");
      q.ParamByName(std::string("idtype") + n).SetInteger(idType);
    }
    q.ExecSQL();
  }
  // Reached only when both passes succeeded; an exception in either one leaves before the commit
  // and the message.
  change.Commit();
  ui::ShowMessage("Update complete.");
}

void RemoveGridSettings() {
  if (ui::MessageDlg("Are you sure you want to remove custom grid settings for all windows?",
                     ui::DlgType::Confirmation, ui::kYesNo) != ui::Button::Yes)
    return;
  // The erase call stands to the left of && so that it runs even after a failure: if the first
  // layout fails, the other two are still tried and the result stays false.
  bool erased = true;
  for (const char* layouts : {"frmPostTransmit\\GridSettings", "frm835View\\GridSettings",
                              "frm835AutoPost\\GridSettings"})
    erased = EraseProductRegSection(layouts) && erased;
  // A registry that could not be written has said so already; the layouts are still there.
  if (erased) ui::ShowMessage("Restart the program to finish reseting default grid settings.");
}

void SetICD10EffectiveDates(TfrmPracticeManagement& pm) {
  if (ui::MessageDlg("Would you like to change your ICD 10 effective date to Oct 1, 2015 for all your insurances?",
                     ui::DlgType::Information, ui::kYesNo) != ui::Button::Yes)
    return;
  pm.UpdateDiagVer.ExecSQL();
}

std::string OnlineSupportUrl() { return os::Registry().ReadString("Software\\Quorvane", "Online Support"); }

// An empty address never reaches open; the clerk is told which registry value to fill in.
void OpenOnlineSupport(const std::function<bool(const std::string&)>& open) {
  const std::string url = OnlineSupportUrl();
  if (url.empty()) {
    ui::ShowMessage(
        "The address of the online support web site is not set up on this workstation "
        "(\"Online Support\" of the registry key Software\\Quorvane).");
    return;
  }
  if (!open(url)) ui::ShowMessage("The web browser could not be started to open " + url + ".");
}
