// Showing the EOB and posting reports: from the auto-post window's prints (the claim of a patient
// control number with an apostrophe, the posting reports' filters, the printer prompt, a report
// that fails) and from the 835 viewer's print commands (the insurance code, the filtered prints,
// the legend, the EOB of PLB rows only, and Printed set only by a print from the preview).
#include <gtest/gtest.h>

#include <QTextDocument>
#include <filesystem>
#include <functional>

#include "EobReportFixture.h"
#include "platform/report/PreviewWindow.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "remittance/EraOptionsWindow.h"

namespace eobtest {
namespace {

using db::Currency;

// What a preview showed: its text, and whether the clerk printed from it.
struct Shown {
  std::string text;
  // Filled by the ExpectPreview of EobReportShow; the one of EobReportViewer leaves it 0.
  int pages = 0;
};

// Runs the reports from the auto-post window or straight from frm835Rpt. A test queues its answer
// with ExpectPreview before it triggers the command, because the modal preview opens and closes
// inside that call.
class EobReportShow : public EobReportTest {
 protected:
  // Answers the next preview: keeps its text, then prints from it (print) and closes it.
  void ExpectPreview(Shown& shown, bool print = false) {
    // The lambda runs later, when the form is shown, and writes through a reference, so the Shown
    // passed in must outlive the command. The next modal form has to be the preview, since the
    // answer treats it as one.
    answers.AnswerModal(ui::ModalResult::Cancel, [&shown, print](ui::Form& form) {
      auto& preview = static_cast<report::PreviewWindow&>(form);
      EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
      shown.text = preview.Document()->toPlainText().toStdString();
      shown.pages = preview.Pages();
      if (print) preview.btnPrint->click();
    });
  }
  // The patients the claims of the EOB are of, in ID2100 order, as the claim table shows them.
  std::vector<std::string> ClaimTable() {
    // Walks the window's own table, so a filter that a report left on it would show up here as
    // missing names. The walk ends at Eof and so moves the current row; a test that prints "this
    // claim" must position the table first.
    std::vector<std::string> names;
    db::Table& t = frm835Autopost->tblERA2100;
    for (t.First(); !t.Eof(); t.Next()) names.push_back(db::RTrim(t.FieldByName("PatientLastName").AsString()));
    return names;
  }
  // Just the path. No file stands there until a print writes it, so the tests take its existence
  // as proof that something was printed.
  std::string printed = pdfs.file("printed.pdf");
};

TEST_F(EobReportShow, theEobOfThisClaimIsThatClaimsWhateverItsPatientControlNumberHolds) {
  // The numbers are chosen to go wrong if they were pasted into quoted SQL: O'BRIEN-7 would end at
  // its apostrophe and leave "O", the number of the second claim, and the third would close the
  // quote and add a condition true for all rows.
  Claim("O'BRIEN-7", "1", {{"PatientLastName", "OBRIEN"}});
  Claim("O", "1", {{"PatientLastName", "OTHER"}});
  Claim("X' Or '1'='1", "1", {{"PatientLastName", "INJECTED"}});
  frm835Autopost->OpenEob();
  const std::vector<std::string> all{"OBRIEN", "OTHER", "INJECTED"};
  // IDs count from 1 in the order of the Claim calls, hence all[id - 1] below: ID 3 is all[2],
  // INJECTED. Claim 2 is not printed itself; it is there to be absent from the print of claim 1.
  for (int id : {1, 3}) {
    // The print command takes the claim from the current row of this table.
    ASSERT_TRUE(frm835Autopost->tblERA2100.FindKey({db::Value(id)}));
    Shown shown;
    ExpectPreview(shown);
    frm835Autopost->PrintEOBforthisClaim1->trigger();
    // Compares two truths for each name, so the patient of the printed claim must appear and the
    // other two must not. The comma ties the match to the "LAST, FIRST" form of the report.
    for (const std::string& name : all)
      EXPECT_EQ(Contains(shown.text, name + ","), name == all[id - 1])
          << id << " " << name << "\n" << shown.text;
    // The report is limited to one claim, but the table must show all three again afterwards.
    EXPECT_EQ(ClaimTable(), all);
  }
  // A command that opened no preview would leave its queued answer here.
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(EobReportShow, thePostingReportsShowTheClaimsOfTheirFilterOrSayThereAreNone) {
  // The claims overlap on purpose: SECOND can be posted and also has ClmSeq 2, so it belongs to
  // the full, the posted and the secondary report, while REFUSED has a reason and no posting
  // status.
  Claim("PC-1", "1", {{"PatientLastName", "POSTED"}, {"Status", "Can be posted"}, {"ClmSeq", 1}});
  Claim("PC-2", "1", {{"PatientLastName", "REFUSED"}, {"PostingReason", "Charge not found"}, {"ClmSeq", 1}});
  Claim("PC-3", "1", {{"PatientLastName", "SECOND"}, {"Status", "Can be posted"}, {"ClmSeq", 2}});
  frm835Autopost->OpenEob();
  struct Case {
    QAction* command;
    std::vector<std::string> shown;
  };
  Tfrm835Autopost& a = *frm835Autopost;
  const Case cases[] = {
      {a.tbPrintPostingReport, {"POSTED", "REFUSED", "SECOND"}},
      {a.tbPrintPosted, {"POSTED", "SECOND"}},
      {a.tbPrintNotPosted, {"REFUSED"}},
      {a.PrintSecondaryClaimPostingReport1, {"SECOND"}},
  };
  for (const Case& c : cases) {
    Shown shown;
    ExpectPreview(shown);
    c.command->trigger();
    EXPECT_TRUE(Contains(shown.text, "Autopost Detail Report")) << c.command->text().toStdString();
    // Goes through all three names, not just the expected ones, so a filter that lets too much
    // through fails as well.
    for (const char* name : {"POSTED", "REFUSED", "SECOND"})
      EXPECT_EQ(Contains(shown.text, std::string(name) + ","),
                std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end())
          << c.command->text().toStdString() << " " << name;
    EXPECT_FALSE(frm835Rpt->ReportPrinted);
  }
  EXPECT_EQ(answers.Pending(), 0u);

  // No claim waits with a reason: nothing to show.
  Exec("Update ERA2100 Set PostingReason = ''");
  a.tbPrintNotPosted->trigger();
  // Compares the whole list of messages, so this also shows that the four reports before it gave
  // none.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"No data for report."});
  // The filter that found nothing must be gone too, or the window would be left with an empty
  // claim table.
  EXPECT_EQ(ClaimTable(), (std::vector<std::string>{"POSTED", "REFUSED", "SECOND"}));
}

TEST_F(EobReportShow, printedIsSetByAPrintFromThePreviewAndNotByAPreviewOnlyLookedAt) {
  Claim("PC-1", "1", {{"PatientLastName", "DOE"}, {"PatientFirstName", "JANE"}});
  Line(0);
  Plb("REF1", "WO", Currency::FromUnits(-5));
  // Sends a print from the preview to the file at "printed", where its pages can be read back.
  frm835Rpt->PrinterSetup.Settings = ui::PrintSettings{1, "", printed};
  db::Connection eob(folder);

  Shown looked;
  ExpectPreview(looked);
  frm835Rpt->Show835(eob, {1}, false);
  EXPECT_FALSE(frm835Rpt->ReportPrinted);
  EXPECT_EQ(frm835Rpt->PrintStage, 2);
  // One page each for the claims, the PLB section, the adjustment descriptions and the remark code
  // descriptions; the printed file below is checked for the same four in that order.
  EXPECT_EQ(looked.pages, 4);
  EXPECT_FALSE(std::filesystem::exists(printed));

  Shown print;
  ExpectPreview(print, true);
  frm835Rpt->Show835(eob, {1}, false);
  EXPECT_TRUE(frm835Rpt->ReportPrinted);
  // The whole print is one job: the claims, the PLB section and both descriptions.
  const auto pages = pdfpages::PageTexts(printed);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(Contains(pages[0], "DOE, JANE"));
  EXPECT_TRUE(Contains(pages[1], "EOB level Payments/Adjustments"));
  EXPECT_TRUE(Contains(pages[2], "Adjustment Descriptions"));
  EXPECT_TRUE(Contains(pages[3], "Remark Code Descriptions"));

  // Neither the PLB report alone nor the legend counts as the EOB printed.
  std::filesystem::remove(printed);
  Shown plb;
  ExpectPreview(plb, true);
  frm835Rpt->Show835(eob, {}, true);  // no printer prompt for the PLB report alone
  // The print before left the flag true, so false here means that Show835 clears it at the start
  // of a report and does not just leave it alone.
  EXPECT_FALSE(frm835Rpt->ReportPrinted);
  EXPECT_TRUE(Contains(plb.text, "Check Amount: 80.00"));
  // The file of the first print was removed above, so this one comes from the PLB report: it was
  // printed, yet does not count as the EOB.
  EXPECT_TRUE(std::filesystem::exists(printed));
  Shown legend;
  ExpectPreview(legend, true);
  frm835Rpt->Show835Legend(eob);
  EXPECT_FALSE(frm835Rpt->ReportPrinted);
  EXPECT_TRUE(Contains(legend.text, "Adjustment Descriptions"));
  EXPECT_TRUE(Contains(legend.text, "Remark Code Descriptions"));
  EXPECT_EQ(answers.Pending(), 0u);
  // Exactly the four previews queued above; a printer prompt or a message would raise the count.
  ASSERT_EQ(answers.AllShown().size(), 4u);
}

TEST_F(EobReportShow, asksForThePrinterFirstWhenTheOptionSaysSo) {
  Claim("PC-1", "1");
  frm835Autopost->OpenEob();
  frm835Setup->cbPrinterPrompt->setChecked(true);
  // The path is given only in the answer to the prompt, not in PrinterSetup, so the file found at
  // the end shows that the settings chosen there reach the print.
  answers.AnswerPrint(ui::PrintSettings{1, "", printed});
  Shown shown;
  ExpectPreview(shown, true);
  frm835Autopost->PrintEntireEOB1->trigger();
  ASSERT_EQ(answers.AllShown().size(), 2u);
  // The order matters: the prompt must come before the preview, since the print is started from
  // inside the preview.
  EXPECT_EQ(answers.AllShown()[0].prompt, ui::Prompt::Print);
  EXPECT_EQ(answers.AllShown()[1].prompt, ui::Prompt::Modal);
  EXPECT_TRUE(std::filesystem::exists(printed));
  EXPECT_TRUE(frm835Rpt->ReportPrinted);
}

TEST_F(EobReportShow, aReportThatCannotReadItsTablesSaysWhyAndLeavesEveryClaimToTheNextPosting) {
  Claim("PC-1", "1", {{"PatientLastName", "FIRST"}});
  Claim("PC-2", "4", {{"PatientLastName", "SECOND"}});
  frm835Autopost->OpenEob();
  // Dropped after OpenEob, so the window is already open on its claims and the failure comes while
  // the report is being read.
  Exec("Drop Table MOA");
  // Chooses the second claim, so that a filter left behind by the failed print would hide FIRST in
  // the last check.
  ASSERT_TRUE(frm835Autopost->tblERA2100.FindKey({db::Value(2)}));
  frm835Autopost->PrintEOBforthisClaim1->trigger();
  ASSERT_EQ(answers.AllShown().size(), 1u);
  // No preview was queued: the failure must end in a message before a preview opens.
  EXPECT_NE(answers.AllShown()[0].prompt, ui::Prompt::Modal);
  EXPECT_TRUE(Contains(answers.AllShown()[0].text, "MOA")) << answers.AllShown()[0].text;
  EXPECT_FALSE(frm835Rpt->ReportPrinted);
  EXPECT_EQ(ClaimTable(), (std::vector<std::string>{"FIRST", "SECOND"}));
}

// ---- The 835 viewer's print commands ----

// Two EOBs in the catalogue: ALPHA with a paid claim and its code descriptions, BRAVO of
// provider-level adjustments only.
class EobReportViewer : public EobReportTest {
 protected:
  // Puts two EOBs into one file. The catalogue numbers them in file order, so ALPHA has working
  // folder 1 and BRAVO working folder 2.
  EobReportViewer() {
    adjustments_ = std::make_unique<Tfrm835Adjs>();
    frm835Adjs = adjustments_.get();
    Segments alpha = Set(SetSpec{.st02 = "0001", .payer = "ALPHA"});
    alpha.insert(alpha.end() - 1, "LQ*HE*N130");
    // The last segment states how many segments the set has, ST and SE included. It is written
    // after the LQ line is inserted, when size() already counts both that line and the SE being
    // replaced.
    alpha.back() = "SE*" + std::to_string(alpha.size()) + "*0001";
    // There is no CLP segment, so this EOB has no claims. Its amounts still balance: a provider
    // adjustment is subtracted from the payment, and 0 - (-12.34) gives the 12.34 of the BPR
    // segment.
    const Segments bravo{"ST*835*0002",
                         "BPR*I*12.34*C*CHK************20240115",
                         "TRN*1*CHK0002*1512345678",
                         "N1*PR*BRAVO*XV*67890",
                         "N4*BOSTON*MA*02101",
                         "N1*PE*GOOD CLINIC*XX*1234567893",
                         "N4*DALLAS*TX*75201",
                         "PLB*1234567893*20241231*WO:REF1*-12.34",
                         "SE*9*0002"};
    frm835View->AddFile(work.write("FIRST.835", Text(Join({Envelope("000000001"), alpha, bravo, Trailer("000000001", 2)}))),
                        EraFolder(), '*', ':', '~');
  }
  // Runs before the member adjustments_ is destroyed, so the global pointer is already null when
  // the form it pointed to goes away.
  ~EobReportViewer() override { frm835Adjs = nullptr; }

  void SetCode(const std::string& code) {
    db::Connection conn(EraFolder());
    db::Query q(&conn);
    // Has no Where clause: both EOBs get the code.
    q.SQL.Add("Update EOBS Set MedisoftInsuranceCode = :c");
    q.ParamByName("c").SetString(code);
    q.ExecSQL();
  }
  std::string Printed(const std::string& payer) {
    for (const auto& row : Catalogue(EraFolder(), {"PayerName", "Printed"}))
      if (row[0] == payer) return row[1];
    // Equals neither "True" nor "False", so a payer missing from the catalogue fails the
    // comparison instead of passing as not printed.
    return "<no EOB>";
  }
  void ExpectPreview(Shown& shown, bool print = false) {
    answers.AnswerModal(ui::ModalResult::Cancel, [&shown, print](ui::Form& form) {
      auto& preview = static_cast<report::PreviewWindow&>(form);
      shown.text = preview.Document()->toPlainText().toStdString();
      if (print) preview.btnPrint->click();
    });
  }
  // The auto-post window's connections are closed after every print, whatever happened.
  void ExpectClosed() {
    EXPECT_FALSE(frm835Autopost->connAutopostDir.IsConnected());
    EXPECT_FALSE(frm835Autopost->tblERA2100.Active());
  }

  std::unique_ptr<Tfrm835Adjs> adjustments_;
  std::string printed = pdfs.file("printed.pdf");
};

TEST_F(EobReportViewer, theEobIsMarkedPrintedOnlyWhenPrintedFromThePreview) {
  // Without a code the print commands stop with a message and open no preview.
  SetCode("ACME1");
  frm835Rpt->PrinterSetup.Settings = ui::PrintSettings{1, "", printed};
  WhileViewing([&] {
    FocusPayer("ALPHA");
    frm835View->setWindowState(frm835View->windowState() | Qt::WindowMaximized);
    // While the preview shows, the viewer is at normal size and the button disabled.
    answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) {
      EXPECT_FALSE(frm835View->windowState() & Qt::WindowMaximized);
      EXPECT_FALSE(frm835View->tbPrint->isEnabled());
    });
    frm835View->tbPrint->trigger();
    EXPECT_TRUE(frm835View->tbPrint->isEnabled());
    EXPECT_TRUE(frm835View->windowState() & Qt::WindowMaximized);
    Shown looked;
    ExpectPreview(looked);
    frm835View->tbPrint->trigger();
    EXPECT_TRUE(Contains(looked.text, "DOE, JANE")) << looked.text;
    EXPECT_TRUE(frm835View->tbPrint->isEnabled());
    EXPECT_TRUE(frm835View->windowState() & Qt::WindowMaximized);
    ExpectClosed();
  });
  EXPECT_EQ(Printed("ALPHA"), "False");
  EXPECT_FALSE(std::filesystem::exists(printed));

  WhileViewing([&] {
    FocusPayer("ALPHA");
    Shown print;
    ExpectPreview(print, true);
    frm835View->tbPrint->trigger();
    ExpectClosed();
  });
  EXPECT_EQ(Printed("ALPHA"), "True");
  // The mark must land on the printed EOB's row and not on the other EOB of the same file.
  EXPECT_EQ(Printed("BRAVO"), "False");
  const std::string text = Joined(pdfpages::PageTexts(printed));
  for (const char* expected : {"Quorvane EOB", "ALPHA", "AUSTIN TX 78701", "DOE, JANE", "CO-45_50.00", "N130",
                               "Adjustment Descriptions", "Remark Code Descriptions"})
    EXPECT_TRUE(Contains(text, expected)) << expected << "\n" << text;
}

TEST_F(EobReportViewer, aPrintThatFailsSaysWhyMarksNothingAndClosesTheWorkingTablesAllTheSame) {
  SetCode("ACME1");
  WhileViewing([&] {
    FocusPayer("ALPHA");
    Shown shown;
    ExpectPreview(shown);
    frm835View->tbPrint->trigger();  // reads the EOB into its working folder
  });
  {
    // The next print uses this folder as it stands; reading the EOB afresh would bring the table
    // back and the print would not fail. The inner block closes this connection before the viewer
    // opens again.
    db::Connection conn(frm835View->EobWorkingFolder(1));
    conn.Execute("Drop Table MOA");
  }
  WhileViewing([&] {
    FocusPayer("ALPHA");
    frm835View->tbPrint->trigger();
    EXPECT_NE(answers.Last().prompt, ui::Prompt::Modal);
    EXPECT_TRUE(Contains(answers.Last().text, "MOA")) << answers.Last().text;
    EXPECT_TRUE(frm835View->tbPrint->isEnabled());
    ExpectClosed();
  });
  EXPECT_EQ(Printed("ALPHA"), "False");
}

TEST_F(EobReportViewer, aFilterWithoutClaimsSaysSoAndAFilterWithClaimsPrintsThem) {
  SetCode("ACME1");
  struct Case {
    QAction* Tfrm835View::*command;
    bool shows;
  };
  const Case cases[] = {
      {&Tfrm835View::PrintDeniedClaims1, false},
      {&Tfrm835View::PrintClaimReversals1, false},
      {&Tfrm835View::PrintSecondaryPaymentsOnly1, false},
  };
  WhileViewing([&] {
    FocusPayer("ALPHA");
    for (const Case& c : cases) {
      (frm835View->*c.command)->trigger();
      EXPECT_EQ(answers.Last().text, "There are no claims of this type to be printed.");
      ExpectClosed();
    }
    // The claim is a secondary payment once the clerk says so: it prints.
    {
      db::Connection conn(frm835View->EobWorkingFolder(1));
      // One update makes the claim pass both filters tried next, though it passed neither of them
      // above.
      conn.Execute("Update ERA2100 Set ClmSeq = 2, ClaimStatus = '4'");
    }
    for (QAction* command : {frm835View->PrintSecondaryPaymentsOnly1, frm835View->PrintDeniedClaims1}) {
      Shown shown;
      ExpectPreview(shown);
      command->trigger();
      EXPECT_TRUE(Contains(shown.text, "DENIED DOE, JANE")) << shown.text;
      ExpectClosed();
    }
  });
  EXPECT_EQ(Printed("ALPHA"), "False");
}

TEST_F(EobReportViewer, withoutAnInsuranceCodeNothingIsPrintedAndTheLegendFindsThePayersRememberedCode) {
  WhileViewing([&] {
    FocusPayer("ALPHA");
    for (QAction* command : {frm835View->tbPrint, frm835View->PrintEOBLegend1, frm835View->PrintDeniedClaims1}) {
      command->trigger();
      EXPECT_EQ(answers.Last().text, "Select a Medisoft Insurance Code before proceeding.");
    }
  });
  // The code is asked for before the EOB is read, so the refused commands have not even created
  // its working folder.
  EXPECT_FALSE(std::filesystem::exists(frm835View->EobWorkingFolder(1)));

  {
    db::Connection conn(TablesFolder());
    // The legend finds the code through this row, which holds the payer's identifiers from the 835
    // file; the catalogue itself still has no code for ALPHA.
    InsertRow(conn, "PAYERIDS", {{"InsuranceCode", "ACME1"}, {"PayerID", "12345"}, {"TRN03", "1512345678"}});
  }
  frm835Rpt->PrinterSetup.Settings = ui::PrintSettings{1, "", printed};
  WhileViewing([&] {
    FocusPayer("ALPHA");
    Shown legend;
    ExpectPreview(legend, true);
    frm835View->PrintEOBLegend1->trigger();
    EXPECT_TRUE(Contains(legend.text, "Adjustment Descriptions")) << legend.text;
    EXPECT_TRUE(Contains(legend.text, "CO-45")) << legend.text;
    EXPECT_TRUE(Contains(legend.text, "N130")) << legend.text;
    EXPECT_FALSE(Contains(legend.text, "DOE, JANE")) << legend.text;
    ExpectClosed();
  });
  EXPECT_EQ(Printed("ALPHA"), "False");  // the legend is not the EOB
  // The code found for the legend is also saved with the EOB, so the clerk need not select it
  // again.
  for (const auto& row : Catalogue(EraFolder(), {"PayerName", "MedisoftInsuranceCode"})) {
    if (row[0] == "ALPHA") {
      EXPECT_EQ(db::RTrim(row[1]), "ACME1");
    }
  }
}

TEST_F(EobReportViewer, aPrintPrintsTheEobItBeganOnWhenSavingItsCarrierFiltersItsRowAway) {
  {
    db::Connection conn(TablesFolder());
    // 67890 and 1512345678 are the payer ID and the third TRN element of the BRAVO set, so the
    // code is found for that EOB.
    InsertRow(conn, "PAYERIDS", {{"InsuranceCode", "ACME1"}, {"PayerID", "67890"}, {"TRN03", "1512345678"}});
  }
  frm835Rpt->PrinterSetup.Settings = ui::PrintSettings{1, "", printed};
  WhileViewing([&] {
    // The clerk looks at the EOBs without a carrier; BRAVO's is found for its payer and saved.
    frm835View->grdReports->SetFilter({{{"MedisoftInsuranceCode", ui::FilterOp::Equal, ""}}, ""});
    FocusPayer("BRAVO");
    Shown shown;
    ExpectPreview(shown, true);
    frm835View->tbPrint->trigger();
    EXPECT_TRUE(Contains(shown.text, "EOB level Payments/Adjustments")) << shown.text;
    EXPECT_FALSE(Contains(shown.text, "DOE, JANE")) << shown.text;
    ExpectClosed();
  });
  EXPECT_EQ(Printed("ALPHA"), "False");
  // Folder 1 is ALPHA's: it must not have been read at all, while BRAVO's folder 2 exists.
  EXPECT_FALSE(std::filesystem::exists(frm835View->EobWorkingFolder(1)));
  EXPECT_TRUE(std::filesystem::exists(frm835View->EobWorkingFolder(2)));
}

TEST_F(EobReportViewer, anEobOfProviderAdjustmentsOnlyPrintsItsPlbReportWithThePayerBlock) {
  SetCode("ACME1");
  frm835Rpt->PrinterSetup.Settings = ui::PrintSettings{1, "", printed};
  WhileViewing([&] {
    FocusPayer("BRAVO");
    Shown shown;
    ExpectPreview(shown, true);
    frm835View->tbPrint->trigger();
    ExpectClosed();
  });
  EXPECT_EQ(Printed("BRAVO"), "False");  // only the EOB report's print counts
  const auto pages = pdfpages::PageTexts(printed);
  // With no claims there are no claim pages and no description pages, just the PLB report.
  ASSERT_EQ(pages.size(), 1u);
  // BOSTON is the payer's city and DALLAS the payee's, so both address blocks are checked; 12.34
  // is the payment amount of the BPR segment.
  for (const char* expected : {"BRAVO", "BOSTON", "DALLAS", "Check Amount: 12.34", "EOB level Payments/Adjustments",
                               "REF1", "-12.34"})
    EXPECT_TRUE(Contains(pages[0], expected)) << expected << "\n" << pages[0];
}

}  // namespace
}  // namespace eobtest
