// The other-subscriber loops of both claim forms: 2320 with the first payer's recorded
// adjudication on secondary claims, 2330A, 2330B and the 837P's 2330D, on crossover claims
// too; the error of a claim whose other carrier is missing; and the order and required elements
// of the loops against 005010X222A1 and 005010X223A2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/ClaimBuildFixture.h"
#include "fixtures/Conformance837.h"

namespace {

using fixtures::Columns;
using Strings = std::vector<std::string>;

// One segment of a diagnostic listing: the loop its label names and its text without "~".
struct Listed {
  std::string loop, text;
};

bool IsCobLoop(const std::string& loop) {
  return loop == "2320" || loop == "2330A" || loop == "2330B" || loop == "2330D";
}

// One diagnostic build.
struct Listing {
  std::string path;  // "" when the build failed
  std::string errors;
  std::vector<Listed> segments;

  // Per claim (each subscriber level starts one): its segments of loops 2320 to 2330D, in file order.
  std::vector<std::vector<Listed>> Claims() const {
    std::vector<std::vector<Listed>> out;
    for (const Listed& s : segments) {
      if (s.loop == "2000B" && s.text.compare(0, 3, "HL*") == 0)
        out.emplace_back();
      else if (!out.empty() && IsCobLoop(s.loop))
        out.back().push_back(s);
    }
    return out;
  }
  // The first claim's other-subscriber segments, texts only.
  Strings Cob() const {
    Strings out;
    const auto claims = Claims();
    if (!claims.empty())
      for (const Listed& s : claims[0]) out.push_back(s.text);
    return out;
  }
  // The first claim's segments of one loop.
  Strings Loop(const std::string& loop) const {
    Strings out;
    const auto claims = Claims();
    if (!claims.empty())
      for (const Listed& s : claims[0])
        if (s.loop == loop) out.push_back(s.text);
    return out;
  }
  bool HasError(const std::string& message) const { return errors.find(message + "\n") != std::string::npos; }
};

enum class Form { P, I };

// The deviations of one claim's other-subscriber segments from the implementation guide of the
// form: each 2320 opens with SBR and is followed by its 2330A and 2330B; the segments of each
// loop stand in the guide's order; the required elements are there and their codes allowed.
Strings CheckCob(const std::vector<Listed>& cob, Form form) {
  struct Rule {
    Strings order;  // segment identifiers in the guide's order
    Strings required;
  };
  const Rule r2320 = form == Form::P ? Rule{{"SBR", "CAS", "AMT", "OI", "MOA"}, {"SBR", "OI"}}
                                     : Rule{{"SBR", "CAS", "AMT", "OI", "MIA", "MOA"}, {"SBR", "OI"}};
  const Rule r2330A{{"NM1", "N3", "N4", "REF"}, {"NM1"}};
  const Rule r2330B{{"NM1", "N3", "N4", "DTP", "REF"}, {"NM1"}};
  const Rule r2330D{{"NM1", "REF"}, {"NM1", "REF"}};
  auto ruleOf = [&](const std::string& loop) -> const Rule& {
    return loop == "2320" ? r2320 : loop == "2330A" ? r2330A : loop == "2330B" ? r2330B : r2330D;
  };
  auto in = [](const Strings& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
  };

  Strings problems;
  struct Instance {
    std::string loop;
    std::vector<x12check::Segment> segs;
  };
  std::vector<Instance> loops;
  for (const Listed& l : cob) {
    x12check::Segment s;
    s.text = l.text;
    size_t pos = 0;
    while (true) {
      const size_t star = l.text.find('*', pos);
      s.elements.push_back(l.text.substr(pos, star == std::string::npos ? std::string::npos : star - pos));
      if (star == std::string::npos) break;
      pos = star + 1;
    }
    if (loops.empty() || loops.back().loop != l.loop) loops.push_back({l.loop, {}});
    loops.back().segs.push_back(s);
  }
  // The loop sequence: 2320, 2330A, 2330B (837P: then 2330D), again per other payer.
  for (size_t i = 0; i < loops.size(); ++i) {
    const std::string& id = loops[i].loop;
    const std::string before = i == 0 ? "" : loops[i - 1].loop;
    if (id == "2320" && !(before.empty() || before == "2330B" || before == "2330D"))
      problems.push_back("loop 2320 follows loop " + before);
    if (id == "2330A" && before != "2320") problems.push_back("loop 2330A without its 2320");
    if (id == "2330B" && before != "2330A") problems.push_back("loop 2330B does not follow a 2330A");
    if (id == "2330D" && (form == Form::I || before != "2330B"))
      problems.push_back("loop 2330D out of place");
    if (id == "2320" &&
        (i + 2 >= loops.size() || loops[i + 1].loop != "2330A" || loops[i + 2].loop != "2330B"))
      problems.push_back("loop 2320 lacks its 2330A and 2330B");
  }
  for (const Instance& loop : loops) {
    const Rule& rule = ruleOf(loop.loop);
    size_t last = 0;
    for (const auto& req : rule.required)
      if (std::none_of(loop.segs.begin(), loop.segs.end(),
                       [&](const x12check::Segment& s) { return s.Id() == req; }))
        problems.push_back("loop " + loop.loop + " lacks " + req);
    if (loop.segs.front().Id() != rule.order.front())
      problems.push_back("loop " + loop.loop + " opens with " + loop.segs.front().text);
    for (const auto& s : loop.segs) {
      const auto at = std::find(rule.order.begin(), rule.order.end(), s.Id());
      if (at == rule.order.end()) {
        problems.push_back(s.text + " does not belong in loop " + loop.loop);
        continue;
      }
      const size_t index = static_cast<size_t>(at - rule.order.begin());
      if (index < last) problems.push_back(s.text + " out of order in loop " + loop.loop);
      last = index;
      const std::string& id = s.Id();
      if (id == "SBR") {
        if (!in({"P", "S", "T", "A", "B", "C", "D", "E", "F", "G", "H", "U"}, s.At(1)))
          problems.push_back(s.text + ": SBR01");
        if (!in({"01", "18", "19", "20", "21", "39", "40", "53", "G8"}, s.At(2)))
          problems.push_back(s.text + ": SBR02");
        if (!s.At(3).empty() && !s.At(4).empty()) problems.push_back(s.text + ": SBR03 and SBR04 both sent");
        if (s.At(9).empty()) problems.push_back(s.text + ": SBR09 is required");
      }
      if (id == "AMT") {
        if (!in({"D", "A8", "EAF"}, s.At(1))) problems.push_back(s.text + ": AMT01");
        const std::string& a = s.At(2);
        if (a.empty() || a.find_first_not_of("-.0123456789") != std::string::npos)
          problems.push_back(s.text + ": AMT02");
      }
      if (id == "CAS" && !in({"CO", "CR", "OA", "PI", "PR"}, s.At(1))) problems.push_back(s.text + ": CAS01");
      if (id == "OI") {
        if (!in({"N", "W", "Y"}, s.At(3))) problems.push_back(s.text + ": OI03");
        if (!in({"I", "Y"}, s.At(6))) problems.push_back(s.text + ": OI06");
      }
      if (id == "MOA" && s.elements.size() < 2) problems.push_back(s.text + ": an empty MOA");
      if (id == "NM1") {
        const std::string entity = loop.loop == "2330A" ? "IL" : loop.loop == "2330B" ? "PR" : "82";
        if (s.At(1) != entity) problems.push_back(s.text + ": NM101 in loop " + loop.loop);
        if (loop.loop == "2330D") {
          if (s.elements.size() > 3) problems.push_back(s.text + ": 2330D sends no name");
          continue;
        }
        if (s.At(3).empty()) problems.push_back(s.text + ": NM103 is required");
        if (loop.loop == "2330B" && s.At(2) != "2") problems.push_back(s.text + ": NM102");
        const Strings qualifiers = loop.loop == "2330A" ? Strings{"II", "MI"} : Strings{"PI", "XV"};
        if (!in(qualifiers, s.At(8)) || s.At(9).empty())
          problems.push_back(s.text + ": NM108/NM109 are required");
      }
      if (id == "N3" && s.At(1).empty()) problems.push_back(s.text + ": N301");
      if (id == "N4" && (s.At(1).empty() || (s.At(4).empty() && s.At(2).size() != 2)))
        problems.push_back(s.text + ": N401/N402");
      if (id == "REF") {
        const Strings codes = loop.loop == "2330A"   ? Strings{"SY"}
                              : loop.loop == "2330B" ? Strings{"2U", "EI", "FY", "NF", "G1", "9F", "T4", "F8"}
                                                     : Strings{"0B", "1G", "G2", "LU"};
        if (!in(codes, s.At(1)) || s.At(2).empty()) problems.push_back(s.text + ": REF in loop " + loop.loop);
      }
    }
  }
  return problems;
}

class OtherSubscriberLoops : public fixtures::ClaimBuildTest {
 protected:
  OtherSubscriberLoops() {
    second = practice.AddCarrier({{"Name", "Second Carrier"}, {"PrimaryClaimsPayerID", "22222"}});
    // The first carrier, the other payer of the secondary claims.
    Sql("Update MWINS Set [Name] = 'First Carrier', [Plan Name] = 'GOLD PLAN', "
        "PrimaryClaimsPayerID = '11111', SecondaryClaimsPayerID = '11112' Where Code = :v",
        carrier);
  }

  void Sql(const std::string& statement, const std::string& value = "") {
    db::Query q(&practice.Db());
    q.SQL.Add(statement);
    if (statement.find(":v") != std::string::npos) q.ParamByName("v").SetString(value);
    q.ExecSQL();
  }

  // A new patient (lastChart) self-insured with the first carrier on policy 1 ("POL123456", group
  // "GRP001") and with the second on policy 2 ("SEC-1", group "SGRP2"); returns the case number.
  int64_t AddBothPolicies(const Columns& caseColumns) {
    lastChart = practice.AddPatient();
    Columns c{{"Insurance Carrier #1", carrier},
              {"Insurance Carrier #2", second},
              {"Insured #2", lastChart},
              {"Insured Relationship #2", "Self"},
              {"Insured Relationship Code #2", "18"},
              {"Policy Number #2", "SEC-1"},
              {"Group Number #2", "SGRP2"}};
    for (const auto& [k, v] : caseColumns) c[k] = v;
    return practice.AddCase(c);
  }

  // A secondary claim of a patient insured on both policies (AddBothPolicies): the first payer's
  // payment of 80 and its CO 45 adjustment of 20 recorded on the one charge of 100, and its
  // remittance row (MWERC) with these columns. Gives the case its UB-04 row for the 837I.
  // Returns the claim number.
  int64_t AddSecondary(const Columns& remittance = {{"Payer Amount Paid", db::Currency::FromUnits(80)}},
                       const Columns& caseColumns = {}) {
    const int64_t caseNumber = AddBothPolicies(caseColumns);
    const int64_t claim = practice.AddClaim({{"Insurance Carrier 1", carrier},
                                             {"Insurance Carrier 2", second},
                                             {"Claim Status 1", "6"},
                                             {"Claim Status 2", "1"},
                                             {"Secondary Billing Method", "E"},
                                             {"EMC Receiver 2", receiver}});
    charge = practice.AddCharge({{"Insurance 2 Responsible", true}});
    practice.AddPayment(charge, db::Currency::FromUnits(80));
    practice.AddLineAdjustment(
        {{"Group Code", "CO"}, {"Reason Code 1", "45"}, {"Amount 1", db::Currency::FromUnits(20)}});
    practice.AddClaimRemittance(remittance);
    AddUB(lastChart, caseNumber);
    return claim;
  }

  // A primary claim that crosses over to the second carrier (the case's "Policy #2 Crossover
  // Claim") of a patient insured on both policies (AddBothPolicies).
  int64_t AddCrossover(const Columns& caseColumns = {}) {
    Columns c{{"Policy #2 Crossover Claim", true}};
    for (const auto& [k, v] : caseColumns) c[k] = v;
    const int64_t caseNumber = AddBothPolicies(c);
    const int64_t claim =
        practice.AddClaim({{"Insurance Carrier 1", carrier}, {"Insurance Carrier 2", second}});
    charge = practice.AddCharge();
    AddUB(lastChart, caseNumber);
    return claim;
  }

  void AddUB(const std::string& chart, int64_t caseNumber) {
    practice.Insert("MWUBF", {{"Chart Number", chart},
                              {"Case Number", caseNumber},
                              {"Primary_Bill_Type", "0131"},
                              {"Secondary_Bill_Type", "0131"},
                              {"Admission_Type", "1"},
                              {"Admission_Source", "1"},
                              {"Discharge_Status", "01"}});
  }

  // A diagnostic build of the form; the receiver takes the form's claims.
  Listing Run(Form form, const std::string& seq) {
    Sql(form == Form::I ? "Update MWECR Set [Extra 3] = 'UB04'" : "Update MWECR Set [Extra 3] = NULL");
    ClaimBuilder& b = form == Form::P ? static_cast<ClaimBuilder&>(*frm837p) : *frm837i;
    Listing out;
    out.path = b.BuildAnsiFile({}, gPartner, seq, false, true);
    out.errors = b.errString;
    // A failure while writing is listed with a carriage return before its class name.
    EXPECT_EQ(out.errors.find('\r'), std::string::npos) << out.errors;
    const Strings lines = ListingLines(out.path);
    for (std::string line : lines) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.compare(0, 7, "  LOOP ") != 0 || line.find('~') == std::string::npos) continue;
      const size_t blank = line.find(' ', 7);
      const size_t start = line.find_first_not_of(' ', blank);
      out.segments.push_back({line.substr(7, blank - 7), line.substr(start, line.find('~') - start)});
    }
    return out;
  }

  // A file (not a listing) of the form's claims; "" when the build failed.
  std::string File(Form form, const std::string& seq) {
    Sql(form == Form::I ? "Update MWECR Set [Extra 3] = 'UB04'" : "Update MWECR Set [Extra 3] = NULL");
    ClaimBuilder& b = form == Form::P ? static_cast<ClaimBuilder&>(*frm837p) : *frm837i;
    const std::string path = b.BuildAnsiFile({}, gPartner, seq, false, false);
    lastErrors = b.errString;
    return path.empty() ? "" : fixtures::ReadAll(path);
  }

  static Strings Ids(const Strings& segments) {
    Strings ids;
    for (const auto& s : segments) ids.push_back(s.substr(0, s.find('*')));
    return ids;
  }
  static std::string El(const std::string& segment, size_t n) {
    const auto e = Elements(segment);
    return n < e.size() ? e[n] : "";
  }

  std::string second;     // the second carrier
  int64_t charge = 0;     // the last claim's charge
  std::string lastChart;  // the last claim's patient
  std::string lastErrors;
};

// ---- loop 2320 ----

TEST_F(OtherSubscriberLoops, aSecondaryClaimSendsWhatTheFirstPayerPaidAndWhy) {
  AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(80)}, {"Remark Code 1", "N130"}});
  for (Form form : {Form::P, Form::I}) {
    const Listing l = Run(form, "S");
    // The payer that paid first carries no insurance type code (SBR05) in either form.
    const std::string sbr = "SBR*P*18*GRP001******CI";
    EXPECT_EQ(l.Loop("2320"), (Strings{sbr, "AMT*D*80", "OI***Y***Y", "MOA***N130"})) << l.errors;
    // The 837I also sends the other subscriber's social security number.
    EXPECT_EQ(Ids(l.Cob()),
              form == Form::P
                  ? (Strings{"SBR", "AMT", "OI", "MOA", "NM1", "N3", "N4", "NM1", "N3", "N4"})
                  : (Strings{"SBR", "AMT", "OI", "MOA", "NM1", "N3", "N4", "REF", "NM1", "N3", "N4"}));
    EXPECT_EQ(l.Loop("2330A").back().substr(0, 18),
              form == Form::P ? "N4*AUSTIN*TX*78701" : "REF*SY*123456789");
  }
}

TEST_F(OtherSubscriberLoops, thePaidAmountComesFromTheRemittanceElseFromTheFirstPayersPayments) {
  struct Case {
    const char* name;
    bool recorded;                  // MWERC holds "Payer Amount Paid"
    int64_t recordedPaid;           // in cents
    std::vector<int64_t> payments;  // cents: first-payer insurance payments applied to the claim's charges
    const char* amt;
  };
  const Case cases[] = {
      {"recorded", true, 8000, {3000}, "AMT*D*80"},
      {"recorded reversal keeps its sign", true, -1550, {}, "AMT*D*-15.5"},
      {"two payments", false, 0, {3000, 2025}, "AMT*D*50.25"},
      {"no payment", false, 0, {}, "AMT*D*0"},
      {"a takeback larger than the payment", false, 0, {3000, -5000}, "AMT*D*-20"},
  };
  for (const Case& c : cases) {
    Columns remittance;
    if (c.recorded) remittance["Payer Amount Paid"] = db::Currency::FromCents(c.recordedPaid);
    AddSecondary(remittance);
    // The fixture's payment of 80 is replaced by the case's payments, on a second charge too.
    Sql("Delete From MWPAX");
    const int64_t second_charge = practice.AddCharge({{"Insurance 2 Responsible", true}});
    for (size_t i = 0; i < c.payments.size(); ++i)
      practice.AddPayment(i % 2 ? second_charge : charge, db::Currency::FromCents(c.payments[i]));
    // Payments that are not the first payer's insurance payments do not count.
    const int64_t other = practice.AddPayment(charge, db::Currency::FromUnits(7));
    Sql("Update MWPAX Set [Who Paid] = '2' Where [Payment Reference] = " + std::to_string(other));
    const int64_t patient = practice.AddPayment(charge, db::Currency::FromUnits(9));
    Sql("Update MWTRN Set [Transaction Type] = 'E' Where [Entry Number] = " + std::to_string(patient));
    for (Form form : {Form::P, Form::I}) {
      const Strings amt = Run(form, "S").Loop("2320");
      EXPECT_TRUE(std::find(amt.begin(), amt.end(), c.amt) != amt.end())
          << c.name << ": " << ::testing::PrintToString(amt);
    }
    Sql("Delete From MWCLA");
  }
}

TEST_F(OtherSubscriberLoops, theRemarkSegmentCarriesTheRecordedRatesAndCodesOrIsLeftOut) {
  AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(60)},
                {"Reimbursement Rate", 0.8},
                {"HCPCS Payable", db::Currency::FromCents(1250)},
                {"Remark Code 1", "MA01"},
                {"Remark Code 2", "N130"},
                {"Remark Code 5", "M15"},
                {"ESRD Paid", db::Currency::FromUnits(-3)},
                {"Professional Component Billed", db::Currency::FromUnits(40)}});
  for (Form form : {Form::P, Form::I})
    EXPECT_EQ(Run(form, "S").Loop("2320").back(), "MOA*.8*12.5*MA01*N130***M15*-3*40");
  Sql("Delete From MWCLA");
  AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(60)}});
  for (Form form : {Form::P, Form::I})
    EXPECT_EQ(Ids(Run(form, "S").Loop("2320")), (Strings{"SBR", "AMT", "OI"}));
}

TEST_F(OtherSubscriberLoops, aCrossoverClaimSendsTheSecondPayersCoverageWithoutAdjudication) {
  AddCrossover();
  for (Form form : {Form::P, Form::I}) {
    const Listing l = Run(form, "P");
    EXPECT_EQ(l.Loop("2320"), (Strings{"SBR*S*18*SGRP2******CI", "OI***Y***Y"})) << l.errors;
    EXPECT_EQ(Ids(l.Loop("2330A")),
              form == Form::P ? (Strings{"NM1", "N3", "N4"}) : (Strings{"NM1", "N3", "N4", "REF"}));
    EXPECT_EQ(El(l.Loop("2330A")[0], 9), "SEC-1");
    EXPECT_EQ(El(l.Loop("2330B")[0], 3), "SECOND CARRIER");
  }
}

TEST_F(OtherSubscriberLoops, theOtherInsuredsRelationshipGroupAndFilingIndicator) {
  struct Case {
    Form form;
    Columns policy1;   // the other policy of the secondary claim
    const char* type;  // the first carrier's "Type"
    const char* sbr;
  };
  const Case cases[] = {
      {Form::P, {{"Insured Relationship Code #1", "18"}}, "Blue Cross/Shield", "SBR*P*18*GRP001******BL"},
      {Form::P, {{"Insured Relationship Code #1", "02"}}, "Tricare/Champus", "SBR*P*G8*GRP001******CI"},
      {Form::P, {{"Insured Relationship Code #1", "19"}}, "champus", "SBR*P*19*GRP001******CH"},
      {Form::P, {{"Group Number #1", "none"}}, "HMO", "SBR*P*18**GOLD PLAN*****16"},
      {Form::P, {}, "Medicare Part A", "SBR*P*18*GRP001******CI"},
      {Form::I, {{"Insured Relationship #1", "Spouse"}}, "Tricare/Champus", "SBR*P*01*GRP001******CH"},
      {Form::I, {{"Insured Relationship #1", "spouse"}}, "Blue Cross/Shield", "SBR*P*G8*GRP001******BL"},
      {Form::I, {{"Insured Relationship #1", "Child"}}, "champsva", "SBR*P*19*GRP001******CI"},
      {Form::I, {{"Group Number #1", "NONE"}}, "ChampsVA", "SBR*P*18**GOLD PLAN*****VA"},
      {Form::I, {}, "Medicare Part A", "SBR*P*18*GRP001******MA"},
      {Form::I, {}, "Medicare", "SBR*P*18*GRP001******MB"},
      {Form::I, {}, "medicare part a", "SBR*P*18*GRP001******CI"},
  };
  for (const Case& c : cases) {
    Sql("Update MWINS Set [Type] = :v Where Code = '" + carrier + "'", c.type);
    AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(80)}}, c.policy1);
    EXPECT_EQ(Run(c.form, "S").Loop("2320").at(0), c.sbr) << c.type;
    Sql("Delete From MWCLA");
  }
}

// SBR05 says why Medicare pays after another payer: the institutional 2320 sends it only for
// an other payer that is Medicare and did not pay first, never for the first payer.
TEST_F(OtherSubscriberLoops, theInstitutionalInsuranceTypeCodeGoesOutOnlyForMedicarePayingLater) {
  AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(80)}}, {{"Insurance_Type_Code", "47"}});
  EXPECT_EQ(Run(Form::I, "S").Loop("2320").at(0), "SBR*P*18*GRP001******CI");
  Sql("Update MWINS Set [Type] = 'Medicare' Where Code = :v", carrier);
  EXPECT_EQ(Run(Form::I, "S").Loop("2320").at(0).find("**47*"), std::string::npos);
  Sql("Delete From MWCLA");

  // A crossover claim: the other payer pays second.
  AddCrossover({{"Insurance_Type_Code", "47"}});
  Sql("Update MWINS Set [Type] = 'Medicare' Where Code = :v", second);
  const std::string medicareLater = Run(Form::I, "P").Loop("2320").at(0);
  EXPECT_EQ(medicareLater.rfind("SBR*S*", 0), 0u) << medicareLater;
  EXPECT_NE(medicareLater.find("**47*"), std::string::npos) << medicareLater;
  Sql("Update MWINS Set [Type] = 'Blue Cross/Shield' Where Code = :v", second);
  EXPECT_EQ(Run(Form::I, "P").Loop("2320").at(0).find("**47*"), std::string::npos);
  EXPECT_EQ(Run(Form::P, "P").Loop("2320").at(0).find("**47*"), std::string::npos);
}

// Either part of Medicare is Medicare for SBR05: an other payer of type "Medicare Part A" that
// pays second gets the case's insurance type code as a "Medicare" one does; other types none.
TEST_F(OtherSubscriberLoops, theInstitutionalInsuranceTypeCodeOfEitherPartOfMedicare) {
  struct Case {
    const char* type;  // the other payer's
    const char* secondarySbr;
    const char* crossoverSbr;
  };
  const Case cases[] = {
      {"Medicare", "SBR*P*18*GRP001******MB", "SBR*S*18*SGRP2**47****MB"},
      {"Medicare Part A", "SBR*P*18*GRP001******MA", "SBR*S*18*SGRP2**47****MA"},
      {"Medicaid", "SBR*P*18*GRP001******MC", "SBR*S*18*SGRP2******MC"},
      {"Group Health Plan", "SBR*P*18*GRP001******CI", "SBR*S*18*SGRP2******CI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Sql("Update MWINS Set [Type] = '" + std::string(c.type) + "'");
    Sql("Delete From MWCLA");
    AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(80)}}, {{"Insurance_Type_Code", "47"}});
    EXPECT_EQ(Run(Form::I, "S").Loop("2320").at(0), c.secondarySbr);
    Sql("Delete From MWCLA");
    AddCrossover({{"Insurance_Type_Code", "47"}});
    EXPECT_EQ(Run(Form::I, "P").Loop("2320").at(0), c.crossoverSbr);
  }
}

TEST_F(OtherSubscriberLoops, theOtherInsuranceIsReleasedOnlyWithTheSignatureOnFile) {
  AddSecondary();
  Sql("Update MWPAT Set [Signature On File] = False");
  for (Form form : {Form::P, Form::I}) EXPECT_EQ(Run(form, "S").Loop("2320").at(2), "OI***N***I");
}

// ---- loop 2330A ----

TEST_F(OtherSubscriberLoops, theOtherSubscriberIsTheOtherInsuredOrElseThePatient) {
  const std::string husband = practice.AddPatient({{"First Name", "John"},
                                                   {"Middle Initial", "Q"},
                                                   {"Street 1", "9 Elm St"},
                                                   {"Street 2", "Apt 4"},
                                                   {"City", "Toronto"},
                                                   {"State", "on"},
                                                   {"Zip Code", "12345"},
                                                   {"Country", "ca"},
                                                   {"Social Security Number", "987 65-4321"}});
  AddCrossover({{"Insured #2", husband},
                {"Insured Relationship #2", "Spouse"},
                {"Insured Relationship Code #2", "01"}});
  const Listing p = Run(Form::P, "P");
  EXPECT_EQ(p.Loop("2330A"),
            (Strings{"NM1*IL*1*DOE*JOHN*Q***MI*SEC-1", "N3*9 ELM ST*APT 4", "N4*TORONTO*ON*12345*CA"}));
  EXPECT_TRUE(p.HasError("The Other Subscriber has an invalid state. For claim 1")) << p.errors;
  const Listing i = Run(Form::I, "P");
  EXPECT_EQ(i.Loop("2330A"), (Strings{"NM1*IL*1*DOE*JOHN*Q***MI*SEC-1", "N3*9 ELM ST*APT 4",
                                      "N4*TORONTO*ON*12345*CA", "REF*SY*987654321"}));
  EXPECT_EQ(i.Loop("2320").at(0), "SBR*S*01*SGRP2******CI");

  // The patient herself as the other insured, or nobody named (a secondary claim's policy 1):
  // the patient's own name and address.
  Sql("Delete From MWCLA");
  AddCrossover();
  EXPECT_EQ(Run(Form::P, "P").Loop("2330A").at(0), "NM1*IL*1*DOE*JANE*A***MI*SEC-1");
  Sql("Delete From MWCLA");
  AddSecondary();
  Sql("Update MWCAS Set [Insured #1] = ''");
  for (Form form : {Form::P, Form::I})
    EXPECT_EQ(Run(form, "S").Loop("2330A").at(0), "NM1*IL*1*DOE*JANE*A***MI*POL123456");
}

TEST_F(OtherSubscriberLoops, theOtherPolicyNumberAndItsMissingMessage) {
  // A secondary claim's other subscriber holds policy 1 with the first payer.
  AddSecondary();
  for (Form form : {Form::P, Form::I}) EXPECT_EQ(El(Run(form, "S").Loop("2330A").at(0), 9), "POL123456");
  Sql("Update MWCAS Set [Policy Number #1] = ''");
  const Listing p = Run(Form::P, "S");
  EXPECT_EQ(p.Loop("2330A").at(0), "NM1*IL*1*DOE*JANE*A");
  EXPECT_TRUE(p.HasError("Chart Number " + lastChart + " and Case Number 1 does not have a policy number."))
      << p.errors;
  const Listing i = Run(Form::I, "S");
  EXPECT_EQ(i.errors.find("does not have a policy number"), std::string::npos);
}

// ---- loop 2330B ----

TEST_F(OtherSubscriberLoops, theOtherPayersIdentifier) {
  struct Case {
    Form form;
    const char* seq;
    Columns otherCarrier;    // columns of the other payer's MWINS row
    const char* billedType;  // the billed carrier's "Type"
    const char* nm109;
  };
  const Case cases[] = {
      {Form::P, "S", {}, "Group Health Plan", "11111"},
      {Form::P, "S", {{"PrimaryClaimsPayerID", ""}}, "Group Health Plan", "99999"},
      {Form::I, "S", {{"PrimaryClaimsPayerID", ""}}, "Group Health Plan", "99999"},
      {Form::P,
       "P",
       {{"PrimaryClaimsPayerID", "22222"}, {"SecondaryClaimsPayerID", "22223"}},
       "Group Health Plan",
       "22223"},
      {Form::P, "P", {{"SecondaryClaimsPayerID", ""}}, "Group Health Plan", "99999"},
      {Form::P, "P", {{"EMC Extra 1", "MCR01"}, {"SecondaryClaimsPayerID", "22223"}}, "Medicare", "MCR01"},
      {Form::P, "P", {{"EMC Extra 1", "MCR01"}, {"SecondaryClaimsPayerID", "22223"}}, "Medicaid", "22223"},
      {Form::I,
       "P",
       {{"PrimaryClaimsPayerID", "22222"}, {"SecondaryClaimsPayerID", "22223"}},
       "Medicare",
       "22222"},
  };
  for (const Case& c : cases) {
    const bool secondary = std::string(c.seq) == "S";
    const std::string other = secondary ? carrier : second;
    const std::string billed = secondary ? second : carrier;
    for (const auto& [column, value] : c.otherCarrier)
      Sql("Update MWINS Set [" + column + "] = :v Where Code = '" + other + "'", value.text);
    Sql("Update MWINS Set [Type] = :v Where Code = '" + billed + "'", c.billedType);
    if (secondary)
      AddSecondary();
    else
      AddCrossover();
    const Strings nm1 = Run(c.form, c.seq).Loop("2330B");
    ASSERT_FALSE(nm1.empty()) << c.nm109;
    EXPECT_EQ(El(nm1[0], 9), c.nm109) << c.seq << " " << c.billedType;
    Sql("Delete From MWCLA");
    Sql("Update MWINS Set [PrimaryClaimsPayerID] = '11111', SecondaryClaimsPayerID = '11112', [EMC Extra 1] "
        "= '' "
        "Where Code = :v",
        carrier);
    Sql("Update MWINS Set [PrimaryClaimsPayerID] = '22222', SecondaryClaimsPayerID = '', [EMC Extra 1] = '' "
        "Where Code = :v",
        second);
  }
}

TEST_F(OtherSubscriberLoops, theOtherPayersNameAddressAndClaimReferences) {
  AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(80)}},
               {{"PC Claim Number 1", "ICN-777"}, {"PC Claim Number 2", "SEC-555"}});
  const Listing p = Run(Form::P, "S");
  const Strings b = p.Loop("2330B");
  ASSERT_EQ(b.size(), 4u) << ::testing::PrintToString(b);
  EXPECT_EQ(b[0], "NM1*PR*2*FIRST CARRIER*****PI*11111");
  EXPECT_EQ(Ids(b), (Strings{"NM1", "N3", "N4", "REF"}));
  EXPECT_EQ(b[3], "REF*F8*ICN-777");
  // The 837I sends the claim's own payer claim number as the other payer's identifier.
  EXPECT_EQ(Run(Form::I, "S").Loop("2330B").back(), "REF*2U*SEC-555");

  // A crossover claim sends no first-payer claim number.
  Sql("Delete From MWCLA");
  AddCrossover({{"PC Claim Number 1", "ICN-777"}});
  EXPECT_EQ(Ids(Run(Form::P, "P").Loop("2330B")), (Strings{"NM1", "N3", "N4"}));
}

TEST_F(OtherSubscriberLoops, theAvailityIllinoisPayerGetsItsOtherPayerReference) {
  gPartner = "AVAILITY";
  Sql("Update MWINS Set [EMC Extra 2] = '2U 00621' Where Code = :v", carrier);
  Sql("Update MWINS Set SecondaryClaimsPayerID = 'IL621' Where Code = :v", second);
  AddSecondary();
  EXPECT_EQ(Run(Form::P, "S").Loop("2330B").back(), "REF*2U*00621");
  Sql("Update MWINS Set [EMC Extra 2] = '2U00621' Where Code = :v", carrier);
  EXPECT_EQ(Ids(Run(Form::P, "S").Loop("2330B")), (Strings{"NM1", "N3", "N4"}));
}

TEST_F(OtherSubscriberLoops, theProfessionalFileChecksTheOtherPayersState) {
  Sql("Update MWINS Set [State] = 'ZZ' Where Code = :v", carrier);
  AddSecondary();
  EXPECT_TRUE(Run(Form::P, "S").HasError("The Other Insurance has an invalid state. For claim 1"));
  EXPECT_EQ(Run(Form::I, "S").errors.find("The Other Insurance has an invalid state"), std::string::npos);
  // Without a city the state is not checked.
  Sql("Update MWINS Set [City] = '' Where Code = :v", carrier);
  EXPECT_EQ(Run(Form::P, "S").errors.find("The Other Insurance has an invalid state"), std::string::npos);
}

// ---- loop 2330D ----

TEST_F(OtherSubscriberLoops, theRenderingProvidersIdentifiersAtAMedicaidCrossoverPayer) {
  Sql("Update MWINS Set [Type] = 'Medicaid' Where Code = :v", second);
  practice.AddEdiRule({{"Insurance Code", second},
                       {"Legacy 1", "SSN1"},
                       {"Legacy Qualifier 1", "SY"},
                       {"Legacy 2", "MCD-42"},
                       {"Legacy Qualifier 2", "G2"},
                       {"Legacy 3", "LU-9"},
                       {"Legacy Qualifier 3", "LU"}});
  AddCrossover();
  EXPECT_EQ(Run(Form::P, "P").Loop("2330D"), (Strings{"NM1*82*1", "REF*G2*MCD-42", "REF*LU*LU-9"}));
  Sql("Update MWEDI_ID Set [Legacy Qualifier 2] = 'SY', [Legacy Qualifier 3] = 'SY' Where [Insurance Code] = "
      ":v",
      second);
  EXPECT_TRUE(Run(Form::P, "P").Loop("2330D").empty());
}

// ---- the other carrier or subscriber missing ----

TEST_F(OtherSubscriberLoops, aMissingOtherCarrierFailsTheClaimAndWritesNoOtherPayerLoop) {
  struct Case {
    Form form;
    const char* seq;
  };
  for (const Case& c : {Case{Form::P, "S"}, Case{Form::I, "S"}, Case{Form::P, "P"}, Case{Form::I, "P"}}) {
    const bool secondary = std::string(c.seq) == "S";
    const int64_t claim = secondary ? AddSecondary() : AddCrossover();
    Sql(std::string("Update MWCLA Set [Insurance Carrier ") + (secondary ? "1" : "2") + "] = 'GONE'");
    const Listing l = Run(c.form, c.seq);
    EXPECT_TRUE(l.path.empty());
    EXPECT_TRUE(l.HasError("Claim " + std::to_string(claim) +
                           ": the other insurance carrier GONE is not in the insurance carrier list."))
        << l.errors;
    ASSERT_EQ(l.Claims().size(), 1u) << "the claim itself is still listed";
    EXPECT_TRUE(l.Cob().empty()) << ::testing::PrintToString(l.Cob());
    // An empty carrier code is named as missing.
    if (secondary) {
      Sql("Update MWCLA Set [Insurance Carrier 1] = ''");
      EXPECT_TRUE(
          Run(c.form, c.seq)
              .HasError("Claim " + std::to_string(claim) + ": the other insurance carrier is missing."));
    }
    Sql("Delete From MWCLA");
  }
}

TEST_F(OtherSubscriberLoops, aMissingOtherSubscriberFailsTheClaim) {
  const std::string ghost = practice.AddPatient();
  const int64_t claim = AddCrossover({{"Insured #2", ghost}});
  Sql("Delete From MWPAT Where [Chart Number] = :v", ghost);
  for (Form form : {Form::P, Form::I}) {
    const Listing l = Run(form, "P");
    EXPECT_TRUE(l.path.empty());
    EXPECT_TRUE(l.HasError("Claim " + std::to_string(claim) + ": the other subscriber " + ghost +
                           " is not in the patient list."))
        << l.errors;
    EXPECT_TRUE(l.Loop("2330A").empty());
  }
}

// ---- adjustments ----

TEST_F(OtherSubscriberLoops, lineAdjustmentGroupsAreNotRepeatedAtTheClaimLevel) {
  AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(50)}});
  Sql("Delete From MWPAX");
  practice.AddPayment(charge, db::Currency::FromUnits(50));
  // The charge's adjudication in several groups: CO 45 20 (the fixture's), PR 1 and 2, OA 23;
  // with the payment of 50 they explain the charge of 100.
  practice.AddLineAdjustment({{"Group Code", "PR"},
                              {"Reason Code 1", "1"},
                              {"Amount 1", db::Currency::FromUnits(15)},
                              {"Reason Code 2", "2"},
                              {"Amount 2", db::Currency::FromUnits(10)}});
  practice.AddLineAdjustment(
      {{"Group Code", "OA"}, {"Reason Code 1", "23"}, {"Amount 1", db::Currency::FromUnits(5)}});
  for (Form form : {Form::P, Form::I}) {
    const Listing l = Run(form, "S");
    EXPECT_EQ(Ids(l.Loop("2320")), (Strings{"SBR", "AMT", "OI"}));
    EXPECT_EQ(l.Loop("2320")[1], "AMT*D*50");
    // Whatever CAS segments the file holds belong to a service line's adjudication (after SVD).
    bool afterSvd = false;
    for (const Listed& s : l.segments) {
      if (s.text.compare(0, 3, "LX*") == 0) afterSvd = false;
      if (s.text.compare(0, 4, "SVD*") == 0) afterSvd = true;
      if (s.text.compare(0, 4, "CAS*") == 0) {
        EXPECT_TRUE(afterSvd) << s.text;
      }
    }
  }
}

// The first payer's claim-level adjustment groups (MWERC "1 Group Code" to "6 Group Code") go
// out as CAS between SBR and AMT*D in both forms, only those: the line's own group (the
// fixture's CO 45 of 20) stays in its 2430. The payer paid 80 on the line, less the claim-level
// adjustments on the claim, so the claim's charge less every CAS amount is what AMT*D says.
TEST_F(OtherSubscriberLoops, claimLevelAdjustmentGroupsGoOutBeforeThePaidAmountAndBalanceTheClaim) {
  struct Case {
    const char* name;
    Columns groups;    // the remittance row's claim-level columns
    int paid;          // "Payer Amount Paid"
    Strings claimCas;  // the CAS segments of loop 2320
  };
  const auto money = [](const char* text) { return db::Currency::Parse(text).value(); };
  Columns sixReasons{{"1 Group Code", "CO"}, {"1 Units 2", 2}, {"1 Units 3", 0}};
  const char* reasons[] = {"45", "97", "253", "59", "94", "B13"};
  for (int k = 1; k <= 6; ++k) {
    sixReasons["1 Reason Code " + std::to_string(k)] = reasons[k - 1];
    sixReasons["1 Amount " + std::to_string(k)] = db::Currency::FromUnits(k);
  }
  const Case cases[] = {
      {"a contractual and a coinsurance group",
       {{"1 Group Code", "CO"},
        {"1 Reason Code 1", "45"},
        {"1 Amount 1", money("3.5")},
        {"2 Group Code", "PR"},
        {"2 Reason Code 1", "2"},
        {"2 Amount 1", money("1.5")}},
       75,
       {"CAS*CO*45*3.5", "CAS*PR*2*1.5"}},
      {"a group of six reasons, units only where recorded",
       sixReasons,
       59,
       {"CAS*CO*45*1**97*2*2*253*3**59*4**94*5**B13*6"}},
      {"a group without a group code or without a reason is absent",
       {{"1 Reason Code 1", "45"},
        {"1 Amount 1", money("5")},
        {"2 Group Code", "OA"},
        {"3 Group Code", "PR"},
        {"3 Reason Code 1", "1"},
        {"3 Amount 1", money("5")}},
       75,
       {"CAS*PR*1*5"}},
      {"a takeback of a claim-level adjustment", {{"1 Group Code", "CO"}, {"1 Reason Code 1", "45"},
       {"1 Amount 1", money("-2")}}, 82, {"CAS*CO*45*-2"}},
      {"nothing recorded at the claim level", {}, 80, {}},
  };
  const auto casTotal = [](const Strings& segments) {
    db::Currency total;
    for (const std::string& cas : segments) {
      const auto e = Elements(cas);
      for (size_t n = 3; n < e.size(); n += 3) total += db::Currency::ParseOr0(e[n]);
    }
    return total;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Columns remittance = c.groups;
    remittance["Payer Amount Paid"] = db::Currency::FromUnits(c.paid);
    AddSecondary(remittance);
    Sql("Update MWUBF Set Primary_Bill_Type = '131', Secondary_Bill_Type = '131'");
    for (Form form : {Form::P, Form::I}) {
      SCOPED_TRACE(form == Form::P ? "837P" : "837I");
      const Listing l = Run(form, "S");
      EXPECT_EQ(l.errors, "");
      Strings expected{"SBR*P*18*GRP001******CI"};
      expected.insert(expected.end(), c.claimCas.begin(), c.claimCas.end());
      expected.push_back("AMT*D*" + std::to_string(c.paid));
      expected.push_back("OI***Y***Y");
      EXPECT_EQ(l.Loop("2320"), expected);
      // The file's other CAS segments: the line's group, after its SVD.
      Strings lineCas;
      std::string charge;
      bool afterSvd = false;
      for (const Listed& s : l.segments) {
        if (s.text.compare(0, 4, "CLM*") == 0) charge = El(s.text, 2);
        if (s.text.compare(0, 3, "LX*") == 0) afterSvd = false;
        if (s.text.compare(0, 4, "SVD*") == 0) afterSvd = true;
        if (afterSvd && s.text.compare(0, 4, "CAS*") == 0) lineCas.push_back(s.text);
      }
      EXPECT_EQ(lineCas, Strings{"CAS*CO*45*20"});
      EXPECT_EQ(db::Currency::ParseOr0(charge) - casTotal(l.Loop("2320")) - casTotal(lineCas),
                db::Currency::FromUnits(c.paid));
      EXPECT_EQ(CheckCob(l.Claims().at(0), form), Strings{});
      const std::string text = File(form, "S");
      ASSERT_FALSE(text.empty()) << lastErrors;
      EXPECT_TRUE(form == Form::P ? x12check::Conforms837P(text) : x12check::Conforms837I(text));
    }
  }
}

// ---- conformance ----

TEST_F(OtherSubscriberLoops, theOtherSubscriberLoopsConformToBothImplementationGuides) {
  AddSecondary({{"Payer Amount Paid", db::Currency::FromUnits(80)}, {"Remark Code 1", "N130"}},
               {{"PC Claim Number 1", "ICN-777"}, {"PC Claim Number 2", "SEC-555"}});
  AddSecondary({{"Reimbursement Rate", 0.5}});
  const std::string husband = practice.AddPatient({{"First Name", "John"}});
  AddCrossover({{"Insured #2", husband},
                {"Insured Relationship #2", "Spouse"},
                {"Insured Relationship Code #2", "01"}});
  for (const char* seq : {"S", "P"}) {
    if (std::string(seq) == "P") {
      // The crossover payer is Medicaid and knows the rendering provider by a legacy number (2330D).
      Sql("Update MWINS Set [Type] = 'Medicaid' Where Code = :v", second);
      practice.AddEdiRule({{"Insurance Code", second}, {"Legacy 1", "MCD-42"}, {"Legacy Qualifier 1", "1G"}});
    }
    for (Form form : {Form::P, Form::I}) {
      const Listing l = Run(form, seq);
      const auto claims = l.Claims();
      ASSERT_EQ(claims.size(), std::string(seq) == "S" ? 2u : 1u) << l.errors;
      for (const auto& cob : claims) {
        ASSERT_FALSE(cob.empty());
        EXPECT_EQ(CheckCob(cob, form), Strings{}) << (form == Form::P ? "837P " : "837I ") << seq;
      }
      if (form == Form::P && std::string(seq) == "P") {
        EXPECT_EQ(Ids(l.Loop("2330D")), (Strings{"NM1", "REF"}));
      }
    }
    // The whole professional file.
    const std::string text = File(Form::P, seq);
    ASSERT_FALSE(text.empty()) << lastErrors;
    EXPECT_TRUE(x12check::Conforms837P(text)) << seq;
  }
}

TEST(OtherSubscriberConformanceCheck, findsLoopsOutOfOrderOrIncomplete) {
  using L = std::vector<Listed>;
  const L good{{"2320", "SBR*P*18*GRP001******CI"},
               {"2320", "AMT*D*80"},
               {"2320", "OI***Y***Y"},
               {"2330A", "NM1*IL*1*DOE*JANE****MI*POL1"},
               {"2330B", "NM1*PR*2*FIRST*****PI*11111"}};
  EXPECT_EQ(CheckCob(good, Form::P), Strings{});
  L amtAfterOi = good;
  std::swap(amtAfterOi[1], amtAfterOi[2]);
  EXPECT_FALSE(CheckCob(amtAfterOi, Form::P).empty());
  const L payerWithoutSubscriber{good[0], good[2], good[4]};
  EXPECT_FALSE(CheckCob(payerWithoutSubscriber, Form::I).empty());
  const L withoutLoop2320{good[3], good[4]};
  EXPECT_FALSE(CheckCob(withoutLoop2320, Form::P).empty());
  L noPolicy = good;
  noPolicy[3].text = "NM1*IL*1*DOE*JANE";
  EXPECT_FALSE(CheckCob(noPolicy, Form::I).empty());
}

}  // namespace
