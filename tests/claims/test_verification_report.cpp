// The EMC verification report as rendered from the work tables of a build with two receivers,
// several provider groups, claims and lines: the text of every band, the sums and counts, the
// highlights, the page footer.
#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QTextBlock>
#include <algorithm>

#include "shell/VersionHelpers.h"
#include "test_verification_report.h"

using emctest::Line;

namespace {

// Fills the work tables of an EMC build through the fixture's writer, lets the report form read
// them back from the same folder, and compares what comes out as plain lines of text, highlight
// colours or page contents. The writer and the form's connection meet only in that folder, so the
// connection path has to be set before the tables are opened. Most tests render the complete
// report, while two step through the form's linked tables directly, where claims must be linked to
// the current group, and lines to the current claim, before they are read. Expected sums and
// counts are worked out by hand from the amounts put in.
db::Currency Money(const char* text) { return *db::Currency::Parse(text); }

// Two receivers: AVAIL with one group of one claim; ZIRMED with two groups (DOC1: a group NPI
// and no facility, two claims; CLIN: no group NPI and a facility, one claim).
void FillTwoReceivers(emctest::WorkTables& w) {
  // A claim belongs to the group added last before it, so the order of these calls decides the
  // grouping. Columns left out take the writer's defaults, which is why the expected text holds
  // names, dates and codes that are not given here.
  w.AddGroup("AVAIL", "AVAILITY LLC", {{"Insurance", "AET"}, {"InsuranceName", "AETNA"}, {"PayerID", "60054"}});
  w.AddClaim(201, {{Money("40")}},
             {{"ChartNumber", "BROAL000"}, {"PatientsName", "ALICE B BROWN"}, {"PatientsDOB", db::Date(1980, 12, 1)},
              {"SignatureOnFile", "yes"}, {"AcceptAssignment", "No"}, {"PolicyNumber", "W123"},
              {"GroupNumber", "G-77"}});

  w.AddGroup("ZIRMED", "ZIRMED INC", {{"GroupNPI", "1558444216"}, {"NPI", "1234567893"}});
  w.AddClaim(101, {{Money("10.00")}, {Money("20.50")}, {Money("5")}},
             {{"ReferringProvider", "RF1"}, {"ReferringProviderName", "BOB REFER"},
              {"ReferringProviderNPI", "1999999984"}});
  // Together with the lower-case "yes" of claim 201 and the "No" assignments of 201 and 103, this
  // "No" signature gives the highlight test both matching and non-matching values.
  w.AddClaim(102, {{Money("100")}},
             {{"ChartNumber", "DOEJA000"}, {"PatientsName", "JANE A DOE"}, {"SignatureOnFile", "No"}});

  // Added after the DOC1 group but expected before it in print, which shows that the report sorts
  // the groups of a receiver by provider instead of keeping the order of entry.
  w.AddGroup("ZIRMED", "ZIRMED INC",
             {{"Provider", "CLIN"}, {"ProviderName", "ACME CLINIC"}, {"NPI", "1497758544"},
              {"Insurance", "BCBS"}, {"InsuranceName", "BLUE CROSS"}, {"PayerID", "SB999"},
              {"Facility", "HOSP1"}, {"FacilityName", "GENERAL HOSPITAL"}, {"FacilityNPI", "1679576722"}});
  // The two lines add up to 1234 + 66 = 1300. The first also covers a fractional unit count and an
  // empty modifier, which leaves no entry in the expected text.
  w.AddClaim(103, {{Money("1234"), {{"ProcedureCode", "99215"}, {"Units", 1.5}, {"Modifiers", ""}}}, {Money("66")}},
             {{"ChartNumber", "KINGE000"}, {"PatientsName", "EVE KING"}, {"AcceptAssignment", "No"},
              {"DiagnosisCodes", "D1: E11.9 Diabetes\r"}});
}

// The result counts from the start of the whole list even when the search begins at a later
// position, so it can be used as an index or passed back as the next start. A line that is not
// found gives -1, which must not be passed on as a start.
std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line, std::ptrdiff_t from = 0) {
  auto it = std::find(lines.begin() + from, lines.end(), line);
  return it == lines.end() ? -1 : it - lines.begin();
}

class VerificationReportTest : public emctest::ReportTest {
 protected:
  VerificationReportTest() : work(emc::TablesFolder()) {}

  // The report of the work tables as the preview shows it.
  report::Rendered Render() {
    // The path must point at the folder the fixture's writer fills, and the tables must be open
    // while rendering. The rendered document is kept and examined by the callers after the tables
    // are closed and the connection is dropped.
    frmReports->connVelkarRep.SetConnectPath(emc::TablesFolder());
    frmReports->OpenData();
    report::Rendered out = frmReports->QuickRep1().Render();
    frmReports->CloseData();
    frmReports->connVelkarRep.Disconnect();
    return out;
  }

  emctest::WorkTables work;
};

}  // namespace

TEST_F(VerificationReportTest, printsEveryReceiverGroupClaimAndLineInTheirBands) {
  FillTwoReceivers(work);
  // Set before rendering because the label's text is printed in the footer of each page, where it
  // is expected again below.
  frmReports->QRLabel1->setText("File Name:  603200005.CLP");
  const report::Rendered out = Render();
  // The page footers apart: the bands read as one list whatever the page breaks.
  std::vector<std::string> lines, footers;
  for (const std::string& line : emctest::Lines(*out.document)) {
    // Searching backwards from position 0 can match only at the start of the line, so each of
    // these is a prefix test. A band line that began with one of the prefixes would be sorted
    // among the footers.
    const bool footer = line.rfind("Page: ", 0) == 0 || line.rfind("Printed On: ", 0) == 0 ||
                        line.rfind("EDI Version: ", 0) == 0 || line.rfind("File Name:", 0) == 0;
    (footer ? footers : lines).push_back(line);
  }
  // The number of footers follows the rendered page count, so a change in layout that moves page
  // breaks does not break the test. The print time is a constant and matches only while the report
  // sees that same moment as its current time.
  std::vector<std::string> expectedFooters;
  for (int page = 1; page <= out.pages; ++page)
    for (const std::string& line : {"Page: " + std::to_string(page), std::string("Printed On: 2/1/2024 9:05:07 AM"),
                                    "EDI Version: " + GetFileVersion(""), std::string("File Name:  603200005.CLP")})
      expectedFooters.push_back(line);
  EXPECT_EQ(footers, expectedFooters);

  // Blank fields have no entry, so "Group #" is followed directly by "Signature:" where no group
  // number was given. The ZIRMED total is 1300.00 + 35.50 + 100.00 = 1435.50 over three claims,
  // and AVAIL's 40.00 brings the report to 1475.50 over four. Claim totals carry no thousands
  // separator ("$1300.00"), whereas receiver and report totals do ("$1,435.50").
  const std::vector<std::string> expected = {
      "EMC Verification",
      // receiver AVAIL
      "AVAIL", "AVAILITY LLC",
      "Provider:", "JANE DOE MD(DOC1) NPI: 1234567893",
      "Payer:", "AETNA (AET)   Payer ID: 60054",
      "Facility:", "()   NPI:",
      "BROAL000-201 ALICE B BROWN DOB: 12/1/1980",
      "Policy #", "W123", "Group #", "G-77", "Signature:", "yes", "Assignment:", "No",
      "Referring Provider:",
      "D1: J45.909 Asthma", "D2: R05.9 Cough",
      "1/15/2024", "1/15/2024", "99213", "25", "1:2", "1", "11", "40.00",
      "$40.00",
      "Receiver Totals for: AVAILITY LLC", "Claim Count: 1", "Total:  $40.00",
      // receiver ZIRMED: groups in provider order, first CLIN: no group NPI, a facility
      "ZIRMED", "ZIRMED INC",
      "Provider:", "ACME CLINIC(CLIN) NPI: 1497758544",
      "Payer:", "BLUE CROSS (BCBS)   Payer ID: SB999",
      "Facility:", "GENERAL HOSPITAL (HOSP1)   NPI: 1679576722",
      "KINGE000-103 EVE KING DOB: 4/3/1950",
      "Policy #", "123456789A", "Group #", "Signature:", "Yes", "Assignment:", "No",
      "Referring Provider:",
      "D1: E11.9 Diabetes",
      "1/15/2024", "1/15/2024", "99215", "1:2", "1.5", "11", "1234.00",
      "1/15/2024", "1/15/2024", "99213", "25", "1:2", "1", "11", "66.00",
      "$1300.00",
      // then the group of DOC1: a group NPI, no facility
      "Provider:", "JANE DOE MD(DOC1) Group NPI: 1558444216 NPI: 1234567893",
      "Payer:", "MEDICARE PART B (MCR)   Payer ID: 00882",
      "Facility:", "()   NPI:",
      "SMIJO000-101 JOHN Q SMITH DOB: 4/3/1950",
      "Policy #", "123456789A", "Group #", "Signature:", "Yes", "Assignment:", "Yes",
      "Referring Provider:", "BOB REFER(RF1) NPI: 1999999984",
      "D1: J45.909 Asthma", "D2: R05.9 Cough",
      "1/15/2024", "1/15/2024", "99213", "25", "1:2", "1", "11", "10.00",
      "1/15/2024", "1/15/2024", "99213", "25", "1:2", "1", "11", "20.50",
      "1/15/2024", "1/15/2024", "99213", "25", "1:2", "1", "11", "5.00",
      "$35.50",
      "DOEJA000-102 JANE A DOE DOB: 4/3/1950",
      "Policy #", "123456789A", "Group #", "Signature:", "No", "Assignment:", "Yes",
      "Referring Provider:",
      "D1: J45.909 Asthma", "D2: R05.9 Cough",
      "1/15/2024", "1/15/2024", "99213", "25", "1:2", "1", "11", "100.00",
      "$100.00",
      "Receiver Totals for: ZIRMED INC", "Claim Count: 3", "Total:  $1,435.50",
      // summary
      "Total Claim Count: 4", "Report Total:  $1,475.50",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(VerificationReportTest, highlightsExactlyNoSignatureOrAssignmentInYellow) {
  FillTwoReceivers(work);
  const report::Rendered out = Render();
  const std::string yellow = QColor(Qt::yellow).name().toStdString();
  const std::string white = QColor(Qt::white).name().toStdString();
  // Claims 201, 103, 101, 102 as printed: signature then assignment.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"yes", white}, {"No", yellow}, {"Yes", white}, {"No", yellow},
      {"Yes", white}, {"Yes", white}, {"No", yellow}, {"Yes", white},
  };
  // Comparing the full list of pairs also proves that plain values are white and that no other
  // text is reported as highlighted.
  EXPECT_EQ(emctest::Highlights(*out.document), expected);
}

TEST_F(VerificationReportTest, setsTheHighlightOfEachClaimRowBeforeItsBand) {
  struct Case {
    const char* signature;
    const char* assignment;
    QColor signatureColor, assignmentColor;
  };
  // Only the exact spelling "No" turns yellow; "no", "NO", "N" and an empty value stay white. The
  // second case follows a yellow signature with "Yes", so a colour left over from the previous row
  // would be caught.
  const Case cases[] = {
      {"No", "Yes", Qt::yellow, Qt::white}, {"Yes", "No", Qt::white, Qt::yellow},
      {"no", "NO", Qt::white, Qt::white},   {"", "N", Qt::white, Qt::white},
      {"No", "No", Qt::yellow, Qt::yellow},
  };
  work.AddGroup("ZIRMED", "ZIRMED INC");
  // Ascending claim numbers keep the rows in the order of the cases, which the loop below relies
  // on when it advances both side by side.
  int64_t claim = 1;
  for (const Case& c : cases)
    work.AddClaim(claim++, {}, {{"SignatureOnFile", c.signature}, {"AcceptAssignment", c.assignment}});

  frmReports->connVelkarRep.SetConnectPath(emc::TablesFolder());
  frmReports->OpenData();
  // Narrows the claims to those of the current group, the only one here, and leaves the table on
  // the first of them.
  frmReports->LinkClaimsToProvider();
  for (const Case& c : cases) {
    ASSERT_FALSE(frmReports->tblEMCClaimsRep.Eof());
    // The handler takes its values from the row the claims table stands on, so it has to run again
    // after each move and before the colours are read.
    frmReports->QRSubDetail1BeforePrint();
    EXPECT_EQ(frmReports->SignatureColor, c.signatureColor) << c.signature;
    EXPECT_EQ(frmReports->AssignmentColor, c.assignmentColor) << c.assignment;
    frmReports->tblEMCClaimsRep.Next();
  }
  frmReports->CloseData();
}

TEST_F(VerificationReportTest, printsTheTitleSummaryAndFooterOfABuildWithoutClaims) {
  // Nothing was added to the work tables, so the title, the summary and the footer must appear
  // without any group or claim band. A zero total prints as "$.00", with no digit before the
  // point.
  const report::Rendered out = Render();
  const std::vector<std::string> lines = emctest::Lines(*out.document);
  EXPECT_EQ(out.pages, 1);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "EMC Verification");
  EXPECT_EQ(lines[1], "Total Claim Count: 0");
  EXPECT_EQ(lines[2], "Report Total:  $.00");
  EXPECT_EQ(lines[3], "Page: 1");
}

TEST_F(VerificationReportTest, numbersEveryPageOfALongReportAndKeepsTheTotalsAtTheEnd) {
  work.AddGroup("ZIRMED", "ZIRMED INC");
  for (int64_t claim = 1; claim <= 40; ++claim) work.AddClaim(claim, {{Money("10")}, {Money("2.25")}});
  const report::Rendered out = Render();
  ASSERT_GE(out.pages, 3);
  const std::vector<std::string> lines = emctest::Lines(*out.document);

  std::ptrdiff_t at = 0;
  for (int page = 1; page <= out.pages; ++page) {
    // Each search starts at the footer found before, so the page numbers must appear in rising
    // order. The loop stops at the first one missing, since -1 would put the next search before
    // the start of the list.
    at = IndexOf(lines, "Page: " + std::to_string(page), at);
    EXPECT_GE(at, 0) << "page " << page;
    if (at < 0) break;
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "EMC Verification"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "$12.25"), 40);
  const std::ptrdiff_t totals = IndexOf(lines, "Receiver Totals for: ZIRMED INC");
  ASSERT_GE(totals, 0);
  // Count and total must directly follow the heading, so a page footer falling between them fails
  // the test. The total is 40 claims of 10 + 2.25, that is 40 * 12.25 = 490.00.
  EXPECT_EQ(lines[totals + 1], "Claim Count: 40");
  EXPECT_EQ(lines[totals + 2], "Total:  $490.00");
  // If both lines were missing this would still fail, because -1 does not equal -1 + 1.
  EXPECT_EQ(IndexOf(lines, "Report Total:  $490.00"), IndexOf(lines, "Total Claim Count: 40") + 1);
}

TEST_F(VerificationReportTest, linksClaimsToTheirGroupAndLinesToTheirClaimForAWalkWithoutReceivers) {
  FillTwoReceivers(work);
  frmReports->connVelkarRep.SetConnectPath(emc::TablesFolder());
  // The three tables are opened one by one, with no receiver to restrict the groups, so the walk
  // meets the groups of both receivers in the order they were added.
  frmReports->tblEMCProvidersRep.Open();
  frmReports->tblEMCClaimsRep.Open();
  frmReports->tblEMCTransactionsRep.Open();

  std::vector<std::string> walk;
  for (frmReports->tblEMCProvidersRep.First(); !frmReports->tblEMCProvidersRep.Eof();
       frmReports->tblEMCProvidersRep.Next()) {
    std::string group = frmReports->tblEMCProvidersRep.FieldByName("Provider").AsString() + ":";
    // Linking stands in the loop's start because it selects the claims of the new group and places
    // the table on the first one; without it the walk would go on with the previous group's
    // claims.
    for (frmReports->LinkClaimsToProvider(); !frmReports->tblEMCClaimsRep.Eof(); frmReports->tblEMCClaimsRep.Next()) {
      frmReports->LinkTransactionsToClaim();
      // The record count covers only the lines linked to the current claim, so 101 gives "101x3"
      // for its three amounts.
      group += " " + frmReports->tblEMCClaimsRep.FieldByName("ClaimNumber").AsString() + "x" +
               std::to_string(frmReports->tblEMCTransactionsRep.RecordCount());
    }
    walk.push_back(group);
  }
  frmReports->CloseData();
  // DOC1 appears twice with different claims, so the link has to tell groups apart by more than
  // the provider code.
  EXPECT_EQ(walk, (std::vector<std::string>{"DOC1: 201x1", "CLIN: 103x2", "DOC1: 101x3 102x1"}));
}

TEST_F(VerificationReportTest, eachPageShownOnItsOwnHoldsTheRowsOfThatPageOfTheWholeReport) {
  // Claims of one to four lines, every fifth without signature, a long diagnosis list now and then.
  work.AddGroup("ZIRMED", "ZIRMED INC");
  for (int64_t claim = 1; claim <= 60; ++claim) {
    std::vector<Line> lines;
    // The remainder gives one to four lines: claim 4 gets one, claim 3 gets four. The uneven
    // heights make page breaks fall at different places within the claims.
    for (int64_t line = 0; line <= claim % 4; ++line) lines.push_back({Money("12.5")});
    work.AddClaim(claim, lines,
                  {{"SignatureOnFile", claim % 5 == 0 ? "No" : "Yes"},
                   {"DiagnosisCodes", claim % 7 == 0 ? "D1: J45.909 Asthma\rD2: R05.9 Cough\rD3: E11.9 Diabetes\r"
                                                     : "D1: J45.909 Asthma\r"}});
  }
  frmReports->connVelkarRep.SetConnectPath(emc::TablesFolder());
  frmReports->OpenData();
  // The report is taken while the tables are open and paged only after they are closed, so it must
  // carry its rows itself.
  const report::Report r = frmReports->QuickRep1();
  frmReports->CloseData();
  frmReports->connVelkarRep.Disconnect();

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The page setup goes to the printer before the pages are made from it, because the printer's
  // page size decides where they break.
  r.ApplyPageSetup(printer);
  const report::Pages pages(r, printer);
  const report::Rendered whole = pages.Whole();
  ASSERT_GE(pages.Count(), 4);
  // Stops the test on a mismatch, as the list sized by one count is indexed by the other below.
  ASSERT_EQ(whole.pages, pages.Count());
  // The lines of the whole report by the page they stand on.
  std::vector<std::vector<std::string>> expected(whole.pages);
  const double height = whole.document->pageSize().height();
  for (QTextBlock b = whole.document->begin(); b.isValid(); b = b.next()) {
    QTextDocument block;
    block.setPlainText(b.text());
    // The top of a block divided by the page height, rounded down, is its page counted from zero:
    // with a height of 1000, a top of 2500 lies on page 2. A block is counted where it begins.
    const int page = static_cast<int>(whole.document->documentLayout()->blockBoundingRect(b).top() / height);
    // Each block was copied into a small document of its own so that its text is split by the same
    // helper as the single pages, which keeps the two sides comparable.
    for (const std::string& line : emctest::Lines(block)) expected.at(page).push_back(line);
  }
  for (int p = 0; p < pages.Count(); ++p) EXPECT_EQ(emctest::Lines(*pages.Page(p)), expected[p]) << "page " << p + 1;
}
