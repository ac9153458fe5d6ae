#pragma once
// The posting of a reviewed EOB on a practice of its own: the carrier ACME1 with its payment,
// write-off, deductible and takeback codes and its posting policy, the ERA options posting reads,
// and readers of the ledger rows a run writes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReviewFixture.h"
#include "platform/db/Table.h"
#include "shell/OutputWindow.h"

namespace eobtest {

// Rows as text: a row per line, its values joined by "|" ("<null>" for NULL).
using Table = std::vector<std::string>;

class PostingTest : public ReviewTest {
 protected:
  PostingTest() {
    gUserCode = "CLERK";
    for (const auto& [code, type, description] :
         std::vector<std::array<const char*, 3>>{{"INSPAY", "I", "Insurance payment"},
                                                 {"INSWO", "T", "Contractual adjustment"},
                                                 {"DEDUCT", "P", "Deductible"},
                                                 {"TAKEBK", "V", "Insurance take back"},
                                                 {"BILLNOTE", "H", "Billing note"}})
      practice.AddProcedure({{"Code 1", code}, {"Type", type}, {"Description", description}});
    practice.Db().Execute(
        "Update MWINS Set \"Default Payment Code\" = 'INSPAY', \"Default Write Off Code\" = 'INSWO', "
        "\"Default Deductible Code\" = 'DEDUCT', \"Default Take Back Code\" = 'TAKEBK', "
        "\"Default Withhold Code\" = 'INSWO'");
    Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}});
    {
      db::Connection conn(folder);
      conn.Execute(
          "Update ERA1000 Set CheckEFTNumber = 'EFT1001', PaymentAmount = 80, PaymentMethod = 'ACH', "
          "PaymentDate = '2024-02-20', PayerName = 'ACME INSURANCE'");
    }
    frm835Autopost->cxDateEdit1->setDate(QDate(2024, 2, 20));
    if (!frmOutput) {
      output_ = std::make_unique<TfrmOutput>();
      frmOutput = output_.get();
    }
    // The options posting reads, as a new receiver has them unless a test says otherwise.
    SetOptions({});
  }
  ~PostingTest() override {
    if (output_) frmOutput = nullptr;
  }

  struct Options {
    bool deniedNote = false, deniedStatus = false, markAllComplete = false, createTasks = false,
         saveReasonNotes = false;
    std::string deniedNoteCode = {};
  };
  void SetOptions(const Options& o) {
    frm835Setup->cbAddDeniedNote->setChecked(o.deniedNote);
    frm835Setup->edtDeniedNote->setText(QString::fromStdString(o.deniedNoteCode));
    frm835Setup->cbUpdateClaimStatusDenied->setChecked(o.deniedStatus);
    frm835Setup->cbMarkAllComplete->setChecked(o.markAllComplete);
    frm835Setup->cbCreateTasks->setChecked(o.createTasks);
    frm835Setup->cbSaveReasonNotes->setChecked(o.saveReasonNotes);
  }

  // A charge of the last claim as the practice enters it: nothing paid, adjusted or allowed, no
  // payer done, the primary insurer and the guarantor responsible.
  int64_t NewCharge(db::Currency amount, const fixtures::Columns& values = {}) {
    fixtures::Columns c{{"Amount", amount}, {"Insurance 1 Responsible", true}, {"Guarantor Responsible", true}};
    for (const char* column : {"Insurance 1 Amount Paid", "Insurance 2 Amount Paid", "Insurance 3 Amount Paid",
                               "Guarantor Amount Paid", "Attorney Amount Paid", "Adjustment Amount", "Allowed Amount"})
      c[column] = db::Currency();
    for (const char* column :
         {"Insurance 1 Paid", "Insurance 2 Paid", "Insurance 3 Paid", "Guarantor Paid", "Attorney Paid"})
      c[column] = false;
    for (const auto& [k, v] : values) c[k] = v;
    return Charge(c);
  }

  // The EOB reviewed as the window does before Post, then posted.
  void ReviewAndPost() {
    Review();
    frm835Autopost->Post835();
  }
  ui::ModalResult Result() const { return frm835Autopost->LastModalResult(); }

  // The rows a statement on the practice returns, its columns joined by "|".
  Table Rows(const std::string& sql) {
    db::Query q(&practice.Db());
    q.SQL.SetText(sql);
    q.Open();
    Table out;
    for (; !q.Eof(); q.Next()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i)
        row += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString());
      out.push_back(row);
    }
    return out;
  }
  // Working-table rows of the EOB (as ReviewTest::Rows, under another name here).
  Grid Working(const std::string& table, const std::vector<std::string>& columns) {
    return ReviewTest::Rows(table, columns);
  }

  // The transactions posting writes (those with a deposit), in entry order: procedure, type,
  // amount, unapplied amount, who paid, description.
  Table Postings() {
    return Rows(
        "Select \"Procedure Code\", \"Transaction Type\", Amount, \"Unapplied Amount\", \"Who Paid\", Description "
        "From MWTRN Where \"Deposit ID\" > 0 Order By \"Entry Number\"");
  }
  // The payment links: charge, amount, who paid.
  Table Links() {
    return Rows("Select \"Charge Reference\", \"Payment Amount\", \"Who Paid\" From MWPAX Order By rowid");
  }
  // The deposits: payment amount, unapplied amount, check, payment method, description.
  Table Deposits() {
    return Rows(
        "Select \"Payment Amount\", \"Unapplied Amount\", \"Check Number\", \"Payment Method\", Description "
        "From MWDEP Order By \"Entry Number\"");
  }
  // A charge's totals and flags: amount paid by 1, 2, 3, adjustment, allowed, paid 1, 2, 3,
  // guarantor paid.
  std::string ChargeState(int64_t entry) {
    const Table rows = Rows(
        "Select \"Insurance 1 Amount Paid\", \"Insurance 2 Amount Paid\", \"Insurance 3 Amount Paid\", "
        "\"Adjustment Amount\", \"Allowed Amount\", \"Insurance 1 Paid\", \"Insurance 2 Paid\", "
        "\"Insurance 3 Paid\", \"Guarantor Paid\" From MWTRN Where \"Entry Number\" = " +
        std::to_string(entry));
    return rows.empty() ? "<no charge>" : rows[0];
  }
  // A patient's reference balance and remainder.
  std::string PatientState(const std::string& chart) {
    const Table rows = Rows(
        "Select \"Patient Reference Balance\", Patient_Remainder_Balance From MWPAT Where \"Chart Number\" = '" +
        chart + "'");
    return rows.empty() ? "<no patient>" : rows[0];
  }
  // A claim's three statuses and its comment.
  std::string ClaimState(int64_t claim) {
    const Table rows = Rows(
        "Select \"Claim Status 1\", \"Claim Status 2\", \"Claim Status 3\", Comment From MWCLA Where "
        "\"Claim Number\" = " +
        std::to_string(claim));
    return rows.empty() ? "<no claim>" : rows[0];
  }
  // Everything a run may write in the practice, for comparing before and after.
  std::string Ledger() {
    std::string text;
    for (const char* table : {"MWTRN", "MWPAX", "MWPAT", "MWDEP", "MWCLA"}) {
      text += std::string(table) + "\n";
      for (const std::string& row : Rows(std::string("Select * From ") + table + " Order By rowid")) text += row + "\n";
    }
    return text;
  }
  // The rows of a practice table in entry order, but for the columns named: "name=value|...".
  Table Snapshot(const std::string& table, const std::string& where, const std::set<std::string>& leftOut) {
    db::Query q(&practice.Db());
    q.SQL.SetText("Select * From " + table + (where.empty() ? "" : " Where " + where) + " Order By rowid");
    q.Open();
    Table out;
    for (; !q.Eof(); q.Next()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i) {
        if (leftOut.count(q.FieldName(i))) continue;
        row += (row.empty() ? "" : "|") + q.FieldName(i) + "=" +
               (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString());
      }
      out.push_back(row);
    }
    return out;
  }
  // The ledger but for what posting leaves on purpose: the stamps of a change, a charge's allowed
  // amount, the guarantor's and attorney's paid flags that posting sets on a completed charge and
  // the denial's text in its documentation, a patient's last payment and remainder (which posting
  // sets and the undo leaves), the billing notes of denied claims (transactions of type H).
  // Without paidFlags, every paid flag of a charge is left out too: a charge that posting
  // completed keeps the flags it got then.
  std::string LedgerToGiveBack(bool paidFlags = true) {
    std::string text;
    auto add = [&](const char* name, const Table& rows) {
      text += std::string(name) + "\n";
      for (const std::string& row : rows) text += row + "\n";
    };
    std::set<std::string> chargeLeftOut{"Date Modified", "User Code", "Allowed Amount", "Guarantor Paid",
                                        "Attorney Paid", "Documentation"};
    if (!paidFlags) chargeLeftOut.insert({"Insurance 1 Paid", "Insurance 2 Paid", "Insurance 3 Paid"});
    add("MWTRN", Snapshot("MWTRN", "\"Transaction Type\" <> 'H'", chargeLeftOut));
    add("MWPAX", Snapshot("MWPAX", "", {}));
    add("MWPAT", Snapshot("MWPAT", "", {"Last Payment Amount", "Date of Last Payment", "Date Modified", "User Code",
                                         "Patient_Remainder_Balance"}));
    add("MWDEP", Snapshot("MWDEP", "", {}));
    return text;
  }

  // The text the Information window was last given.
  std::string Information() { return frmOutput ? frmOutput->mmoOutput->Text() : std::string(); }

  // ---- The posting run's own cases: remitted claims, working-table changes, the deposits ----

  // A claim remitted for one charge of a new patient of ACME1.
  struct Remitted {
    std::string chart, patientControl;
    int64_t claim = 0, charge = 0;
    int id2100 = 0;
  };
  // A new patient with a claim of ACME1 and a charge of `amount` (values as NewCharge takes them),
  // remitted as claim `clp02` with one service line on that charge (values as Line takes them).
  Remitted RemittedClaim(const std::string& clp02, db::Currency amount, const fixtures::Columns& line = {},
                         const fixtures::Columns& charge = {}) {
    Remitted r;
    r.chart = NextChart();
    r.claim = PatientClaim(r.chart, {acme});
    r.charge = NewCharge(amount, charge);
    r.patientControl = r.chart + "-" + std::to_string(r.claim);
    r.id2100 = Claim(r.patientControl, clp02);
    Line(r.charge, line);
    return r;
  }
  // Runs statements on the EOB's working folder, as the clerk's changes in the window leave it.
  void ChangeWorking(const std::string& sql) {
    db::Connection conn(folder);
    conn.Execute(sql);
  }
  // Every column a new deposit is given, of the deposit with that entry number.
  std::string DepositRow(int64_t entry) {
    const Table rows = Rows(
        "Select \"Deposit Date\", Description, \"Payor Type\", \"Payment Method\", Copay, \"Deposit Code\", "
        "\"CC Entry Number\", \"Check Number\", \"Payment Amount\", \"Unapplied Amount\", \"Payment Code\", "
        "\"Adjustment Code\", \"Withhold Code\", \"Deductible Code\", \"Take Back Code\", \"Date Created\", "
        "\"Date Modified\", \"Insurance Code\", \"Payor Name\", \"User Code\" From MWDEP Where \"Entry Number\" = " +
        std::to_string(entry));
    return rows.empty() ? "<no deposit>" : rows[0];
  }
  // The deposit the EOB names.
  int64_t EobDeposit() {
    const Grid g = Catalogue(folder, {"DepositID"}, "ERA1000", "rowid");
    return g.empty() || g[0].empty() ? 0 : std::stoll(g[0][0]);
  }

  // ---- EOBs read from 835 files ----

  // Stores the 835 text in the ERA folder as name (once), reads the set 0001 of the interchange
  // isa13 into the EOB id for the carrier ACME1 and posts that EOB from now on: a fresh working
  // folder, with no deposit reference, as the viewer prepares it.
  void ReadEob(const std::string& name, const std::string& text, const std::string& isa13, int64_t id) {
    os::ForceDirectories(EraFolder());
    if (!os::FileExists(EraFolder() + name)) os::WriteFileAtomic(EraFolder() + name, text);
    ASSERT_TRUE(frm835View->PrepareEob(id, name, isa13, "0001", "ACME1"));
    UseFolder(frm835View->EobWorkingFolder(id));
  }
  // A claim's comment alone.
  std::string ClaimComment(int64_t claim) {
    const Table rows = Rows("Select Comment From MWCLA Where \"Claim Number\" = " + std::to_string(claim));
    return rows.empty() ? "<no claim>" : rows[0];
  }

  std::unique_ptr<TfrmOutput> output_;
};

}  // namespace eobtest
