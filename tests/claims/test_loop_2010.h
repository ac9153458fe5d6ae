#pragma once
// Builds of the party loops (2010AA to 2010CA) alone: builders whose later loops (2300 and
// after) write nothing, run as diagnostic builds so that the segments of each loop can be
// picked out by their loop label, whether the build passed (the listing is the file) or failed
// (the listing follows the errors in the Information window).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/ClaimBuildFixture.h"
#include "x12/LoopLabels.h"
#include "x12/X12Text.h"

namespace loop2010test {

using Segs = std::vector<std::string>;

class Party837P : public Tfrm837p {
 public:
  void Build2300(bool, const std::string&, const std::string&) override {}
  void Build2310A(bool) override {}
  void Build2310B(const std::string&, bool) override {}
  void Build2310C(const std::string&, bool) override {}
  void Build2310D(const std::string&, const std::string&, bool) override {}
  void Build2310E() override {}
  void Build2310F() override {}
  void Build2320(const std::string&) override {}
  void Build2330A(const std::string&) override {}
  void Build2330B(const std::string&) override {}
  void Build2330D(const std::string&) override {}
  void BuildLoop2400(const std::string&, int, bool) override {}
};

class Party837I : public Tfrm837i {
 public:
  void Build2300(bool, const std::string&) override {}
  void Build2310A(const std::string&, const std::string&, bool) override {}
  void Build2310B(bool) override {}
  void Build2310C(bool) override {}
  void Build2310D(const std::string&, bool) override {}
  void Build2310E(const std::string&, bool) override {}
  void Build2310F(const std::string&, bool) override {}
  void Build2320(const std::string&) override {}
  void Build2330A(const std::string&) override {}
  void Build2330B(const std::string&) override {}
  void BuildLoop2400(const std::string&, const std::string&, int, bool) override {}
};

// What one build gave: its file (empty when it failed), its error list and the listing's
// segments with their loop labels, in file order.
struct BuildResult {
  std::string path;
  std::string errString;
  std::vector<std::pair<std::string, std::string>> segments;  // (label, segment without "~")

  // The segments written under a loop label, without the HL segments of later groups (which
  // carry the label of the loop written before them).
  Segs Loop(const std::string& label) const {
    Segs out;
    for (const auto& [l, s] : segments)
      if (l == label && s.rfind("HL*", 0) != 0) out.push_back(s);
    return out;
  }
  // The segments with this identifier, whatever their loop.
  Segs With(const std::string& id) const {
    Segs out;
    for (const auto& [l, s] : segments)
      if (s.rfind(id + "*", 0) == 0) out.push_back(s);
    return out;
  }
  // The error messages, one per line.
  Segs Errors() const {
    Segs out;
    size_t pos = 0;
    while (pos < errString.size()) {
      const size_t end = errString.find('\n', pos);
      if (end == std::string::npos) break;
      out.push_back(errString.substr(pos, end - pos));
      pos = end + 1;
    }
    return out;
  }
  bool HasError(const std::string& message) const {
    for (const auto& e : Errors())
      if (e == message) return true;
    return false;
  }
};

// The elements of a segment, read back as the file's readers read them.
inline Segs Elements(const std::string& segment) {
  Segs list;
  SplitElements(segment + "~", '*', '~', list);
  return list;
}

// One case of a loop table: the practice changes and Claim Options of the case, and what the
// build must give. Texts may name the fixture's rows: {provider}, {carrier}, {chart}, {case},
// {claim} (the claim's patient, case and number) and {insured} (the subscriber's chart).
struct LoopCase {
  std::string name{};               // the test's name: letters and digits only
  bool dependent = false;           // the patient is insured by someone else
  std::vector<std::string> sql{};   // statements run on the practice before the build
  std::function<void()> options{};  // sets Claim Options before the build, when given
  Segs expected{};                  // the segments of the loop the test checks
  Segs errors{};                    // the build's complete error list
};
inline std::ostream& operator<<(std::ostream& os, const LoopCase& c) { return os << c.name; }
inline std::string CaseName(const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; }

// The keys of a claim added by a test, as the messages name them.
struct ClaimIds {
  std::string chart;
  int64_t caseNumber = 0;
  int64_t claim = 0;
  std::string ChartAndCase() const {
    return "Chart Number: " + chart + " Case Number: " + std::to_string(caseNumber);
  }
  std::string Claim() const { return std::to_string(claim); }
};

class PartyLoops : public fixtures::ClaimBuildTest {
 protected:
  using Columns = fixtures::Columns;

  // A patient, her case and one claim with one charge. Without an "Insured #1" in the case
  // the patient is her own subscriber.
  ClaimIds AddPatientClaim(const Columns& patient = {}, const Columns& caseColumns = {},
                           const Columns& claim = {}) {
    ClaimIds added;
    added.chart = practice.AddPatient(patient);
    if (caseColumns.count("Insured #1") == 0) insuredChart = added.chart;
    added.caseNumber = practice.AddCase(caseColumns);
    added.claim = practice.AddClaim(claim);
    practice.AddCharge();
    return added;
  }
  // A patient insured by someone else (relationship code and text given), with one claim.
  ClaimIds AddDependentClaim(const std::string& code = "19", const std::string& relationship = "Child",
                             const Columns& patient = {}, const Columns& insured = {}) {
    Columns subscriber{{"First Name", "John"}, {"Sex", "Male"}};
    for (const auto& [k, v] : insured) subscriber[k] = v;
    insuredChart = practice.AddPatient(subscriber);
    Columns p{{"First Name", "Jimmy"}, {"Middle Name", "Lee"}, {"Sex", "Male"}};
    for (const auto& [k, v] : patient) p[k] = v;
    return AddPatientClaim(p, {{"Insured #1", insuredChart},
                               {"Insured Relationship #1", relationship},
                               {"Insured Relationship Code #1", code}});
  }

  void Sql(const std::string& statement) {
    db::Query q(&practice.Db());
    q.SQL.Add(statement);
    q.ExecSQL();
  }
  // The receiver builds institutional claims.
  void Institutional() { Sql("Update MWECR Set [Extra 3] = 'UB04'"); }

  template <class Builder>
  BuildResult Run(const std::string& seq = "P") {
    Builder b;
    return Run(b, seq);
  }
  // A diagnostic build with the given builder.
  BuildResult Run(ClaimBuilder& b, const std::string& seq = "P") {
    BuildResult r;
    KeepRowsOf(b);
    r.path = b.BuildAnsiFile({}, gPartner, seq, false, true);
    r.errString = b.errString;
    std::string text = r.path.empty() ? frmOutput->mmoOutput->Text() : fixtures::ReadAll(r.path);
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pos = end + 1;
      for (const char* label : kLabels) {
        const std::string l(label);
        const size_t tilde = line.rfind('~');
        if (line.rfind(l, 0) == 0 && tilde != std::string::npos && tilde > l.size()) {
          r.segments.emplace_back(l, line.substr(l.size(), tilde - l.size()));
          break;
        }
      }
    }
    return r;
  }
  BuildResult RunP(const std::string& seq = "P") { return Run<Party837P>(seq); }
  BuildResult RunI(const std::string& seq = "P") { return Run<Party837I>(seq); }

  // The text with the placeholders of a LoopCase replaced.
  std::string Expand(std::string text) const {
    const std::pair<std::string, std::string> values[] = {
        {"{provider}", provider}, {"{carrier}", carrier},
        {"{chart}", ids.chart},   {"{case}", std::to_string(ids.caseNumber)},
        {"{claim}", ids.Claim()}, {"{insured}", insuredChart}};
    for (const auto& [key, value] : values)
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
  }
  Segs Expand(const Segs& texts) const {
    Segs out;
    for (const auto& t : texts) out.push_back(Expand(t));
    return out;
  }
  // Adds the case's claim, runs the fixture's statements (base) and then the case's, and sets
  // its options.
  void Prepare(const LoopCase& c, const std::vector<std::string>& base = {}) {
    ids = c.dependent ? AddDependentClaim() : AddPatientClaim();
    for (const auto& statement : base) Sql(Expand(statement));
    for (const auto& statement : c.sql) Sql(Expand(statement));
    if (c.options) c.options();
  }

  ClaimIds ids;              // the claim of the case
  std::string insuredChart;  // its subscriber's chart number

  // The labels a listing line may begin with.
  static constexpr const char* kLabels[] = {kLabelTransactionSetHeader,
                                            kLabelTransactionSetTrailer,
                                            kLabel1000A,
                                            kLabel1000B,
                                            kLabel2000A,
                                            kLabel2000B,
                                            kLabel2000C,
                                            kLabel2010AA,
                                            kLabel2010AB,
                                            kLabel2010BA,
                                            kLabel2010BB,
                                            kLabel2010CA};
};

}  // namespace loop2010test
