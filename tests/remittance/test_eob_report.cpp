// The EOB print and the posting report as printed: the claims with their lines, totals, MOA and
// forwarding lines, the PLB section alone or within the print, the code descriptions, and the
// posting report's colours and totals, each read back from the PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "EobReportFixture.h"

namespace eobtest {
namespace {

using db::Currency;

// Dereferences the parsed result without a check, so the text must be a valid amount. The callers
// pass literals.
Currency Money(const char* text) { return *Currency::Parse(text); }

// The line of the page text holding what, or "" when none does.
std::string LineWith(const std::string& text, const std::string& what) {
  // Only the first occurrence counts, so what has to be specific enough to pick the line meant.
  std::size_t at = text.find(what);
  if (at == std::string::npos) return "";
  const std::size_t begin = text.rfind('\n', at);
  const std::size_t end = text.find('\n', at);
  // In "ab\ncd\nef", searching for cd gives begin 2 and end 5, hence two characters from position
  // 3. On the first line begin is npos, and the unsigned subtraction wraps round so that the
  // length comes out as end, which is right for a start at 0.
  return text.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
}
// The line after the one holding what.
std::string LineAfter(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) return "<none>";
  const std::size_t next = text.find('\n', at);
  if (next == std::string::npos) return "<none>";
  const std::size_t end = text.find('\n', next + 1);
  return text.substr(next + 1, end == std::string::npos ? std::string::npos : end - next - 1);
}
// Runs of blanks made single, so that columns read as words.
std::string Squeezed(std::string text) {
  // Line breaks are left alone, so LineWith and LineAfter still work on the result. A run of
  // blanks at the start of a line becomes one blank and doesn't vanish, which the posting test's
  // search for an adjustment without a reason counts on.
  text = std::regex_replace(text, std::regex("[ \t]+"), " ");
  return text;
}

// ThreeClaims fills the tables and keeps the claims' keys, which the tests then pass to EobReport
// or EobPrint to choose what is printed. Adjustments and remarks belong to the line added just
// before them, so the order of the calls is part of the data.
class EobReportContent : public EobReportTest {
 protected:
  // Three claims: paid, denied and reversed, the paid one with two lines, adjustments, remarks,
  // an MOA row, a claim-level adjustment and a crossover carrier.
  void ThreeClaims() {
    // The totals for charge and payment are the claim's own values. The allowed total has no field
    // here and is expected as the sum of the lines: 100.25 + 80 = 180.25.
    paid = Claim("PC-100", "1",
                 {{"PatientLastName", "DOE"}, {"PatientFirstName", "JANE"}, {"PatientID", "POL555"},
                  {"PayerClaimControl", "ICN777"}, {"ProviderID", "1112223333"}, {"ProviderLastName", "WELBY"},
                  {"StatementPeriodStart", db::Date(2024, 1, 15)}, {"StatementPeriodEnd", db::Date(2024, 1, 16)},
                  {"PatientResponsibility", Money("15.50")}, {"TotalChargeAmount", Money("250")},
                  {"TotalPaymentAmount", Money("160")}, {"CrossOverCarrierName", "BETA HEALTH"}});
    Line(0, {{"Mod1", "25"}, {"ChargeAmount", Money("150")}, {"AllowedAmount", Money("100.25")},
             {"PaymentAmount", Money("80")}});
    Adjustment("CO", "45", Money("49.75"));
    Remark("HE", "N130");
    Remark("HE", "M15");
    // This line has both a submitted code, 99214, and an adjudicated one, 99215 with modifiers 59
    // and GT. Only the second may be printed.
    Line(0, {{"ProcedureCode", "99214"}, {"ProcedureCode1", "99215"}, {"Mod11", "59"}, {"Mod21", "GT"},
             {"DateFrom", db::Date(2024, 1, 16)}, {"DateTo", db::Date(2024, 1, 17)},
             {"ChargeAmount", Money("100")}, {"AllowedAmount", Money("80")}, {"PaymentAmount", Money("80")}});
    ClaimAdjustment("OA", "23", Money("-5.25"));
    // RemarkCode2 is left out on purpose of the check: the codes must print as MA01|MA18, with no
    // empty place between them.
    Insert("MOA", {{"ID2100", paid}, {"RemarkCode1", "MA01"}, {"RemarkCode3", "MA18"}});
    denied = Claim("PC-200", "4", {{"PatientLastName", "ROE"}, {"PatientFirstName", "RICHARD"}});
    Line(0, {{"PaymentAmount", Money("0")}});
    Adjustment("CO", "50", Money("100"));
    reversed = Claim("PC-300", "22", {{"PatientLastName", "POE"}, {"PatientFirstName", "EDGAR"}});
  }
  // The keys are 0 until ThreeClaims has run, so a test must call it before using them.
  int paid = 0, denied = 0, reversed = 0;
};

TEST_F(EobReportContent, printsThePayerTheClaimsTheirLinesAndTotalsAsThePayerRemitted) {
  ThreeClaims();
  const std::string pdf = Pdf(EobReport({paid, denied, reversed}));
  const auto pages = pdfpages::PageTexts(pdf);
  ASSERT_EQ(pages.size(), 1u);
  // Everything stands inside the page's 1.5 cm margins of letter paper (612 x 792 at 72 dots per
  // inch): the rule above a claim after a claim-level adjustment too.
  fixtures::TempDir images;
  // At 72 dots per inch one pixel is one point, so the picture can be measured directly against
  // the page size. The margin of 1.5 cm is 1.5 / 2.54 * 72, about 42 pixels.
  const auto pngs = pdfpages::PageImages(pdf, images.dir(), 72);
  ASSERT_EQ(pngs.size(), 1u);
  const QRect ink = pdfpages::InkBox(pngs[0]);
  EXPECT_NEAR(ink.left(), 42, 3);
  // Only an upper limit is set on the right, 572 pixels with the 2 of tolerance, because the print
  // needn't reach the margin.
  EXPECT_LE(ink.right(), 612 - 42 + 2);
  const std::string text = Squeezed(pages[0]);

  // The title: payer and payee with their city lines, the payment.
  for (const char* expected : {"ACME INSURANCE", "1 MAIN STREET", "AUSTIN TX 78701", "12345 PSEC9", "GOOD CLINIC",
                               "9 ELM ROAD", "DALLAS TX 75201", "Quorvane EOB", "NPI #: 1234567893",
                               "Check Amount: 80.00", "Payment Date: 02/20/2024", "Check/EFT #: EFT1001",
                               "Payment Method: ACH", "Service Dates MODS BILLED ALLOWED PAYMENT"})
    EXPECT_TRUE(Contains(text, expected)) << expected << "\n" << text;

  // The claims: denied and reversed ones say so.
  EXPECT_TRUE(Contains(text, "DOE, JANE Policy ID POL555 ACCNT PC-100")) << text;
  EXPECT_TRUE(Contains(text, "ICN ICN777 Provider: 1112223333 WELBY Statement Covers 01/15/2024 01/16/2024")) << text;
  EXPECT_TRUE(Contains(text, "DENIED ROE, RICHARD")) << text;
  EXPECT_TRUE(Contains(text, "REVERSAL POE, EDGAR")) << text;
  EXPECT_FALSE(Contains(text, "DENIED DOE")) << text;

  // The lines: dates, the adjudicated code with its modifier, or the submitted one with its own.
  EXPECT_EQ(Squeezed(LineWith(text, "01/15 01/15/2024")), "01/15 01/15/2024 99213:25 150.00 100.25 CO-45_49.75 80.00");
  // The first date has no year and the second has. The line has no adjustments, so the payment
  // follows straight after the allowed amount once the blanks are squeezed.
  EXPECT_EQ(Squeezed(LineWith(text, "01/16 01/17/2024")), "01/16 01/17/2024 99215:59:GT 100.00 80.00 80.00");
  EXPECT_FALSE(Contains(text, "99214")) << text;
  // The remarks stand on the row below their line, joined in the order they were added and not
  // sorted: N130 before M15.
  EXPECT_EQ(Squeezed(LineAfter(text, "01/15 01/15/2024")), "Remarks N130|M15");
  EXPECT_FALSE(Contains(LineAfter(text, "01/16 01/17/2024"), "Remarks"));

  // The footer: the allowed total of the claim's lines (not carried to the next claim), the MOA
  // and forwarding lines, then the claim-level adjustment.
  EXPECT_TRUE(Contains(text, "Totals PT RESP 15.50 250.00 180.25 160.00")) << text;
  // Each check looks for the line after the one just found, so together they fix the order of the
  // footer and allow no other row in between.
  EXPECT_EQ(Squeezed(LineAfter(text, "Totals PT RESP 15.50")), "MOA Remarks: MA01|MA18");
  EXPECT_EQ(Squeezed(LineAfter(text, "MOA Remarks")), "Forwarded to BETA HEALTH");
  EXPECT_EQ(Squeezed(LineAfter(text, "Forwarded to")), "Claim Level Adjustment OA 23 -5.25");
  // The allowed total starts anew with each claim.
  EXPECT_EQ(std::regex_replace(text, std::regex("Totals PT RESP \\.00 \\.00 \\.00 \\.00"), "#").size(),
            text.size() - 2 * (std::string("Totals PT RESP .00 .00 .00 .00").size() - 1))
      << text;
  // A claim without lines prints its header and footer.
  EXPECT_TRUE(Contains(LineAfter(text, "REVERSAL POE, EDGAR"), "ICN")) << text;

  EXPECT_TRUE(Contains(text, "Date/Time Created: 3/1/2024 10:00:00 AM")) << text;
  EXPECT_TRUE(Contains(text, "Page: 1")) << text;
}

TEST_F(EobReportContent, namesThePayeeIdByItsQualifierUnlessItIsAnNpi) {
  // There is no Where clause, so each row of ERA1000 changes. It has to run before the report is
  // built, which reads the payee from the tables.
  Exec("Update ERA1000 Set PayeeIDQual = 'FI', PayeeID = '741852963'");
  Claim("PC-1", "1");
  const std::string text = Squeezed(Pages(EobReport({1}))[0]);
  EXPECT_TRUE(Contains(text, "Payee ID FI : 741852963")) << text;
  EXPECT_FALSE(Contains(text, "NPI #:")) << text;
}

TEST_F(EobReportContent, aLineTakesASecondLineForRemarksOrForAdjustmentsLongerThanOneLineHolds) {
  // The distance from a line's top to the claim footer's, in lines of the report's type.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> adjustments;  // reason, amount (group CO)
    std::vector<const char*> remarks;
    int lines;
  };
  // The case with one adjustment has to stay first, since its height is the measure for the
  // others. The two cases with three adjustments have the same reason codes and differ by two
  // digits in the amounts, 120.00 for 12.00 and 40.00 for 4.00, which is enough to need a second
  // line.
  const Case cases[] = {
      {"one adjustment", {{"45", "120.00"}}, {}, 1},
      {"33 characters of adjustments", {{"45", "12.00"}, {"2", "15.50"}, {"1", "4.00"}}, {}, 1},
      {"34 characters of adjustments", {{"45", "120.00"}, {"2", "15.50"}, {"1", "40.00"}}, {}, 2},
      {"a remark", {}, {"N130"}, 2},
  };
  std::vector<double> single;
  for (const Case& c : cases) {
    // The cases share one database, so the rows of the case before must go, or its adjustments and
    // remarks would be printed again.
    Exec("Delete From ERA2100");
    Exec("Delete From ERA2110");
    Exec("Delete From CAS2110");
    Exec("Delete From LQ");
    // Starts the fixture's count of claims anew along with the emptied tables, so that the next
    // claim has key 1, the one EobReport is asked for.
    claims_ = 0;
    Claim("PC-1", "1");
    Line(0);
    for (const auto& [reason, amount] : c.adjustments) Adjustment("CO", reason, Money(amount));
    for (const char* remark : c.remarks) Remark("HE", remark);
    const std::string pdf = Pdf(EobReport({1}));
    const auto words = PageWords(pdf);
    ASSERT_FALSE(words.empty()) << c.name;
    // -1 means not found yet. The loop keeps the first match only, and the assertions after it
    // fail if either word is missing.
    double line = -1, totals = -1;
    for (const Word& w : words[0]) {
      // The comparison is with the whole word, so it finds the line's first date, which has no
      // year, and passes over 01/15/2024.
      if (w.text == "01/15" && line < 0) line = w.top;
      if (w.text == "Totals" && totals < 0) totals = w.top;
    }
    ASSERT_GT(line, 0) << c.name;
    ASSERT_GT(totals, line) << c.name;
    const double height = totals - line;
    // The height is stored before it is compared, so the first case is compared with itself and
    // the later ones with it.
    if (c.lines == 1) single.push_back(height);
    // A second line adds about one line of nine-point type (10 to 14 points).
    if (c.lines == 2) {
      ASSERT_FALSE(single.empty());
      EXPECT_GT(height - single.front(), 9) << c.name;
      EXPECT_LT(height - single.front(), 15) << c.name;
    } else {
      EXPECT_NEAR(height, single.front(), 1) << c.name;
    }
    const std::string text = pdfpages::PageTexts(pdf)[0];
    // The Remarks label is expected on every second line, also on the one that is there only
    // because the adjustments ran over and that has no remark to show.
    EXPECT_EQ(Contains(text, "Remarks"), c.lines == 2) << c.name;
    for (const auto& [reason, amount] : c.adjustments)
      EXPECT_TRUE(Contains(text, "CO-" + std::string(reason) + "_" + amount)) << c.name << "\n" << text;
  }
}

TEST_F(EobReportContent, theFooterGrowsForTheMoaLineAndMoreForTheForwardingLine) {
  struct Case {
    const char* name;
    bool moa;
    const char* carrier;
    int extraLines;  // lines of the footer below its totals
  };
  // The forwarding line counts as two extra lines with or without an MOA line above it, because
  // the space for the MOA line is kept. The case with neither must come first, as it sets the
  // height the others are measured from.
  const Case cases[] = {
      {"neither", false, "", 0},
      {"MOA", true, "", 1},
      {"forwarded", false, "GAMMA CARE", 2},
      {"both", true, "GAMMA CARE", 2},
  };
  double plain = 0;
  for (const Case& c : cases) {
    Exec("Delete From ERA2100");
    Exec("Delete From MOA");
    claims_ = 0;
    Claim("PC-1", "1", {{"CrossOverCarrierName", c.carrier}});
    if (c.moa)
      Insert("MOA", {{"ID2100", 1}, {"RemarkCode1", "MA01"}, {"RemarkCode2", "MA02"}, {"RemarkCode4", "MA04"},
                     {"RemarkCode5", "MA05"}});
    // The second claim is there to mark where the first one's footer ends: the distance runs from
    // the word Totals to the top of this patient's name.
    Claim("PC-2", "1", {{"PatientLastName", "NEXT"}});
    const std::string pdf = Pdf(EobReport({1, 2}));
    double totals = -1, next = -1;
    const auto words = PageWords(pdf);
    ASSERT_FALSE(words.empty()) << c.name;
    for (const Word& w : words[0]) {
      if (w.text == "Totals" && totals < 0) totals = w.top;
      // The comma belongs to the word, since names are printed as last name, comma, first name.
      if (w.text == "NEXT," && next < 0) next = w.top;
    }
    ASSERT_GT(next, totals) << c.name;
    if (c.extraLines == 0) plain = next - totals;
    // An extra line is taken as 11.5 points, so two lines must add 23, give or take 3.
    EXPECT_NEAR(next - totals - plain, c.extraLines * 11.5, 3) << c.name;
    const std::string text = Squeezed(pdfpages::PageTexts(pdf)[0]);
    EXPECT_EQ(Contains(text, "MOA Remarks: MA01|MA02|MA04|MA05"), c.moa) << c.name << "\n" << text;
    EXPECT_EQ(Contains(text, "Forwarded to GAMMA CARE"), *c.carrier != 0) << c.name << "\n" << text;
  }
}

TEST_F(EobReportContent, theEobPrintIsOneJobOfTheClaimsThePlbSectionAndEveryCodeOfTheEob) {
  ThreeClaims();
  AdjustmentCode("CO", "45", "Charge exceeds fee schedule.");
  AdjustmentCode("CO", "50", "Not medically necessary.");
  AdjustmentCode("OA", "23", "Prior payer's adjudication.");
  RemarkCode("M15", "Separately billed services have been bundled.");
  RemarkCode("N130", "Consult plan benefit documents.");
  Plb("REF1", "WO", Money("-12.34"));
  Plb("REF2", "L6", Money("2.5"));

  // Only the denied claim is printed: the descriptions still name every code of the EOB.
  const report::Report print = EobPrint({denied});
  // The four parts are the claims, the PLB section, the adjustment descriptions and the remark
  // descriptions. Each starts a page of its own, so the page numbers below stand for the parts.
  EXPECT_EQ(print.PartCount(), 4u);
  const auto pages = Pages(print);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(Contains(pages[0], "DENIED ROE, RICHARD"));
  EXPECT_FALSE(Contains(pages[0], "DOE, JANE"));

  // The PLB section: no payer block within the EOB print.
  const std::string plb = Squeezed(pages[1]);
  EXPECT_TRUE(Contains(plb, "EOB level Payments/Adjustments")) << plb;
  EXPECT_TRUE(Contains(plb, "Reference ID Fiscal Period Reason Code Amount Provider Adjustment ID")) << plb;
  EXPECT_TRUE(Contains(plb, "REF1 12/31/2024 WO -12.34 PA-REF1")) << plb;
  EXPECT_TRUE(Contains(plb, "REF2 12/31/2024 L6 2.50 PA-REF2")) << plb;
  // The check amount and the payer's city belong to the payer block, which the PLB section has
  // only when it is printed alone.
  EXPECT_FALSE(Contains(plb, "Check Amount")) << plb;
  EXPECT_FALSE(Contains(plb, "AUSTIN TX")) << plb;

  const std::string adjustments = Squeezed(pages[2]);
  EXPECT_TRUE(Contains(adjustments, "Adjustment Descriptions"));
  const std::size_t co45 = adjustments.find("CO-45 Charge exceeds fee schedule.");
  const std::size_t co50 = adjustments.find("CO-50 Not medically necessary.");
  const std::size_t oa23 = adjustments.find("OA-23 Prior payer's adjudication.");
  // The positions must be known to exist before they are compared: npos is the largest value of
  // its type, so a missing later code would pass the comparisons of order.
  ASSERT_NE(co45, std::string::npos) << adjustments;
  ASSERT_NE(co50, std::string::npos) << adjustments;
  ASSERT_NE(oa23, std::string::npos) << adjustments;
  EXPECT_LT(co45, co50);
  EXPECT_LT(co50, oa23);
  const std::string remarks = Squeezed(pages[3]);
  EXPECT_TRUE(Contains(remarks, "Remark Code Descriptions"));
  EXPECT_LT(remarks.find("M15 Separately billed"), remarks.find("N130 Consult plan"));
  // Needed beside the check of order, which would also hold if N130 were missing and its position
  // npos.
  EXPECT_NE(remarks.find("N130 Consult plan"), std::string::npos) << remarks;
}

TEST_F(EobReportContent, anEobWithoutPlbRowsPrintsNoPlbSection) {
  Claim("PC-1", "1");
  const report::Report print = EobPrint({1});
  // Only the PLB part falls away. The two parts for descriptions remain although no code was
  // stored for this EOB.
  EXPECT_EQ(print.PartCount(), 3u);
  EXPECT_FALSE(Contains(Joined(Pages(print)), "EOB level Payments/Adjustments"));
}

TEST_F(EobReportContent, thePlbReportAloneHasThePayerAndPayeeBlockAtTheTopOfEveryPage) {
  // Ninety rows are more than one page holds, which the repeated heading needs. The amounts rise
  // by 1.01 a row, so R90 has 90 * 101 = 9090 cents and prints as 90.90.
  for (int i = 1; i <= 90; ++i) Plb("R" + std::to_string(i), "WO", Currency::FromCents(i * 101));
  const auto pages = Pages(Build([](Tfrm835Rpt& w, db::Connection& c) { return w.PlbReport(c, true); }));
  ASSERT_GE(pages.size(), 2u);
  for (const std::string& page : pages) {
    const std::string text = Squeezed(page);
    for (const char* expected : {"ACME INSURANCE", "AUSTIN TX 78701", "DALLAS TX 75201", "NPI #: 1234567893",
                                 "Check Amount: 80.00", "EOB level Payments/Adjustments"})
      EXPECT_TRUE(Contains(text, expected)) << expected << "\n" << text;
    EXPECT_LT(text.find("Check Amount"), text.find("EOB level")) << text;
  }
  const std::string all = Squeezed(Joined(pages));
  // The first and the last row are both looked for, so rows lost at either end of the run over
  // several pages would show.
  EXPECT_TRUE(Contains(all, "R1 12/31/2024 WO 1.01 PA-R1")) << all;
  EXPECT_TRUE(Contains(all, "R90 12/31/2024 WO 90.90 PA-R90")) << all;
}

// ---- The posting report ----

class EobReportPosting : public EobReportTest {};

TEST_F(EobReportPosting, printsEachClaimLineAndAdjustmentWithWhatPostingDecidedAndTheAppliedTotals) {
  AdjustmentCode("CO", "45", "Charge exceeds fee schedule.");
  Claim("PC-100", "1", {{"PatientLastName", "DOE"}, {"PatientFirstName", "JANE"}, {"ClmSeq", 1},
                        {"PostingReason", ""}});
  Line(0, {{"Apply", true}, {"Mod1", "25"}, {"Mod2", "59"}, {"PaymentAmount", Money("80.10")}, {"Payment_EntryNumber", 9}});
  Adjustment("CO", "45", Money("19.90"), {{"Apply", true}});
  // No description is stored for PR-2, and the posting reason is what the report prints beside the
  // code. Being not applied, its 5.00 stays out of the total.
  Adjustment("PR", "2", Money("5"), {{"Apply", false}, {"PostingReason", "Patient share"}});
  Line(0, {{"Apply", false}, {"PaymentAmount", Money("30")}, {"PostingReason", "Charge not found"}});
  // The line above is not applied but this adjustment is, and it counts by its own flag: 19.90 +
  // 7.00 = 26.90. The payments count likewise by line, 80.10 without the 30.00.
  Adjustment("CO", "", Money("7"), {{"Apply", true}});
  Claim("PC-200", "4", {{"PatientLastName", "ROE"}, {"PatientFirstName", "RICHARD"}, {"ClmSeq", 2},
                        {"PostingReason", "Denied"}});
  Claim("PC-300", "22", {{"PatientLastName", "POE"}, {"PatientFirstName", "EDGAR"}});

  const auto pages = Pages(PostingReport({1, 2, 3}));
  ASSERT_EQ(pages.size(), 1u);
  const std::string text = Squeezed(pages[0]);
  for (const char* expected :
       {"Autopost Detail Report", "ACME INSURANCE", "AUSTIN TX 78701", "DALLAS TX 75201", "NPI #: 1234567893",
        "Check Amount: 80.00", "Payment Date: 02/20/2024", "Check/EFT #: EFT1001", "PC-100 DOE, JANE Pay Seq 1",
        "01/15/2024 99213 25 59 100.00 80.10 True", "CO-45 Charge exceeds fee schedule. 19.90 True",
        "PR-2 Patient share 5.00 False", "01/15/2024 99213 Charge not found 100.00 30.00 False",
        "PC-200 ROE, RICHARD : DENIED Denied Pay Seq 2", "PC-300 POE, EDGAR : REVERSAL",
        "Total Payments Applied: 80.10", "Total Adjustments Applied: 26.90"})
    EXPECT_TRUE(Contains(text, expected)) << expected << "\n" << text;
  // An adjustment without a reason has no group-reason text.
  EXPECT_TRUE(std::regex_search(text, std::regex("\n 7\\.00 True"))) << text;
  EXPECT_FALSE(Contains(text, "Payment Method")) << text;
  // The form keeps the totals of the last report built: repTotal the payments and recTotal the
  // adjustments.
  EXPECT_EQ(frm835Rpt->repTotal, Money("80.10"));
  EXPECT_EQ(frm835Rpt->recTotal, Money("26.90"));

  // A second run starts its totals at 0.
  const std::string again = Squeezed(Pages(PostingReport({1}))[0]);
  // Totals carried over from the first run would make this 160.20.
  EXPECT_TRUE(Contains(again, "Total Payments Applied: 80.10")) << again;
}

TEST_F(EobReportPosting, colorsALineRedWhenNotAppliedGreenWhenPostedAndAnAdjustmentRedUnlessItIsThePatients) {
  struct Case {
    const char* name;
    bool lineApply;
    int payment;             // the line's Payment_EntryNumber
    const char* reason;      // an adjustment of the line (none when null)
    bool adjustmentApply;
    bool red, green;
  };
  // Red goes to what was not applied and green to a line with a payment entry number. A line
  // applied but without that number has neither colour. Every adjustment here has group CO, so it
  // is the reason, 2 or 3, that keeps one not applied from turning red.
  const Case cases[] = {
      {"line not applied", false, 0, nullptr, false, true, false},
      {"line posted", true, 12, nullptr, false, false, true},
      {"line applied, not yet posted", true, 0, nullptr, false, false, false},
      {"adjustment not applied", true, 0, "45", false, true, false},
      {"coinsurance not applied", true, 0, "2", false, false, false},
      {"co-payment not applied", true, 0, "3", false, false, false},
      {"adjustment applied", true, 0, "45", true, false, false},
  };
  for (const Case& c : cases) {
    Exec("Delete From ERA2100");
    Exec("Delete From ERA2110");
    Exec("Delete From CAS2110");
    claims_ = 0;
    Claim("PC-1", "1");
    Line(0, {{"Apply", c.lineApply}, {"Payment_EntryNumber", c.payment}});
    // A null reason means the case is about the line alone and gets no adjustment.
    if (c.reason) Adjustment("CO", c.reason, Money("20"), {{"Apply", c.adjustmentApply}});
    fixtures::TempDir images;
    const auto pngs = pdfpages::PageImages(Pdf(PostingReport({1})), images.dir(), 72);
    ASSERT_EQ(pngs.size(), 1u) << c.name;
    // Both colours are checked in each case, so a row in the wrong colour fails as well as one
    // without its colour. A few stray pixels, up to ten, don't count.
    EXPECT_EQ(PixelsOf(pngs[0], QColor(255, 0, 0)) > 10, c.red) << c.name;
    EXPECT_EQ(PixelsOf(pngs[0], QColor(0, 128, 0)) > 10, c.green) << c.name;
    // A blank page would satisfy the cases that expect neither colour, so the page must also hold
    // ordinary dark print.
    EXPECT_GT(pdfpages::DarkPixels(pngs[0]), 1000) << c.name;
  }
}

}  // namespace
}  // namespace eobtest
