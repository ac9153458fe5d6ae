// The practice database module's creation: finding the practice, the EDI receiver and the
// receiver's account, and the receiver data folder.
#include "platform/db/Errors.h"
#include "platform/db/RemoteServer.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/os/Strings.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/RegistryHelpers.h"

namespace {

std::string ShortText(std::string text) {
  if (text.size() > kShortTextLength) text.resize(kShortTextLength);
  return text;
}

// The eligibility programs share this module; they take the receiver from their own command
// line and never remember a picked receiver for the practice.
bool RunsAsEligibilityProgram() { return os::RunningExecutablePath().find("QORVElig") != std::string::npos; }

// Every message of this kind ends a start that cannot complete: the program ends with the
// exit code of a failed start.
void EndProgram(const std::string& message) {
  ui::ShowMessage(message);
  ui::Terminate(ui::kStartFailed);
}

std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

// The four envelope identifiers of the AVAILITY clearinghouse and the statements that force them.
struct FixedIdentifier {
  const char* column;
  const char* value;
  const char* statement;
};
const FixedIdentifier kAvailityIdentifiers[] = {
    {"Interchange_ReceiverID", "030240928",
     "Update MWECR set [Interchange_ReceiverID] = '030240928' where [Code] = :rec"},
    {"Interchange_SenderID", "AV09311993",
     "Update MWECR set [Interchange_SenderID] = 'AV09311993' where [Code] = :rec"},
    {"Application_Receiver_Code", "030240928",
     "Update MWECR set [Application_Receiver_Code] = '030240928' where [Code] = :rec"},
    {"Application_Sender_Code", "AV01101957",
     "Update MWECR set [Application_Sender_Code] = 'AV01101957' where [Code] = :rec"},
};

}  // namespace

void TfrmPracticeManagement::FormCreate() {
  gRootDataPath = IncludeSlashUpper(GetMedisoftRootDataPath());
  // Without a practice folder there is no data dictionary: the path stays empty rather than
  // naming "MWDDF.ADD" in whatever folder the program happens to run in.
  auto dictionaryOf = [](const std::string& dataDir) { return dataDir.empty() ? "" : dataDir + "MWDDF.ADD"; };

  if (os::ParamCount() >= 2) {
    gDataDir = IncludeSlashUpper(os::ParamStr(2));
    gDataPath = dictionaryOf(gDataDir);
    gReceiverCode = ShortText(os::ParamStr(1));
  } else {
    gDataDir = IncludeSlashUpper(GetMedisoftCurrentPractice());
    gDataPath = dictionaryOf(gDataDir);
    if (gReceiverCode.empty()) {
      if (RunsAsEligibilityProgram()) {
        if (os::ParamCount() >= 1) gReceiverCode = ShortText(os::ParamStr(1));
      } else {
        gReceiverCode = ShortText(ReadEMCReceiver(gDataPath));
      }
    }
    // The picker is asked once: a clerk who cancels it gets the message of FinishCreation and
    // the program ends, instead of being shown the picker again and again.
    if (gReceiverCode.empty() && os::FileExists(gDataPath) && PickReceiver) {
      const std::string chosen = ShortText(PickReceiver(gDataPath));
      if (!chosen.empty()) {
        gReceiverCode = chosen;
        if (!RunsAsEligibilityProgram()) WriteEMCReceiver(gDataPath, gReceiverCode);
      }
    }
  }
  // Medisoft keeps its practices below its root data folder. Without a root data path in its
  // settings the report folders would land in whatever folder the program runs in; the
  // practice folder's parent is where Medisoft's root would be.
  if (gRootDataPath.empty() && !gDataDir.empty()) gRootDataPath = ExtractPathOf(gDataDir.substr(0, gDataDir.size() - 1));
  // A practice whose workstations are on several computers keeps the tables of its data on a
  // database server: every connection below the root data folder opens them there.
  db::remote::SetServer(os::Registry().ReadString(db::remote::kServerSettingKey, db::remote::kServerSettingValue),
                        gRootDataPath);
  FinishCreation();
}

std::string TfrmPracticeManagement::EDIRecText(const std::string& column) const {
  // A missing receiver row reads as empty in every column.
  return qryEDIRec.IsEmpty() ? std::string() : qryEDIRec.FieldByName(column).AsString();
}

void TfrmPracticeManagement::FinishCreation() {
  if (gDataPath.empty() || gReceiverCode.empty()) {
    EndProgram("This program must be executed from within the Medisoft environment. Datapath: " + gDataPath +
               " Receiver: " + gReceiverCode);
    return;
  }
  // The receiver code names the receiver options file in the practice data folder.
  if (!UsableAsFolderName(gReceiverCode)) {
    EndProgram("The EDI receiver code " + Quoted(gReceiverCode) + " cannot be used as a file name.");
    return;
  }

  try {
    connMedisoftPM.Disconnect();
    connMedisoftPM.SetConnectPath(gDataPath);
    qryOptions.Close();
    qryOptions.Open();
    gDataVersion = static_cast<int>(qryOptions.FieldByName("Data Version Number").AsInteger());
    qryOptions.Close();

    qryEDIRec.Close();
    qryEDIRec.ClearParams();
    qryEDIRec.ParamByName("cod").SetString(gReceiverCode);
    qryEDIRec.Open();
  } catch (const db::DbError& e) {
    // Nothing of the practice can be read: the start can never complete.
    EndProgram("The practice database " + gDataPath + " could not be opened.\n" + e.what());
    return;
  }

  // The partner code and the submitter ID become folder names: a value that would lead
  // outside the report root is refused before anything is written.
  std::string partner = ShortText(EDIRecText("Extra 1"));
  std::string submitter = ShortText(EDIRecText("Submitter ID 1"));
  if (submitter.empty()) submitter = kBlankSubmitterID;
  if (!UsableAsFolderName(partner)) {
    EndProgram("The EDI receiver " + gReceiverCode +
               " has a clearinghouse partner code (Extra 1) that cannot be used as a folder name: " +
               Quoted(partner));
    return;
  }
  if (!UsableAsFolderName(submitter)) {
    EndProgram("The EDI receiver " + gReceiverCode +
               " has a Submitter ID 1 that cannot be used as a folder name: " + Quoted(submitter));
    return;
  }

  const std::string domain = os::UpperAscii(ClaimMDDomain());
  if (partner == "AVAILITY" && os::UpperAscii(EDIRecText("FTPAddress")).find(domain) != std::string::npos) {
    partner = "CLAIMMD";
  }
  gPartner = partner;

  if (gPartner == "AVAILITY") {
    gAvailityCustID = EDIRecText("Extra 4");
    VerifyAvailitySetup();
  } else {
    gAvailityCustID.clear();
  }
  // GS02 of the clearinghouse files; for AVAILITY the value just forced.
  gAvailitySenderCode = ShortText(EDIRecText("Application_Sender_Code"));

  gNoPartner = gPartner.empty();
  if (gNoPartner)
    ui::ShowMessage("A clearinghouse partner must be specified in the Extra 1 of the Medisoft EDI receiver");

  gSubmitterID = submitter;
  const std::string listed = ";" + gSubmitterID + ";";
  const bool uniqueAccount =
      (gPartner == "CAREVU" && gUniquePracIDCareVuIDs.find(listed) != std::string::npos) ||
      (gPartner == "AVAILITY" && gUniquePracIDAvailityIDs.find(listed) != std::string::npos);
  gUniquePracID = uniqueAccount ? EDIRecText("Extra 5") : std::string();

  gSubmitterPassword = ShortText(EDIRecText("Submitter Password 1"));
  gFTPAddress = ShortText(EDIRecText("FTPAddress"));
  gTransmissionMode = ShortText(EDIRecText("Transmission Mode"));

  gReportDir = gRootDataPath + "Quorvane" + PathDelim + gPartner + "_" + gSubmitterID + PathDelim;
  gReceiverFilePath = EDIRecText("FilePath");

  connPostTransmit.Disconnect();
  connPostTransmit.SetConnectPath(gReportDir);
  const std::string archive = gReportDir + "Archive" + PathDelim;
  if (!os::ForceDirectories(archive)) {
    EndProgram("The folder " + archive + " could not be created.\n" + os::LastFileError());
    return;
  }
  try {
    EnsureRejectionsTable();
  } catch (const db::DbError& e) {
    EndProgram("The table Rejectionstmp could not be created in " + gReportDir + ".\n" + e.what());
  }
}

void TfrmPracticeManagement::VerifyAvailitySetup() {
  for (const FixedIdentifier& id : kAvailityIdentifiers) {
    if (EDIRecText(id.column) == id.value) continue;
    updtEDIRec.SQL.Clear();
    updtEDIRec.SQL.Add(id.statement);
    updtEDIRec.ClearParams();
    updtEDIRec.ParamByName("rec").SetString(gReceiverCode);
    updtEDIRec.ExecSQL();
  }
  updtEDIRec.SQL.Clear();
  // Everything that runs later reads the corrected values.
  qryEDIRec.Close();
  qryEDIRec.Open();
}
