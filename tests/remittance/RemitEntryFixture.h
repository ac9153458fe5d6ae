#pragma once
// The primary EOB entry windows and the secondary claims list on the viewer tests' practice
// (today 3/1/2024): the ERA code tables in a code tables folder the inbox's connection points
// at, and claims of a patient of ACME1 with BETA1 as secondary carrier.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "platform/db/Query.h"
#include "remittance/EraCodeTables.h"
#include "remittance/NewAdjustmentWindow.h"
#include "remittance/RemitClaimWindow.h"
#include "remittance/RemitTransactionsWindow.h"
#include "remittance/SecondaryClaimsWindow.h"

namespace remittest {

using db::Currency;

inline Currency Money(const char* text) { return *Currency::Parse(text); }

class RemitEntryTest : public eobtest::ViewerTest {
 protected:
  RemitEntryTest() {
    gReportRoot = codes.dir();
    {
      db::Connection conn(gReportRoot);
      codetables::StoreTables(conn, codetables::SampleTables(), false);
    }
    frmPostTransmit->PointCodeTables();
    frmNewCAS = new TfrmNewCAS;
    frmRemitTRN = new TfrmRemitTRN;
    frmRemitCLA = new TfrmRemitCLA;
    frmRemitInfo = new TfrmRemitInfo;
    practice.AddCarrier({{"Code", "ACME1"}, {"Name", "ACME INSURANCE"}});
    practice.AddCarrier({{"Code", "BETA1"}, {"Name", "BETA HEALTH"}});
    practice.AddProvider();
  }
  ~RemitEntryTest() override {
    delete frmRemitInfo;
    delete frmRemitCLA;
    delete frmRemitTRN;
    frmRemitInfo = nullptr;
    frmRemitCLA = nullptr;
    frmRemitTRN = nullptr;
    delete frmNewCAS;
    frmNewCAS = nullptr;
  }

  // A claim of a new patient of ACME1 (secondary BETA1) waiting for its secondary claim, with
  // the given MWCLA columns changed.
  struct Claim {
    int64_t number = 0;
    std::string chart;
  };
  Claim NewClaim(const fixtures::Columns& values = {}, const fixtures::Columns& patient = {}) {
    Claim c;
    c.chart = practice.AddPatient(patient);
    practice.AddCase({{"Insurance Carrier #1", "ACME1"}, {"Insurance Carrier #2", "BETA1"}});
    fixtures::Columns row{{"Claim Status 1", "6"},
                          {"Claim Status 2", "1"},
                          {"Secondary Billing Method", "E"},
                          {"Insurance Carrier 2", "BETA1"},
                          {"EMC Receiver 2", "OTHER"}};
    for (const auto& [k, v] : values) row[k] = v;
    c.number = practice.AddClaim(row);
    return c;
  }
  // A charge of the last claim with the primary payment of `paid` dated `date`.
  int64_t PaidCharge(Currency paid, db::Date date) {
    const int64_t charge = practice.AddCharge({{"Amount", Money("100")}});
    practice.AddPayment(charge, paid, {{"Date From", date}});
    return charge;
  }

  // Opens the claim-level entry of the claim; body acts as the clerk while it shows.
  void Entry(const Claim& c, const std::function<void(TfrmRemitCLA&)>& body) {
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) { body(*frmRemitCLA); });
    frmRemitCLA->ShowDetail(c.number, c.chart);
  }

  // The claim's MWERC rows: each its columns "name=value" with a value, in column order.
  std::vector<std::string> Remittance(const Claim& c) {
    db::Query q(&practice.Db());
    q.SQL.SetText("Select * From MWERC Where \"Claim Number\" = :clm Order By rowid");
    q.ParamByName("clm").SetInteger(c.number);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i) {
        if (q.Fields(i).IsNull()) continue;
        row += (row.empty() ? "" : "; ") + q.FieldName(i) + "=" + q.Fields(i).AsString();
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::string Column(const Claim& c, const std::string& column) {
    db::Query q(&practice.Db());
    q.SQL.SetText("Select \"" + column + "\" As v From MWERC Where \"Claim Number\" = :clm");
    q.ParamByName("clm").SetInteger(c.number);
    q.Open();
    if (q.IsEmpty()) return "<no row>";
    return q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString();
  }

  fixtures::TempDir codes;
};

}  // namespace remittest
