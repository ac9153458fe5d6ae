#pragma once
// Claim loop 2300 as a diagnostic build lists it: the build's errors and the lines
// of each claim's loop 2300 (its segments with the loop label, and the comment lines between
// them), whether the build kept its file or failed and listed it in the Information window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/ClaimBuildFixture.h"
#include "platform/db/Query.h"

namespace loop2300 {

using Strings = std::vector<std::string>;

inline const std::string kLabel = "  LOOP 2300 ";

// One diagnostic build.
struct Listing {
  std::string path;    // the file; "" when the build failed
  std::string errors;  // the builder's errString
  bool dErrFound = false;
  bool ICD10 = false;             // the code set of the last claim
  std::vector<Strings> claims;    // per claim: its loop 2300 lines, comment lines included
  std::vector<Strings> segments;  // per claim: its loop 2300 segments, without label and "~"

  // The first claim's segments, or those of one identifier ("DTP", "REF") among them.
  Strings Segments(const std::string& id = "") const {
    Strings out;
    if (segments.empty()) return out;
    for (const auto& s : segments[0])
      if (id.empty() || s.compare(0, id.size() + 1, id + "*") == 0) out.push_back(s);
    return out;
  }
  bool HasError(const std::string& message) const { return errors.find(message + "\n") != std::string::npos; }
  // True when the comment line stands right before the segment's line in the first claim's loop.
  bool CommentBefore(const std::string& comment, const std::string& segment) const {
    if (claims.empty()) return false;
    const Strings& lines = claims[0];
    for (size_t i = 1; i < lines.size(); ++i) {
      if (lines[i - 1] == comment &&
          lines[i].compare(0, kLabel.size() + segment.size(), kLabel + segment) == 0)
        return true;
    }
    return false;
  }
  bool HasLine(const std::string& line) const {
    return !claims.empty() && std::find(claims[0].begin(), claims[0].end(), line) != claims[0].end();
  }
};

class Loop2300Test : public fixtures::ClaimBuildTest {
 protected:
  // Today is after every date of service the tests give (the fixture's are in January 2024).
  static constexpr os::LocalTime kNow{2024, 4, 1, 9, 30, 0, 0};
  Loop2300Test() { clock.Set(kNow); }

  // Runs a diagnostic 837P build of the receiver's claims and collects each loop 2300.
  Listing Run(const std::string& seq = "P") { return Run(*frm837p, seq); }
  // The same with either builder.
  Listing Run(ClaimBuilder& builder, const std::string& seq) {
    Listing out;
    KeepRowsOf(builder);
    out.path = builder.BuildAnsiFile({}, gPartner, seq, false, true);
    out.errors = builder.errString;
    out.dErrFound = builder.dErrFound;
    out.ICD10 = builder.ICD10;
    const Strings lines = ListingLines(out.path);
    bool inLoop = false;
    for (std::string line : lines) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const bool labelled = line.compare(0, 7, "  LOOP ") == 0;
      if (line.compare(0, kLabel.size() + 4, kLabel + "CLM*") == 0) {
        inLoop = true;
        out.claims.emplace_back();
        out.segments.emplace_back();
      } else if (inLoop && ((labelled && line.compare(0, kLabel.size(), kLabel) != 0) ||
                            line.compare(0, 12, " TRANSACTION") == 0)) {
        inLoop = false;
      }
      // The comment lines written before CLM (none) and after the loop belong to other loops.
      if (!inLoop) continue;
      out.claims.back().push_back(line);
      if (line.compare(0, kLabel.size(), kLabel) == 0) {
        std::string segment = line.substr(kLabel.size());
        segment = segment.substr(0, segment.find('~'));
        out.segments.back().push_back(segment);
      }
    }
    return out;
  }

  // Runs a statement on the practice with an optional text value :v.
  void Sql(const std::string& statement, const std::string& value = "") {
    db::Query q(&practice.Db());
    q.SQL.Add(statement);
    if (statement.find(":v") != std::string::npos) q.ParamByName("v").SetString(value);
    q.ExecSQL();
  }

  // The sum of the SV102 amounts of a file's service lines.
  static db::Currency LinesTotal(const std::string& path) {
    db::Currency total;
    for (const auto& sv1 : SegmentsWith(path, "SV1")) total += db::Currency::ParseOr0(Elements(sv1).at(2));
    return total;
  }

  // The claim identifier CLM01 of a claim: chart + "-" + claim number.
  std::string ClaimID(int64_t claim) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select [Chart Number] From MWCLA Where [Claim Number] = :c");
    q.ParamByName("c").SetInteger(claim);
    q.Open();
    std::string chart = q.FieldByName("Chart Number").AsString();
    while (!chart.empty() && chart.back() == ' ') chart.pop_back();
    return chart + "-" + std::to_string(claim);
  }

  // How the errors about a claim's case begin: "Chart: " + chart + " Case: " + case number.
  std::string ChartAndCase(int64_t claim) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select [Case Number] From MWCLA Where [Claim Number] = :c");
    q.ParamByName("c").SetInteger(claim);
    q.Open();
    const std::string id = ClaimID(claim);
    return "Chart: " + id.substr(0, id.find('-')) + " Case: " + q.FieldByName("Case Number").AsString();
  }
};

}  // namespace loop2300
