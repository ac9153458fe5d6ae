#pragma once
// The review of an EOB on a practice of its own: carriers with and without payer IDs, patients
// with claims of one to three carriers and their charges, and an EOB's working tables written
// row by row, as the 835 reader leaves them, in a working folder the auto-post window opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "platform/db/Query.h"
#include "remittance/EraCodeTables.h"
#include "remittance/PostingStatus.h"
#include "remittance/WorkingTables.h"
#include "shell/ProgressWindow.h"

namespace eobtest {

// Writes one row with exactly these values into a table of the connection; values are bound.
inline void InsertRow(db::Connection& conn, const std::string& table, const fixtures::Columns& values) {
  std::string names, marks;
  db::Query q(&conn);
  int k = 0;
  for (const auto& [name, value] : values) {
    names += (k ? ", " : "") + ("\"" + name + "\"");
    marks += (k ? ", :p" : ":p") + std::to_string(k);
    ++k;
  }
  q.SQL.Add("Insert Into " + table + " (" + names + ") Values (" + marks + ")");
  k = 0;
  for (const auto& [name, value] : values) q.ParamByName("p" + std::to_string(k++)).SetValue(value);
  q.ExecSQL();
}

// The date of service of the remitted lines and of the practice's charges.
inline const db::Date kServiceDate(2024, 1, 15);

class ReviewTest : public ViewerTest {
 protected:
  ReviewTest() {
    acme = practice.AddCarrier({{"Code", "ACME1"}, {"Name", "ACME INSURANCE"}, {"PrimaryClaimsPayerID", "11111"}});
    beta = practice.AddCarrier({{"Code", "BETA1"}, {"Name", "BETA HEALTH"}, {"PrimaryClaimsPayerID", "22222"}});
    gama = practice.AddCarrier({{"Code", "GAMA1"}, {"Name", "GAMMA CARE"}, {"PrimaryClaimsPayerID", "33333"}});
    noid = practice.AddCarrier({{"Code", "NOID1"}, {"Name", "NO ID MUTUAL"}, {"PrimaryClaimsPayerID", ""}});
    practice.AddProvider();
    // The ERA code tables, for EOBs read from 835 files.
    gReportRoot = codeRoot.dir();
    {
      db::Connection codes(gReportRoot);
      codetables::StoreTables(codes, codetables::SampleTables(), false);
    }
    if (!frmProgress) {
      progress_ = std::make_unique<TfrmProgress>();
      frmProgress = progress_.get();
    }
    CreateWindows();
    working_ = std::make_unique<fixtures::TempDir>();
    folder = working_->dir();
    {
      db::Connection conn(folder);
      db::Query create(&conn);
      create.SQL.Assign(working::CreateScript());
      create.ExecSQL();
    }
    frm835Autopost->connAutopostDir.SetConnectPath(folder);
    frm835Autopost->conn835APMedisoft.SetConnectPath(practice.DictionaryPath());
    Header("ACME1");
    Policy("ACME1", {});
  }
  ~ReviewTest() override {
    if (frm835Autopost) frm835Autopost->CloseEob();
    if (progress_) frmProgress = nullptr;
  }

  // Reviews the EOB read into the working folder f from now on (its tables are not made here).
  void UseFolder(const std::string& f) {
    folder = f;
    frm835Autopost->CloseEob();
    frm835Autopost->connAutopostDir.Disconnect();
    frm835Autopost->connAutopostDir.SetConnectPath(f);
  }

  // ---- The practice ----

  // A patient of that chart with a case and a claim whose carriers are those given (one to
  // three; "" leaves a slot empty). Returns the Medisoft claim number.
  int64_t PatientClaim(const std::string& chart, const std::vector<std::string>& carriers,
                       const fixtures::Columns& caseValues = {}) {
    if (!PatientExists(chart)) practice.AddPatient({{"Chart Number", chart}});
    fixtures::Columns c = caseValues;
    c["Chart Number"] = chart;
    c["Insurance Carrier #1"] = carriers.size() > 0 ? carriers[0] : "";
    c["Insurance Carrier #2"] = carriers.size() > 1 ? carriers[1] : "";
    const int64_t caseNumber = practice.AddCase(c);
    fixtures::Columns claim{{"Case Number", caseNumber}};
    for (size_t i = 0; i < 3; ++i)
      claim["Insurance Carrier " + std::to_string(i + 1)] = i < carriers.size() ? carriers[i] : "";
    return practice.AddClaim(claim);
  }
  // A chart number no patient of the practice has yet (eight characters).
  std::string NextChart() { return "REV" + std::to_string(10000 + ++patients_); }
  // A new patient with a case and a claim of those carriers; returns the chart number.
  std::string NewPatient(const std::vector<std::string>& carriers) {
    const std::string chart = NextChart();
    PatientClaim(chart, carriers);
    return chart;
  }
  // A remitted claim (CLP02 clp02) of a new patient with a claim of those carriers; its ID2100.
  int ClaimOfNewPatient(const std::vector<std::string>& carriers, const std::string& clp02) {
    return Claim(NewPatient(carriers) + "1", clp02);
  }

  int64_t CaseOf(int64_t claim) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select \"Case Number\" From MWCLA Where \"Claim Number\" = :c");
    q.ParamByName("c").SetInteger(claim);
    q.Open();
    return q.Fields(0).AsInteger();
  }
  bool PatientExists(const std::string& chart) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select 1 From MWPAT Where \"Chart Number\" = :c");
    q.ParamByName("c").SetString(chart);
    q.Open();
    return !q.IsEmpty();
  }
  // A charge of the last claim on the date of service: procedure 99213, 100.00, type 'A'.
  int64_t Charge(const fixtures::Columns& values = {}) {
    fixtures::Columns c{{"Date From", kServiceDate}, {"Procedure Code", "99213"}};
    for (const auto& [k, v] : values) c[k] = v;
    return practice.AddCharge(c);
  }

  // ---- The EOB's working tables ----

  void Header(const std::string& carrier) {
    db::Connection conn(folder);
    conn.Execute("Delete From ERA1000");
    InsertRow(conn, "ERA1000", {{"InsuranceCode", carrier}, {"PayerName", "ACME INSURANCE"}, {"DepositID", 0}});
  }
  // The carrier's posting policy row (every flag False unless given).
  void Policy(const std::string& carrier, const fixtures::Columns& flags) {
    db::Connection conn(TablesFolder());
    db::Query del(&conn);
    del.SQL.Add("Delete From InsuranceCodes Where InsuranceCode = :c");
    del.ParamByName("c").SetString(carrier);
    del.ExecSQL();
    fixtures::Columns row{{"InsuranceCode", carrier},      {"Apply1CentCharges", false},
                          {"UseAlternativeLookup", false}, {"WhenAdjustmentCausesCredit", "Do Not Apply"},
                          {"ModifyCrossOverStatus", false}, {"ApplyReversals", false}};
    for (const auto& [k, v] : flags) row[k] = v;
    InsertRow(conn, "InsuranceCodes", row);
  }
  void NoPolicy(const std::string& carrier) {
    db::Connection conn(TablesFolder());
    db::Query del(&conn);
    del.SQL.Add("Delete From InsuranceCodes Where InsuranceCode = :c");
    del.ParamByName("c").SetString(carrier);
    del.ExecSQL();
  }

  // A remitted claim (CLP01 patientControl, CLP02 status), as the reader leaves it: "Can not
  // be posted". Returns its ID2100.
  int Claim(const std::string& patientControl, const std::string& status, const fixtures::Columns& values = {}) {
    ++claims_;
    lines_ = 0;
    fixtures::Columns row{{"ID2100", claims_},
                          {"PatientControl", patientControl},
                          {"Status", posting::kCanNotBePosted},
                          {"PostingReason", ""},
                          {"ClaimStatus", status},
                          {"ClmSeq", 0},
                          {"Medisoft_ClaimNumber", 0},
                          {"Medisoft_CaseNumber", 0},
                          {"CasePrintStatement", false},
                          {"StatusChangedByUser", false}};
    for (const auto& [k, v] : values) row[k] = v;
    db::Connection conn(folder);
    InsertRow(conn, "ERA2100", row);
    return claims_;
  }
  // A service line of the last claim: 99213 on the date of service, paid 80.00, naming the
  // charge entry (REF*6R; 0 for none). Returns its ID2110.
  int Line(int64_t chargeEntry, const fixtures::Columns& values = {}) {
    ++lines_;
    fixtures::Columns row{{"ID2100", claims_},
                          {"ID2110", lines_},
                          {"Status", posting::kCanNotBePosted},
                          {"PostingReason", ""},
                          {"DateFrom", kServiceDate},
                          {"DateTo", kServiceDate},
                          {"ProcedureCode", "99213"},
                          {"ChargeAmount", db::Currency::FromUnits(100)},
                          {"PaymentAmount", db::Currency::FromUnits(80)},
                          {"Apply", false},
                          {"Charge_EntryNumber", chargeEntry},
                          {"Payment_EntryNumber", 0}};
    for (const auto& [k, v] : values) row[k] = v;
    // The reader applies the whole payment.
    if (!values.count("AmountToApply")) row["AmountToApply"] = row["PaymentAmount"];
    db::Connection conn(folder);
    InsertRow(conn, "ERA2110", row);
    return lines_;
  }
  // An adjustment of the last line (CAS group, reason, amount) for the carrier ACME1.
  void Adjustment(const std::string& group, const std::string& reason, db::Currency amount,
                  const fixtures::Columns& values = {}) {
    fixtures::Columns row{{"ID2100", claims_},      {"ID2110", lines_},
                          {"InsuranceCode", "ACME1"}, {"Status", posting::kCanNotBePosted},
                          {"PostingReason", ""},     {"GroupCode", group},
                          {"ReasonCode", reason},    {"AdjustmentAmount", amount},
                          {"Apply", false},          {"Adjustment_EntryNumber", 0}};
    for (const auto& [k, v] : values) row[k] = v;
    // The reader applies the whole adjustment.
    if (!values.count("AmountToApply")) row["AmountToApply"] = row["AdjustmentAmount"];
    db::Connection conn(folder);
    InsertRow(conn, "CAS2110", row);
  }
  // An adjustment of the whole last claim.
  void ClaimAdjustment(const std::string& group, const std::string& reason, db::Currency amount) {
    db::Connection conn(folder);
    InsertRow(conn, "CAS2100", {{"ID2100", claims_}, {"GroupCode", group}, {"InsuranceCode", "ACME1"},
                                {"ReasonCode", reason}, {"AdjustmentAmount", amount}});
  }
  // A remark of the last line.
  void Remark(const std::string& qualifier, const std::string& code) {
    db::Connection conn(folder);
    InsertRow(conn, "LQ", {{"InsuranceCode", "ACME1"}, {"ID2100", claims_}, {"ID2110", lines_},
                           {"Qualifier", qualifier}, {"RemarkCode", code}});
  }
  // The EOB's mapping of an adjustment code (every flag False unless given).
  void Mapping(const std::string& group, const std::string& reason, const fixtures::Columns& values) {
    fixtures::Columns row{{"InsuranceCode", "ACME1"}, {"GroupCode", group},         {"ReasonCode", reason},
                          {"Apply", false},           {"ApplySecondary", false},    {"ApplyTertiary", false},
                          {"ApplyReversal", false},   {"ChallengeClaim", false},    {"ApplyZeroPayment", false},
                          {"AdjustmentCode", ""}};
    for (const auto& [k, v] : values) row[k] = v;
    db::Connection conn(folder);
    InsertRow(conn, "ADJCODES", row);
  }
  void RemarkMapping(const std::string& qualifier, const std::string& code, bool applyZeroPayment) {
    db::Connection conn(folder);
    InsertRow(conn, "REMCODES", {{"InsuranceCode", "ACME1"}, {"Qualifier", qualifier}, {"RemarkCode", code},
                                 {"ApplyZeroPayment", applyZeroPayment}});
  }

  // ---- The review ----

  void Review() {
    frm835Autopost->OpenEob();
    frm835Autopost->ReviewData();
  }

  // The named columns of a working table, a row per row in key order (ID2100, ID2110, rowid).
  Grid Rows(const std::string& table, const std::vector<std::string>& columns) {
    const std::string order = table == "ERA2100" ? "ID2100, rowid" : "ID2100, ID2110, rowid";
    return Catalogue(folder, columns, table, order);
  }
  // One column of one claim's or line's row.
  std::string ClaimValue(int id2100, const std::string& column) { return CellOf("ERA2100", column, id2100, 0); }
  std::string LineValue(int id2100, int id2110, const std::string& column) {
    return CellOf("ERA2110", column, id2100, id2110);
  }
  std::string CellOf(const std::string& table, const std::string& column, int id2100, int id2110) {
    db::Connection conn(folder);
    db::Query q(&conn);
    q.SQL.Add("Select \"" + column + "\" From " + table + " Where ID2100 = :a" +
              (table == "ERA2100" ? std::string() : " And ID2110 = :b") + " Order By rowid");
    q.ParamByName("a").SetInteger(id2100);
    if (table != "ERA2100") q.ParamByName("b").SetInteger(id2110);
    q.Open();
    return q.IsEmpty() ? "<no row>" : q.Fields(0).AsString();
  }

  fixtures::TempDir codeRoot;
  std::unique_ptr<TfrmProgress> progress_;
  std::unique_ptr<fixtures::TempDir> working_;
  std::string folder;
  std::string acme, beta, gama, noid;
  int claims_ = 0, lines_ = 0, patients_ = 0;
};

}  // namespace eobtest
