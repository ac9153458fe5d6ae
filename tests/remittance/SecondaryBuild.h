#pragma once
// Secondary claims built from the primary payer's adjudication kept in the practice: the rows a
// claim build needs besides the claims, the claim builders on a workstation of their own, and
// the check that a secondary claim file adds up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/VerificationReport.h"
#include "fixtures/ClaimWindows.h"
#include "fixtures/Conformance837.h"
#include "fixtures/Practice.h"
#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/db/Currency.h"
#include "platform/os/CommandLine.h"
#include "shell/PracticeContext.h"

namespace eobtest {

using db::Currency;

// What does not add up in a secondary claim file, one text per fault: a line whose paid amount
// and adjustments are not its charge, a line without the first payer's adjudication, a claim
// whose charge less its adjustments is not what the first payer paid or that says nothing of
// that payment, an amount that is no amount, an adjustment outside the other payer's loops.
inline std::vector<std::string> Unbalanced(const std::string& text) {
  std::vector<std::string> faults;
  auto money = [&](const x12check::Segment& s, size_t n) {
    const std::optional<Currency> m = Currency::Parse(s.At(n));
    if (!m)
      faults.push_back("segment " + std::to_string(s.position) + " " + s.text + ": element " +
                       std::to_string(n) + " is no amount");
    return m.value_or(Currency());
  };
  struct Claim {
    std::string id;
    Currency charge, adjusted, paid;
    bool paidSeen = false;
  };
  struct Line {
    int position = 0;
    Currency charge, paid, adjusted;
    bool adjudicated = false;
  };
  std::optional<Claim> claim;
  std::optional<Line> line;
  enum class Loop { Other, OtherSubscriber, ServiceLine, LineAdjudication } loop = Loop::Other;
  auto endLine = [&] {
    if (line && !line->adjudicated)
      faults.push_back("claim " + claim->id + ", line at segment " + std::to_string(line->position) +
                       ": no SVD");
    else if (line && line->paid + line->adjusted != line->charge)
      faults.push_back("claim " + claim->id + ", line at segment " + std::to_string(line->position) +
                       ": paid " + line->paid.ToString() + " + adjusted " + line->adjusted.ToString() +
                       " <> charge " + line->charge.ToString());
    line.reset();
  };
  auto endClaim = [&] {
    endLine();
    if (claim && !claim->paidSeen)
      faults.push_back("claim " + claim->id + ": no AMT*D");
    else if (claim && claim->charge - claim->adjusted != claim->paid)
      faults.push_back("claim " + claim->id + ": charge " + claim->charge.ToString() + " - adjusted " +
                       claim->adjusted.ToString() + " <> paid " + claim->paid.ToString());
    claim.reset();
    loop = Loop::Other;
  };
  for (const x12check::Segment& s : x12check::Parse(text).segments) {
    const std::string& id = s.Id();
    if (id == "HL" || id == "SE") {
      endClaim();
    } else if (id == "CLM") {
      endClaim();
      claim.emplace();
      claim->id = s.At(1);
      claim->charge = money(s, 2);
    } else if (!claim) {
      continue;
    } else if (id == "SBR") {
      loop = Loop::OtherSubscriber;
    } else if (id == "AMT" && s.At(1) == "D" && loop == Loop::OtherSubscriber) {
      claim->paid = money(s, 2);
      claim->paidSeen = true;
    } else if (id == "LX") {
      endLine();
      line.emplace();
      line->position = s.position;
      loop = Loop::ServiceLine;
    } else if (line && (id == "SV1" || id == "SV2")) {
      line->charge = money(s, id == "SV1" ? 2 : 3);
    } else if (line && id == "SVD") {
      line->paid = money(s, 2);
      line->adjudicated = true;
      loop = Loop::LineAdjudication;
    } else if (id == "CAS") {
      if (loop != Loop::OtherSubscriber && loop != Loop::LineAdjudication) {
        faults.push_back("segment " + std::to_string(s.position) + " " + s.text +
                         ": CAS outside 2320 and 2430");
        continue;
      }
      // A group's reasons stand in threes: reason, amount, quantity.
      for (size_t n = 3; n < s.elements.size(); n += 3) {
        if (s.At(n).empty()) continue;
        const Currency amount = money(s, n);
        claim->adjusted += amount;
        if (loop == Loop::LineAdjudication) line->adjusted += amount;
      }
    }
  }
  endClaim();
  return faults;
}

// The practice's rows every claim build needs besides its claims: the diagnosis the charges
// point at, the provider's and the practice's EDI rules, and the procedures billed.
inline void AddClaimBuildRows(fixtures::Practice& practice,
                              const std::vector<std::pair<const char*, const char*>>& procedures) {
  practice.AddDiagnosis();
  for (const auto& [code, description] : procedures)
    practice.AddProcedure(
        {{"Code 1", code}, {"Code 2", code}, {"Code 3", code}, {"Description", description}});
  practice.AddEdiRule();
  practice.Insert("MWEDI_ID", {{"ID Type", 1},
                               {"Code", ""},
                               {"NPI", practice.NextNpi()},
                               {"Taxonomy Code", "282N00000X"},
                               {"Tax ID", "741234567"}});
}

// The workstation's claim building on the practice: its work and report folders, the Claim
// Options and the two builders, created by Start and deleted with the object.
class SecondaryBuilders {
 public:
  SecondaryBuilders() = default;
  SecondaryBuilders(const SecondaryBuilders&) = delete;
  SecondaryBuilders& operator=(const SecondaryBuilders&) = delete;
  ~SecondaryBuilders() {
    fixtures::DeleteWindow(frm837i);
    fixtures::DeleteWindow(frm837p);
    fixtures::DeleteWindow(frmReports);
    fixtures::DeleteWindow(frm837);
  }

  void Start() {
    gRootDataPath = root.dir();
    gPartner = "ZIRMED";
    gSubmitterPassword = "secret";
    gTransmissionMode = "Test";
    CompleteFolders(appData.dir());
    frm837 = new Tfrm837;
    frmReports = new TfrmReports;
    frm837p = new Tfrm837p;
    frm837i = new Tfrm837i;
  }

  // The secondary claim file of the form; "" when the build keeps none, with the build's errors
  // in errors.
  std::string Build(x12check::Form form, std::string* errors = nullptr) {
    frm837->rgClaimType->SetItemIndex(form == x12check::Form::I ? 1 : 0);  // the 837I bills an inpatient stay
    ClaimBuilder& builder = form == x12check::Form::P ? static_cast<ClaimBuilder&>(*frm837p)
                                                      : static_cast<ClaimBuilder&>(*frm837i);
    const std::string path = builder.BuildAnsiFile({}, gPartner, "S", false, false);
    if (errors) *errors = builder.errString;
    return path.empty() ? "" : fixtures::ReadAll(path);
  }

 private:
  fixtures::TempDir root, appData;
  ScopedRegistry registry;
  os::ScopedExecutablePath program{"/opt/quorvane/bin/pavrin.exe"};
};

}  // namespace eobtest
