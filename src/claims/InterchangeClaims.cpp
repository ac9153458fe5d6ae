// Write837 per billing-provider group and per claim: the hierarchical levels, the SBR and PAT
// segments, the Claims work-table row and the order and conditions of the loop writers.
#include <algorithm>

#include "claims/ClaimOptionsWindow.h"
#include "claims/ClaimStatements.h"
#include "claims/DiagnosisCodes.h"
#include "claims/InterchangeState.h"
#include "claims/Loop2010Rules.h"
#include "platform/ui/Pump.h"
#include "shell/ProgressWindow.h"
#include "x12/ANSI5010Segments.h"

namespace {

constexpr const char* kWorkersComp = "Worker's Comp";
// A professional build handles the window messages after the first claim and then after every
// this many: handling them after every claim took about a twentieth of a large build, and a few
// claims take a few milliseconds.
constexpr int kClaimsBetweenMessages = 16;

using loop2010::ChartAndCase;

}  // namespace

void ClaimBuilder::WriteGroup(Writer& w) {
  const bool diag2 = Professional() && Diagnostic2;
  if (diag2) txtOutput.WriteLine("receiver: " + Text(qryReceivers, "Code"));

  ++w.level;
  w.groupLevel = w.level;
  txtOutput.Write(SegHL(w.level, 0, "20", "1"));
  Build2010AA(std::to_string(w.controlNumber), w.Diagnostic);

  const std::string carrier = Text(qryBillingProvider, "InsuranceCarrier");
  if (!w.carrierOpen || !qryMWINS.Active() || w.openCarrier != carrier) {
    qryMWINS.Close();
    qryMWINS.ParamByName("cod").SetString(carrier);
    qryMWINS.Open();
    w.openCarrier = carrier;
    w.carrierOpen = true;
    qryDiagnosis.Close();
    qryDiagnosis.SQL = mmoDiagnosisCodes;
  }
  const std::string secondaryID = Text(qryMWINS, "SecondaryClaimsPayerID");
  w.payerID = w.ClmSeq != "P" && !secondaryID.empty() ? secondaryID : Text(qryMWINS, "PrimaryClaimsPayerID");

  Tfrm837& options = Options();
  if (options.cbPayToProvider->isChecked() &&
      !InCodeList(options.edt2010ABex->text().toStdString(), w.payerID))
    Build2010AB(w.Diagnostic);

  qryClaim.Close();
  for (db::Query* q : {&qryClaim, &qryClaimCount}) {
    q->ParamByName("rec").SetString(Text(qryReceivers, "Code"));
    q->ParamByName("ins").SetString(carrier);
    q->ParamByName("prov").SetString(Text(qryBillingProvider, "Provider"));
    q->ParamByName("fac").SetString(Text(qryBillingProvider, "Facility"));
  }
  if (diag2) {
    txtOutput.WriteLine("carrier: " + carrier);
    txtOutput.WriteLine("provider: " + Text(qryBillingProvider, "Provider"));
    txtOutput.WriteLine("facility: " + Text(qryBillingProvider, "Facility"));
    txtOutput.WriteLine("");
  }
  w.groupClaims = 0;
  if (frmProgress) {
    // The claims are read one at a time: their number comes from counting them.
    qryClaimCount.Open();
    frmProgress->gCurrent->SetMaxValue(static_cast<int>(qryClaimCount.FieldByName("Claims").AsInteger()));
    qryClaimCount.Close();
    frmProgress->gCurrent->SetProgress(0);
  }
  qryClaim.Open();
  if (!qryClaim.Eof()) {
    const auto field = [&](const char* name) -> std::optional<db::Value> {
      if (!qryClaim.HasField(name)) return std::nullopt;
      return qryClaim.FieldByName(name).AsValue();
    };
    if (const std::optional<ClaimKey> first = KeyOf(field, w.ClmSeq)) SendClaimReadsAhead(*first, w.ClmSeq);
  }
  for (; !qryClaim.Eof(); qryClaim.Next()) {
    // On the database server the next claim's rows are read while this one is written.
    if (const std::optional<ClaimKey> next = NextClaimKey(w.ClmSeq)) SendClaimReadsAhead(*next, w.ClmSeq);
    WriteClaim(w);
  }
  qryClaim.Close();
  if (w.groupClaims == 0) ListBadSubscribers(w);
}

void ClaimBuilder::ListBadSubscribers(const Writer& w) {
  const bool secondary = w.ClmSeq == "S";
  db::Query& bad = secondary ? qryBadInsured2 : qryBadInsured1;
  bad.Close();
  bad.ParamByName("ecr").SetString(Text(qryReceivers, "Code"));
  bad.Open();
  for (bad.First(); !bad.Eof(); bad.Next()) {
    AddError(
        "Chart Number " + Text(bad, "Chart Number") + "   Case Number " + Text(bad, "Case Number") +
        (secondary ? " case has bad insured in policy 2 tab." : " case has bad insured in policy 1 tab."));
  }
  // The group was selected, so its claims exist; a claim whose case or patient row is missing
  // matches no row of the claim statement and is not a bad subscriber either. Name the group so
  // that the clerk can find them.
  const std::string facility = Text(qryBillingProvider, "Facility");
  AddError("No claim could be read for provider " + Text(qryBillingProvider, "Provider") +
           ", insurance carrier " + Text(qryBillingProvider, "InsuranceCarrier") + ", facility " +
           (facility.empty() ? "(none)" : facility) + " of EDI receiver " + Text(qryReceivers, "Code") +
           ". Check that the case, the patient and the insured of each of its claims exist.");
}

void ClaimBuilder::StartClaimsRow(const Writer& w) {
  const bool p = Professional();
  auto name = [&](const char* prefix) {
    const std::string pre(prefix);
    std::string n = Text(qryClaim, pre + "FirstName") + " " + Text(qryClaim, pre + "MiddleName") + " " +
                    Text(qryClaim, pre + "LastName");
    if (p) n += " " + Text(qryClaim, pre + "Suffix");
    return n;
  };
  const std::string groupNumber =
      p ? claimrules::GetSBR03(Text(qryClaim, "GroupNumber"), w.payerID, Text(qryMWINS, "Plan Name"),
                               Bool(qryClaim, "EPSDT"), Form())
        : Text(qryClaim, "GroupNumber");
  claimsRow_ = {{"ID", db::Value(providersRowId_)},
                {"Provider", Text(qryBillingProvider, "Provider")},
                {"Insurance", Text(qryBillingProvider, "InsuranceCarrier")},
                {"Facility", Text(qryBillingProvider, "Facility")},
                {"ClaimNumber", db::Value(qryClaim.FieldByName("Claim Number").AsInteger())},
                {"ChartNumber", Text(qryClaim, "Chart Number")},
                {"CaseNumber", db::Value(qryClaim.FieldByName("Case Number").AsInteger())},
                {"PatientsName", name("p")},
                {"PatientsDOB", db::Value(qryClaim.FieldByName("pDateOfBirth").AsDate())},
                {"InsuredName", name("insd")},
                {"PolicyNumber", Text(qryClaim, "PolicyNumber")},
                {"GroupNumber", groupNumber},
                {"CrossOver", db::Value(false)},
                {"AcceptAssignment", Bool(qryClaim, "AcceptAssignment") ? "Yes" : "No"},
                {"SignatureOnFile", Bool(qryClaim, "pSignatureOnFile") ? "Yes" : "No"}};
}

void ClaimBuilder::SetClaimsColumns(const std::vector<std::pair<std::string, std::string>>& columns) {
  for (const auto& [column, value] : columns) SetClaimsValue(column, db::Value(value));
}

void ClaimBuilder::SetClaimsValue(const std::string& column, db::Value value) {
  const auto at = std::find_if(claimsRow_.begin(), claimsRow_.end(), [&](const auto& c) { return c.first == column; });
  if (at != claimsRow_.end())
    at->second = std::move(value);
  else
    claimsRow_.emplace_back(column, std::move(value));
}

void ClaimBuilder::PostClaimsRow() {
  tblEMCClaims.Append();
  for (const auto& [column, value] : claimsRow_) tblEMCClaims.FieldByName(column).SetValue(value);
  tblEMCClaims.Post();
  claimsRow_.clear();
}

void ClaimBuilder::WriteClaim(Writer& w) {
  const bool p = Professional();
  Tfrm837& options = Options();
  const std::string chart = Text(qryClaim, "Chart Number");
  const std::string caseNumber = Text(qryClaim, "Case Number");
  const std::string insured = Text(qryClaim, "Insured");
  const std::string carrierType = Text(qryBillingProvider, "Type");
  const bool workersComp = carrierType == kWorkersComp;
  const std::string relationship = Text(qryClaim, p ? "InsuredRelationshipCode" : "InsuredRelationship");
  const bool saysSelf = p ? relationship == "18" : relationship == "Self";

  ++w.fileClaims;
  ++w.groupClaims;
  if (!p) OpenCaseUBData();
  StartClaimsRow(w);
  notesClaim_ = -1;
  ++w.level;
  w.subscriberLevel = w.level;
  if (p && (options.cbAmbulance->isChecked() || options.cbAnesthesiaRelated->isChecked())) OpenCaseCustomData();

  // The subscriber level.
  const bool patientIsSubscriber = insured == chart && saysSelf && (!p || !workersComp);
  X12Writer().LoopLabel = kLabel2000B;
  const std::string sbr03 = claimrules::GetSBR03(
      Text(qryClaim, "GroupNumber"), w.payerID, Text(qryMWINS, "Plan Name"), Bool(qryClaim, "EPSDT"), Form());
  const std::string sbr05 = carrierType == "Medicare" && w.ClmSeq == "S"
                                ? claimrules::GetSBR05(Text(qryClaim, "Insurance_Type_Code"))
                                : "";
  const std::string sbr09 = claimrules::GetSBR09(carrierType, Form());
  if (!patientIsSubscriber && (p ? !workersComp && saysSelf : saysSelf)) {
    AddError(
        ChartAndCase(chart, caseNumber) +
        " the Insured to Patient Relationship is marked as Self but the Insured and the Patient are not the "
        "same person.");
  }
  txtOutput.Write(SegHL(w.subscriberLevel, w.groupLevel, "22", patientIsSubscriber ? "0" : "1"));
  txtOutput.Write(
      SegSBR(w.ClmSeq, patientIsSubscriber ? "18" : "", sbr03, Text(qryMWINS, "Plan Name"), sbr05, sbr09));
  if (p && patientIsSubscriber && !qryClaim.FieldByName("insdDateOfDeath").IsNull())
    txtOutput.Write(SegPAT("", FormatX12Date(qryClaim.FieldByName("insdDateOfDeath").AsDate()), "", ""));

  Build2010BA(w.Diagnostic, relationship);
  Build2010BB(w.Diagnostic, w.payerID);

  // The patient level.
  if (p ? workersComp || !saysSelf : !saysSelf) {
    if (insured == chart && (!p || !workersComp)) {
      AddError(
          ChartAndCase(chart, caseNumber) +
          " the Insured and the Patient are the same person but the Relationship is not marked as Self.");
    }
    ++w.level;
    X12Writer().LoopLabel = kLabel2000C;
    txtOutput.Write(SegHL(w.level, w.subscriberLevel, "23", "0"));
    Build2000CPat(w.Diagnostic);
    Build2010CA(w.Diagnostic);
  }

  ClaimStep claim;
  claim.Diagnostic = w.Diagnostic;
  claim.ClmSeq = w.ClmSeq;
  claim.PayerID = w.payerID;
  // The claim's lines are read once: the claim loop totals them, the line loops write them.
  OpenServiceLines(qryDetail, claim.ClmSeq);
  WriteClaimLoop(claim);
  WriteClaimProviderLoops(claim);
  WriteOtherSubscriberLoops(claim);

  WriteServiceLines(claim);
  PostClaimsRow();
  if (p) {
    if (frmProgress) frmProgress->gCurrent->AddProgress(1);
    txtOutput.Pause();
    if (w.fileClaims % kClaimsBetweenMessages == 1) ui::ProcessMessages();
  }
}

void ClaimBuilder::WriteOtherSubscriberLoops(const ClaimStep& claim) {
  if (claim.ClmSeq == "S") {
    Build2320(claim.ClmSeq);
    Build2330A(claim.ClmSeq);
    Build2330B(claim.ClmSeq);
    return;
  }
  const bool hasOtherPolicy = !Text(qryClaim, "Insurance Carrier 2").empty() &&
                              !Text(qryClaim, "Insured #2").empty() &&
                              !Text(qryClaim, "PolicyNumber").empty();
  const bool complimentary = Bool(qryBillingProvider, "Complimentary_Crossover");
  if (!hasOtherPolicy || !(Bool(qryClaim, "Policy #2 Crossover Claim") || complimentary)) return;
  if (!complimentary) {
    Build2320(claim.ClmSeq);
    Build2330A(claim.ClmSeq);
    Build2330B(claim.ClmSeq);
    WriteCrossoverPayerLoops(claim);
  }
  SetClaimsValue("CrossOver", db::Value(true));
}

std::string ClaimBuilder::BundleCode(const std::string& ClmSeq) {
  if (Professional() || ClmSeq != "P") return "";
  const std::string type = Text(qryBillingProvider, "Type");
  if (type == "Medicare Part A") return Options().EDTCAREHCPC->text().toStdString();
  if (type == "Medicaid") return Options().EDTCAIDHCPC->text().toStdString();
  return "";
}

void ClaimBuilder::SetServiceLines(db::Query& lines, const std::string& ClmSeq, int64_t claim) {
  // The lines of a default bundle code are left out: the 837P's Medicare code always, the 837I's
  // code of a claim it sends as one bundled line.
  const std::string bundleCode =
      Professional() ? Options().EDTCAREHCPC->text().toStdString() : BundleCode(ClmSeq);

  lines.Close();
  lines.SQL.Assign(claimsql::Detail(ClmSeq == "S"));
  lines.ClearParams();
  if (!bundleCode.empty()) {
    lines.SQL.Add("and \"Procedure Code\" <> :bundle");
    lines.ParamByName("bundle").SetString(bundleCode);
  }
  lines.SQL.Add("Order By [Entry Number]");
  lines.ParamByName("claim").SetInteger(claim);
}

void ClaimBuilder::OpenServiceLines(db::Query& lines, const std::string& ClmSeq) {
  SetServiceLines(lines, ClmSeq, qryClaim.FieldByName("Claim Number").AsInteger());
  lines.Open();
}

std::string ClaimBuilder::ClaimTotalStatement(bool secondary) const {
  return std::string("Select Sum(Amount) totalamt, Sum(\"Allowed Amount\") totalAllowed") +
         (Professional() ? ", Min(\"Date From\") FDOS" : "") +
         " From MWTRN Where \"Claim Number\" = :cla and \"Transaction Type\" <= 'H' and \"Insurance " +
         (secondary ? "2" : "1") + " Responsible\" = True";
}

std::optional<ClaimBuilder::ClaimKey> ClaimBuilder::KeyOf(
    const std::function<std::optional<db::Value>(const char*)>& field, const std::string& ClmSeq) {
  const std::optional<db::Value> claim = field("Claim Number");
  const std::optional<db::Value> chart = field("Chart Number");
  const std::optional<db::Value> caseNumber = field("Case Number");
  using Kind = db::Value::Kind;
  if (!claim || !chart || !caseNumber || claim->kind != Kind::Integer || chart->kind != Kind::Text ||
      caseNumber->kind != Kind::Integer) {
    return std::nullopt;
  }
  const auto text = [&](const char* name) {
    const std::optional<db::Value> v = field(name);
    return v && v->kind == Kind::Text ? db::RTrim(v->text) : std::string();
  };
  ClaimKey key{claim->integer, db::RTrim(chart->text), caseNumber->integer};
  // The other insured, or the patient when the other policy names nobody else (as Build2330A).
  key.otherCarrier = text(ClmSeq == "S" ? "Insurance Carrier 1" : "Insurance Carrier 2");
  const std::string otherInsured = text(ClmSeq == "S" ? "Insured #1" : "Insured #2");
  key.otherSubscriber = !otherInsured.empty() && otherInsured != text("pChartNumber") ? otherInsured : key.chart;
  key.referring = text("Referring Provider");
  return key;
}

std::optional<ClaimBuilder::ClaimKey> ClaimBuilder::NextClaimKey(const std::string& ClmSeq) const {
  return KeyOf([this](const char* name) { return qryClaim.NextRecordValue(name); }, ClmSeq);
}

void ClaimBuilder::SendClaimReadsAhead(const ClaimKey& key, const std::string& ClmSeq) {
  // A query of its own for each read, kept for the next claims: its statement is made once.
  size_t used = 0;
  const auto next = [&]() -> db::Query& {
    if (used == readsAhead_.size()) readsAhead_.emplace_back(&connDatapath);
    db::Query& read = readsAhead_[used++];
    read.ClearParams();
    return read;
  };
  // Sent together: the server gets them at once, with the last.
  using Values = std::initializer_list<std::pair<const char*, db::Value>>;
  const auto send = [&](const db::SqlLines& sql, Values values) {
    db::Query& read = next();
    read.SQL = sql;
    for (const auto& [param, value] : values) read.ParamByName(param).SetValue(value);
    read.SendAhead(true);
  };
  const db::Value claim(key.claim);
  db::SqlLines sql;
  send(qryTrnEDINotes.SQL, {{"claim", claim}});
  send(qryDiagnosis.SQL, {{"cla", claim}});
  sql.Assign({ClaimTotalStatement(ClmSeq == "S")});
  send(sql, {{"cla", claim}});
  sql.Assign(claimsql::PlaceOfService(ClmSeq == "S"));
  send(sql, {{"cla", claim}});
  if (!diagcodes::ICD10EffectiveDate(*this).IsNull()) send(qryFirstLastDOS.SQL, {{"clm", claim}});
  if (db::Query* dates = StatementDates()) send(dates->SQL, {{"clm", claim}});
  send(qryCustomData.SQL, {{"cas", db::Value(key.caseNumber)}});
  if (ClmSeq == "S") {
    send(qryPrimaryPayments.SQL, {{"cla", claim}});
    send(qryMWERT.SQL, {{"chart", db::Value(key.chart)}, {"claim", claim}});
  }
  if (!key.referring.empty()) {
    // The referring provider, and its rule where the build knows which it is.
    sql = qryRefProv.SQL;
    sql[0] = "Select * From MWRPH";
    send(sql, {{"cod", db::Value(key.referring)}});
    if (const std::optional<int> rule = KnownReferringRuleId(key.referring)) {
      send(qryEDI_ID_ref.SQL, {{"rid", db::Value(*rule)}});
    }
  }
  if (!key.otherCarrier.empty()) {
    send(qryOtherInsurance.SQL, {{"cod", db::Value(key.otherCarrier)}});
    send(qryOtherSubscriber.SQL, {{"chart", db::Value(key.otherSubscriber)}});
  }
  db::Query& ub = next();
  ub.SQL = qryUBF.SQL;
  SetCaseUBData(ub, key.chart, key.caseNumber);
  ub.SendAhead(true);
  db::Query& lines = next();
  SetServiceLines(lines, ClmSeq, key.claim);
  lines.SendAhead();
}

void ClaimBuilder::WriteServiceLines(const ClaimStep& claim) {
  ClaimStep line = claim;
  if (!Professional()) {
    line.TypeOfBill = Text(qryUBF, claim.ClmSeq == "S" ? "Secondary_Bill_Type" : "Primary_Bill_Type");
  }
  if (qryDetail.IsEmpty()) AddError("Claim " + Text(qryClaim, "Claim Number") + " has no transactions.");

  if (!BundleCode(claim.ClmSeq).empty()) {
    // An 837I primary claim of a payer with a default bundle code is sent as one bundled line:
    // one call on the first line, also when the claim has none.
    qryDetail.First();
    WriteServiceLine(line, 1);
  } else {
    int lineNumber = 0;
    for (qryDetail.First(); !qryDetail.Eof(); qryDetail.Next()) WriteServiceLine(line, ++lineNumber);
  }
  qryDetail.Close();
}
