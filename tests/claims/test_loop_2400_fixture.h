#pragma once
// The 837P service lines as a diagnostic build lists them: per line (LX to the next LX or the
// next claim) its lines, comment lines included, and its segments without label and "~";
// whether the build kept its file or failed and listed it in the Information window. The clock
// stands on 1 April 2024, after every date of service the tests give (the fixture's are in
// January 2024).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/ClaimBuildFixture.h"
#include "platform/db/Query.h"

namespace loop2400 {

using Strings = std::vector<std::string>;
using fixtures::Columns;

// The labels a service line's segments carry.
inline const Strings kLineLabels = {"  LOOP 2400  ", "  LOOP 2410  ", "  LOOP 2420B  ", "  LOOP 2420E  "};

// One diagnostic build.
struct Listing {
  std::string path;            // the file; "" when the build failed
  std::string errors;          // the builder's errString
  std::vector<Strings> lines;  // per service line: its listing lines
  std::vector<Strings> segs;   // per service line: its segments

  // The segments of line n (1-based, over the whole file) whose identifier is id ("" all).
  Strings Of(size_t n, const std::string& id = "") const {
    Strings out;
    if (n == 0 || n > segs.size()) return out;
    for (const auto& s : segs[n - 1])
      if (id.empty() || s.compare(0, id.size() + 1, id + "*") == 0) out.push_back(s);
    return out;
  }
  // The first segment of line n with that identifier, "" when none.
  std::string One(size_t n, const std::string& id) const {
    const Strings s = Of(n, id);
    return s.empty() ? std::string() : s.front();
  }
  bool HasError(const std::string& message) const { return errors.find(message + "\n") != std::string::npos; }
  size_t CountError(const std::string& message) const {
    size_t count = 0;
    for (size_t pos = errors.find(message); pos != std::string::npos; pos = errors.find(message, pos + 1))
      ++count;
    return count;
  }
  bool HasLine(size_t n, const std::string& line) const {
    return n >= 1 && n <= lines.size() &&
           std::find(lines[n - 1].begin(), lines[n - 1].end(), line) != lines[n - 1].end();
  }
};

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class ServiceLineTest : public fixtures::ClaimBuildTest {
 protected:
  ServiceLineTest() { clock.Set(os::LocalTime{2024, 4, 1, 9, 30, 0, 0}); }

  // Runs a diagnostic build of the receiver's claims (837P unless another builder is given) and
  // collects each service line.
  Listing Run(const std::string& seq = "P", ClaimBuilder* builder = nullptr) {
    ClaimBuilder& b = builder ? *builder : *frm837p;
    Listing out;
    KeepRowsOf(b);
    out.path = b.BuildAnsiFile({}, gPartner, seq, false, true);
    out.errors = b.errString;
    const Strings lines = ListingLines(out.path);
    bool inLine = false;
    for (std::string line : lines) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string label;
      for (const auto& l : kLineLabels)
        if (StartsWith(line, l)) label = l;
      const bool otherLabel =
          label.empty() && (StartsWith(line, "  LOOP ") || StartsWith(line, " TRANSACTION"));
      // A diagnostic build heads every service line with its "Charge Detail" comment.
      if (StartsWith(line, "    Charge Detail ")) {
        out.lines.emplace_back();
        out.segs.emplace_back();
        inLine = true;
      } else if (otherLabel) {
        inLine = false;
      }
      if (!inLine) continue;
      out.lines.back().push_back(line);
      if (!label.empty()) {
        std::string segment = line.substr(label.size());
        out.segs.back().push_back(segment.substr(0, segment.find('~')));
      }
    }
    return out;
  }

  // A patient with a case and one claim of one charge; the columns override each row's
  // defaults. Returns the claim number.
  int64_t Claim(const Columns& charge = {}, const Columns& caseColumns = {}, const Columns& claim = {}) {
    practice.AddPatient();
    practice.AddCase(caseColumns);
    const int64_t number = practice.AddClaim(claim);
    entry = practice.AddCharge(charge);
    return number;
  }

  // Another charge of the last claim; returns its entry number.
  int64_t Charge(const Columns& charge = {}) { return entry = practice.AddCharge(charge); }

  // "Claim " + chart + "-" + claim number: how the line checks name a claim.
  std::string ClaimName(int64_t claim) { return "Claim " + Chart(claim) + "-" + std::to_string(claim); }

  std::string Chart(int64_t claim) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select [Chart Number] From MWCLA Where [Claim Number] = :c");
    q.ParamByName("c").SetInteger(claim);
    q.Open();
    std::string chart = q.FieldByName("Chart Number").AsString();
    while (!chart.empty() && chart.back() == ' ') chart.pop_back();
    return chart;
  }

  // Runs a statement on the practice with an optional text value :v.
  void Sql(const std::string& statement, const std::string& value = "") {
    db::Query q(&practice.Db());
    q.SQL.Add(statement);
    if (statement.find(":v") != std::string::npos) q.ParamByName("v").SetString(value);
    q.ExecSQL();
  }

  // Sets columns of the fixture's carrier.
  void Carrier(const Columns& values) {
    for (const auto& [column, value] : values) {
      db::Query q(&practice.Db());
      q.SQL.Add("Update MWINS Set [" + column + "] = :v Where Code = :c");
      q.ParamByName("v").SetValue(value);
      q.ParamByName("c").SetString(carrier);
      q.ExecSQL();
    }
  }

  int64_t entry = 0;  // the entry number of the last charge added
};

}  // namespace loop2400
