// The build driver BuildAnsiFile and the components the two claim builders share.
#include "claims/ClaimBuilder.h"

#include <filesystem>
#include <initializer_list>
#include <stdexcept>

#include "claims/ClaimOptionsWindow.h"
#include "claims/ClaimStatements.h"
#include "claims/DiagnosisCodes.h"
#include "claims/EmcTables.h"
#include "claims/Loop2010Rules.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/PracticeUtilities.h"
#include "shell/ProgressWindow.h"

namespace {

// The page caches of a build's connections, in KiB. The practice's cache holds the upper pages
// of the tables and indexes a claim is looked up by, so that a claim reads from the file little
// more than its own rows (a quarter of it read the lookups' paths again: about six reads of the
// file a claim against three); a practice with years of claims, remittances and a million
// ledger rows has deeper indexes, whose upper pages need the 4 MB. Both stay fixed: a build's
// memory is the same for a large practice as for a small one.
constexpr int kPracticePageCacheKiB = 4096;
constexpr int kWorkPageCacheKiB = 256;


void CopyLines(db::Query& q, const db::SqlLines& from) {
  q.Close();
  q.SQL.Clear();
  for (int i = 0; i < from.Count(); ++i) q.SQL.Add(from[i]);
}


// Whether the partner code occurs in the list text (the partners that build for the current
// receiver only).
bool SingleReceiverPartner(const std::string& partner) {
  return std::string(";TMHP;P2PLINK;").find(partner) != std::string::npos;
}

}  // namespace

ClaimBuilder::ClaimBuilder(const ClaimBuilderKind& kind)
    : qryEDIReceiver(&connDatapath),
      qryReceivers(&connDatapath),
      qryBillingProvider(&connDatapath),
      qryClaim(&connDatapath),
      qryClaimCount(&connDatapath),
      qryMWINS(&connDatapath),
      qryPractice(&connDatapath),
      qryDetail(&connDatapath),
      qryBadInsured1(&connDatapath),
      qryBadInsured2(&connDatapath),
      qryCustomData(&connDatapath),
      qryUBF(&connDatapath),
      qryUBDefaults(&connDatapath),
      qryDiagnosis(&connDatapath),
      qryPlaceOfService(&connDatapath),
      qryEDI_ID_prv(&connDatapath),
      qryEDI_ID_pra(&connDatapath),
      qryMWPHY(&connDatapath),
      qryProviderClass(&connDatapath),
      qryOtherInsurance(&connDatapath),
      updtNullFacility(&connDatapath),
      qryRefProv(&connDatapath),
      qryEDI_ID_ref(&connDatapath),
      qryFacility(&connDatapath),
      qryTrnEDINotes(&connDatapath),
      mkEMCTables(&connVelkar),
      updtClaimNullFacility(&connVelkar),
      tblEMCProviders(&connVelkar, "Providers"),
      tblEMCClaims(&connVelkar, "Claims"),
      tblEMCTransactions(&connVelkar, "Transactions"),
      kind_(kind) {
  // The practice database is opened from its path at every build, never created here.
  connDatapath.AllowCreate = false;
  // A build reads the practice's rows once and writes its work rows once: fixed page caches keep
  // its memory the same for a large practice as for a small one.
  connDatapath.PageCacheKiB = kPracticePageCacheKiB;
  connVelkar.PageCacheKiB = kWorkPageCacheKiB;
  // The work tables are the build's own while it writes them: no record locks.
  for (db::Table* work : {&tblEMCProviders, &tblEMCClaims, &tblEMCTransactions}) work->RecordLocks = false;
  mmoReceivers.Assign(claimsql::Receivers());
  mmoBillingProvider.Assign(claimsql::BillingProviders(kind.form, false));
  mmoBillingProvider2.Assign(claimsql::BillingProviders(kind.form, true));
  mmoClaim.Assign(claimsql::Claims(kind.form, false));
  mmoClaim2.Assign(claimsql::Claims(kind.form, true));
  // The groups and each group's claims are read as they are written: a build of any size holds
  // one group and one claim at a time.
  qryBillingProvider.UniDirectional = true;
  qryClaim.UniDirectional = true;
  qryEDIReceiver.SQL.Assign(claimsql::EDIReceiver());
  qryMWINS.SQL.Assign({"Select * From MWINS", "Where", " Code = :cod"});
  qryPractice.SQL.Assign({"Select *", "From MWPRA"});
  qryBadInsured1.SQL.Assign(claimsql::BadInsured(1));
  qryBadInsured2.SQL.Assign(claimsql::BadInsured(2));
  qryCustomData.SQL.Assign({"Select *", "From MWCCD", "Where", " \"Case Number\" = :cas"});
  qryUBF.SQL.Assign(
      {"Select * From MWUBF", "Where", " \"Chart Number\" = :chart", "and \"Case Number\" = :case"});
  qryUBDefaults.SQL.Assign(claimsql::UBDefaults());
  mmoDiagnosisCodes.Assign(diagcodes::DiagnosisStatement(kind.form));
  qryFirstLastDOS.SQL.Assign(diagcodes::FirstLastDOSStatement());
  qryEDI_ID_fac.SQL.Assign(RuleStatement());
  qryEDI_ID_prv.SQL.Assign(RuleStatement());
  qryEDI_ID_pra.SQL.Assign(RuleStatement());
  qryMWPHY.SQL.Assign({"Select * From MWPHY", "Where", " Code = :cod"});
  qryProviderClass.SQL.Assign({"Select * From MWPCL", "Where", " ID = :cod"});
  qryOtherInsurance.SQL.Assign({"Select *", "From MWINS", "Where", " Code = :cod"});
  updtNullFacility.SQL.Assign(emc::NullFacilityStatement());
  if (Professional()) {
    qryRefProv.SQL.Assign({"Select * From MWRPH", " Where \"Code\" = :cod",
                           " /*program code requires select from to be on one line*/"});
  } else {
    qryRefProv.SQL.Assign({"Select * From MWRPH", "Where", " \"Code\" = :cod"});
  }
  qryEDI_ID_ref.SQL.Assign(RuleStatement());
  qryOtherSubscriber.SQL.Assign(
      {"Select \"Chart Number\", \"First Name\", \"Middle Initial\", \"Last Name\", \"Date of Birth\",",
       " \"Social Security Number\", \"Sex\", \"Street 1\", \"Street 2\", \"City\", \"State\", \"Zip Code\",",
       " \"Country\"", "From MWPAT", "Where \"Chart Number\" = :chart"});
  qryFacility.SQL.Assign({"Select *", "From MWADD", "Where", " Code = :cod"});
  qryMWBSP.SQL.Assign({"Select * From MWBSP"});
  // In the order the notes were entered; each line and note type picks its own (ForEachLineNote).
  qryTrnEDINotes.SQL.Assign({"Select * From MWTNT",
                             "Where [Entry Number] In (Select [Entry Number] From MWTRN Where [Claim Number] = :claim)",
                             "Order By MWTNT.rowid"});
  updtClaimNullFacility.SQL.Assign(emc::ClaimNullFacilityScript());
  PrepareLineAdjudication();
  FormCreate();
}

ClaimBuilder::~ClaimBuilder() = default;

void ClaimBuilder::FormCreate() {
  CopyLines(qryReceivers, mmoReceivers);
  qryReceivers.ParamByName("prog").SetString(RunningProgramFile());
}

Tfrm837& ClaimBuilder::Options() {
  if (!frm837) throw std::runtime_error("The Claim Options window is not created.");
  return *frm837;
}

void ClaimBuilder::AddError(const std::string& message) {
  errString += message + "\n";
  tErrFound = true;
}

std::string ClaimBuilder::BuildAnsiFile(const std::vector<std::string>& FiltersArray,
                                        const std::string& CHReceiver, const std::string& ClmSeq,
                                        bool Rebuild, bool Diagnostic) {
  FileClaims.clear();
  // The filters are checked before anything is changed: a value the statements cannot compare
  // is the clerk's typing, told at once, and nothing is built.
  const ClaimFilters filters = ClaimFilters::FromArray(FiltersArray);
  if (const std::string problem = CheckFilters(filters); !problem.empty()) {
    gErrFound = false;
    dErrFound = false;
    ui::ShowMessage(problem);
    return "";
  }

  // Connections and work tables. Without a practice the work tables would land in
  // whatever folder the program runs in.
  if (gDataDir.empty() || gDataPath.empty()) throw std::runtime_error("The practice data folder is not known.");
  connDatapath.Disconnect();
  connDatapath.SetConnectPath(gDataPath);
  tblEMCProviders.Close();
  tblEMCClaims.Close();
  tblEMCTransactions.Close();
  emc::Recreate(connVelkar, emc::TablesFolder(), mkEMCTables);
  updtNullFacility.ExecSQL();
  // Everything the build reads from the practice comes from one view of it, taken after the
  // build's only write to it above; the practice stays writable for everyone meanwhile.
  db::Connection::ReadTransaction practiceView(connDatapath);
  lookups_ = BuildLookups();
  notesClaim_ = -1;
  primaryPaymentsClaim_ = -1;
  adjustmentsClaim_ = -1;

  lDiagnostic = Diagnostic;
  errString.clear();
  tErrFound = false;
  dErrFound = false;
  filters_ = filters;
  ui::ProcessMessages();

  qryEDIReceiver.Close();
  qryEDIReceiver.ParamByName("cod").SetString(gReceiverCode);
  qryEDIReceiver.Open();

  PrepareReceivers(CHReceiver);
  PrepareSelections(filters, ClmSeq, Rebuild);

  const std::string caption =
      std::string(kind_.progressCaption) + (ClmSeq == "P" ? kind_.primaryCaption : kind_.secondaryCaption);
  if (frmProgress) {
    frmProgress->Label1->setText(QString::fromStdString(caption));
    frmProgress->Show();
  }
  if (Professional()) {
    if (frmOutput) frmOutput->mmoOutput->Clear();
  } else {
    ui::ProcessMessages();
  }

  // The work-table rows of one build are kept only with the file they describe: a build that
  // returns no file (errors found, or a failure part-way such as a full disk) leaves no rows
  // that the marking of sent claims could read. Until then they are the build's own, and the
  // tables folder stays free for other workstations.
  std::string path;
  {
    emc::BuildRows workRows(connVelkar);
    path = Write837(Diagnostic, ClmSeq);
    if (WorkRowsWritten) WorkRowsWritten(connVelkar);
    if (!path.empty()) FileClaims = workRows.Keep();
  }
  if (frmProgress) frmProgress->Close();
  if (tErrFound) {
    if (frmOutput) frmOutput->mmoOutput->SetText(errString + frmOutput->mmoOutput->Text());
    gErrFound = true;
    return "";
  }
  gErrFound = false;
  return path;
}

void ClaimBuilder::PrepareReceivers(const std::string& CHReceiver) {
  CopyLines(qryReceivers, mmoReceivers);
  const std::string partner = Professional() ? gPartner : CHReceiver;
  const bool single =
      SingleReceiverPartner(partner) || os::UpperAscii(Text(qryEDIReceiver, "Extra 3")) == "SINGLE";
  if (single) {
    qryReceivers.SQL.Add("and \"Code\" = :code");
    qryReceivers.ParamByName("code").SetString(Text(qryEDIReceiver, "Code"));
  } else if (Professional()) {
    // Receivers of the institutional form ("UB04", "UB92") and those that build alone
    // ("SINGLE") are left to their own builds.
    qryReceivers.SQL.Add("and (\"Extra 3\" is null or Upper(\"Extra 3\") not in ('UB04', 'UB92', 'SINGLE'))");
  } else if (!Options().cbTHCIC->isChecked()) {
    qryReceivers.SQL.Add("and (Upper(\"Extra 3\") = 'UB04' or Upper(\"Extra 3\") = 'UB92')");
  }
  qryReceivers.ParamByName("prog2").SetString(
      Options().cbInclude4010Claims->isChecked() ? kV3ProgramFile4010 : RunningProgramFile());
}

void ClaimBuilder::PrepareSelections(const ClaimFilters& filters, const std::string& ClmSeq, bool Rebuild) {
  const bool secondary = ClmSeq == "S";
  SelectionRule rule;
  rule.policy = secondary ? 2 : 1;
  rule.statusLine = Professional() ? !Rebuild : filters.batch.empty() && !Options().cbTHCIC->isChecked();

  CopyLines(qryBillingProvider, secondary ? mmoBillingProvider2 : mmoBillingProvider);
  qryBillingProvider.ClearParams();
  AddSelectionLines(qryBillingProvider, filters, rule);
  // The groups by provider, carrier and facility (the statements' first three columns), and a
  // group's claims in the order they were made: a file is the same whichever engine holds the
  // practice and however it plans the joins (neither statement says an order of its own).
  qryBillingProvider.SQL.Add("Order By 1, 2, 3");

  CopyLines(qryClaim, secondary ? mmoClaim2 : mmoClaim);
  qryClaim.ClearParams();
  AddSelectionLines(qryClaim, filters, rule);
  qryClaim.SQL.Add("Order By cla.\"Claim Number\"");

  qryClaimCount.Close();
  qryClaimCount.SQL.Assign(claimsql::ClaimCount(Form(), secondary));
  qryClaimCount.ClearParams();
  AddSelectionLines(qryClaimCount, filters, rule);
}

TfrmPracticeManagement& ClaimBuilder::PracticeModule() {
  if (!frmPracticeManagement) throw std::runtime_error("The practice database module is not created.");
  return *frmPracticeManagement;
}

std::vector<std::string> ClaimBuilder::RuleStatement() {
  return {"Select * From MWEDI_ID", "Where \"ID\" = :rid"};
}

void ClaimBuilder::OpenRule(db::Query& rule, int id) {
  if (Reuse(rule, "rule " + std::to_string(id))) return;
  rule.Close();
  rule.ParamByName("rid").SetInteger(id);
  rule.Open();
}

bool ClaimBuilder::Reuse(db::Query& lookup, const std::string& key) {
  const auto open = lookups_.openOn.find(&lookup);
  if (lookup.Active() && open != lookups_.openOn.end() && open->second == key) {
    lookup.First();
    return true;
  }
  lookups_.openOn[&lookup] = key;
  return false;
}

int ClaimBuilder::RuleId(const std::string& key, const std::function<int()>& find) {
  const auto known = lookups_.ruleIds.find(key);
  if (known != lookups_.ruleIds.end()) return known->second;
  const int id = find();
  lookups_.ruleIds.emplace(key, id);
  return id;
}

namespace {

// The inputs of a rule look-up as one key; the unit separator occurs in no code.
std::string RuleKey(const char* party, std::initializer_list<const std::string*> inputs) {
  std::string key = party;
  for (const std::string* input : inputs) key += '\x1f' + *input;
  return key;
}

}  // namespace

int ClaimBuilder::ProviderRuleId(const std::string& provider, const std::string& carrier,
                                 const std::string& carrierClass, const std::string& facility) {
  return RuleId(RuleKey("prv", {&provider, &carrier, &carrierClass, &facility}), [&] {
    return PracticeModule().GetEDI_ID_prv(provider, carrier, carrierClass, facility);
  });
}

int ClaimBuilder::PracticeRuleId(const std::string& provider, const std::string& providerClass,
                                 const std::string& carrier, const std::string& carrierClass,
                                 const std::string& facility) {
  return RuleId(RuleKey("pra", {&provider, &providerClass, &carrier, &carrierClass, &facility}), [&] {
    return PracticeModule().GetEDI_ID_pra(provider, providerClass, carrier, carrierClass, facility);
  });
}

int ClaimBuilder::FacilityRuleId(const std::string& facility, const std::string& carrier,
                                 const std::string& carrierClass) {
  return RuleId(RuleKey("fac", {&facility, &carrier, &carrierClass}),
                [&] { return PracticeModule().GetEDI_ID_fac(facility, carrier, carrierClass); });
}

int ClaimBuilder::ReferringRuleId(const std::string& referring, const std::string& carrier,
                                  const std::string& carrierClass) {
  return RuleId(RuleKey("ref", {&referring, &carrier, &carrierClass}),
                [&] { return PracticeModule().GetEDI_ID_ref(referring, carrier, carrierClass); });
}

std::optional<int> ClaimBuilder::KnownReferringRuleId(const std::string& referring) const {
  const std::string carrier = Text(qryBillingProvider, "InsuranceCarrier");
  const std::string carrierClass = Text(qryBillingProvider, "Insurance Class");
  const auto known = lookups_.ruleIds.find(RuleKey("ref", {&referring, &carrier, &carrierClass}));
  if (known == lookups_.ruleIds.end()) return std::nullopt;
  return known->second;
}

void ClaimBuilder::OpenPayToAddress() {
  if (Reuse(qryMWBSP, "")) return;
  qryMWBSP.Close();
  qryMWBSP.Open();
}

void ClaimBuilder::OpenAddress(db::Query& address, const std::string& code) {
  if (Reuse(address, code)) return;
  address.Close();
  address.ParamByName("cod").SetString(code);
  address.Open();
}

std::string ClaimBuilder::Text(const db::DataSet& data, std::string_view field) {
  return loop2010::FieldText(data, field);
}

bool ClaimBuilder::InCodeList(std::string_view list, const std::string& value) {
  return !value.empty() && list.find(";" + value + ";") != std::string_view::npos;
}

bool ClaimBuilder::Bool(const db::DataSet& data, std::string_view field) {
  return data.Active() && data.FieldByName(field).AsBoolean();
}

std::string ClaimBuilder::ClaimPlaceOfService() const {
  if (!qryPlaceOfService.Active() || qryPlaceOfService.IsEmpty()) return "";
  return Text(qryPlaceOfService, "Place Of Service");
}

void ClaimBuilder::OpenCaseCustomData() {
  const int64_t caseNumber = qryClaim.FieldByName("Case Number").AsInteger();
  if (Reuse(qryCustomData, std::to_string(caseNumber))) return;
  qryCustomData.Close();
  qryCustomData.ParamByName("cas").SetInteger(caseNumber);
  qryCustomData.Open();
}

void ClaimBuilder::OpenCaseUBData() {
  const std::string chart = Text(qryClaim, "Chart Number");
  const int64_t caseNumber = qryClaim.FieldByName("Case Number").AsInteger();
  if (Reuse(qryUBF, chart + " " + std::to_string(caseNumber))) return;
  qryUBF.Close();
  SetCaseUBData(qryUBF, chart, caseNumber);
  qryUBF.Open();
}

void ClaimBuilder::SetCaseUBData(db::Query& ub, const std::string& chart, int64_t caseNumber) {
  ub.ParamByName("chart").SetString(chart);
  ub.ParamByName("case").SetInteger(caseNumber);
}

void ClaimBuilder::OpenPlaceOfService() {
  qryPlaceOfService.Close();
  // From the lines of the payer the file bills.
  qryPlaceOfService.SQL.Assign(claimsql::PlaceOfService(writingClmSeq_ == "S"));
  qryPlaceOfService.ParamByName("cla").SetInteger(qryClaim.FieldByName("Claim Number").AsInteger());
  qryPlaceOfService.Open();
}
