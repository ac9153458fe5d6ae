// The bands of the EOB print (the EOB report, the PLB report, the adjustment and remark
// descriptions) and of the posting report, walked from the EOB's working tables.
#include <string>
#include <vector>

#include "platform/db/Date.h"
#include "platform/db/Query.h"
#include "remittance/EobReportWindow.h"
#include "remittance/WorkingValues.h"

namespace {

using working::Flag;
using working::Money;
using working::Number;
using working::Text;

// Builds the EOB, PLB, description and posting reports as HTML bands from the working tables
// behind the caller's connection. Small helpers turn a row's fields into text, cells and tables;
// the report methods walk the claims they are given, query the rows of each and add its bands in
// print order. A nested walk, such as a line's adjustments within the lines, opens a statement of
// its own for each level. The running totals are members of the form, so a method must reset them
// before its walk and print them after it. EobPrint and LegendPrint only append finished reports
// to one another.
const char* const kTable = "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">";
const char* const kRule = "<hr/>";
const char* const kRed = "#ff0000";
const char* const kGreen = "#008000";

// Bold, Cell, Row and Table insert their argument as it stands, so text from the tables goes
// through here before it reaches them.
std::string Html(const std::string& text) { return report::Text(text); }
std::string Bold(const std::string& html) { return "<b>" + html + "</b>"; }

// A cell of width percent; right-aligned for amounts. A row ends with a cell that holds something
// (a blank at least): a rule after a table whose last cell is empty would be laid out beside it.
std::string Cell(const std::string& html, int width, bool right = false) {
  return "<td width=\"" + std::to_string(width) + "%\"" + (right ? " align=\"right\"" : "") + ">" + html + "</td>";
}
std::string Row(const std::string& cells) { return "<tr>" + cells + "</tr>"; }
std::string Table(const std::string& rows) { return kTable + rows + "</table>"; }

std::string Amount(const db::DataSet& d, const char* field) { return Money(d, field).Format("#.00"); }
// A null date gives an empty string, so the cell around it stays in place and the columns do not
// shift.
std::string DateText(const db::DataSet& d, const char* field, const char* format) {
  const db::Field& f = d.FieldByName(field);
  return f.IsNull() ? std::string() : f.AsDate().Format(format);
}

// A statement on the working folder, its values bound, opened.
class Rows {
 public:
  // Values are bound by position: the first to :p0, the second to :p1. The statement must name its
  // parameters that way and in that order. The query is open on return, so callers can test Eof at
  // once.
  Rows(db::Connection& eob, const std::string& sql, const std::vector<db::Value>& values = {}) : q_(&eob) {
    q_.SQL.Add(sql);
    for (std::size_t i = 0; i < values.size(); ++i) q_.ParamByName("p" + std::to_string(i)).SetValue(values[i]);
    q_.Open();
  }
  db::Query& operator*() { return q_; }
  db::Query* operator->() { return &q_; }

 private:
  db::Query q_;
};

// The header of the EOB (its only row), or an empty one.
struct Header {
  std::string payerName, payerAddress, payerCity, payerID, payerSecondID;
  std::string payeeName, payeeAddress, payeeCity, payeeLabel, payeeID;
  std::string amount, date, check, method;
};

// Without a header row every string stays empty, and PayerBlock still prints its labels with
// nothing after them.
Header ReadHeader(db::Connection& eob) {
  Rows h(eob, "Select * From ERA1000 Order By rowid");
  Header out;
  if (h->Eof()) return out;
  auto city = [&](const char* c, const char* s, const char* z) {
    return Text(*h, c) + " " + Text(*h, s) + " " + Text(*h, z);
  };
  out.payerName = Text(*h, "PayerName");
  out.payerAddress = Text(*h, "PayerAddress1");
  out.payerCity = city("PayerCity", "PayerState", "PayerZip");
  out.payerID = Text(*h, "PayerID");
  out.payerSecondID = Text(*h, "PayerSecondID");
  out.payeeName = Text(*h, "PayeeName");
  out.payeeAddress = Text(*h, "PayeeAddress1");
  out.payeeCity = city("PayeeCity", "PayeeState", "PayeeZip");
  const std::string qualifier = Text(*h, "PayeeIDQual");
  // Qualifier "XX" marks an NPI; another one is printed as part of the label, so "FI" gives "Payee
  // ID FI  :".
  out.payeeLabel = qualifier == "XX" ? "NPI #:" : "Payee ID " + qualifier + "  :";
  out.payeeID = Text(*h, "PayeeID");
  out.amount = Amount(*h, "PaymentAmount");
  out.date = DateText(*h, "PaymentDate", "mm/dd/yyyy");
  out.check = Text(*h, "CheckEFTNumber");
  out.method = Text(*h, "PaymentMethod");
  return out;
}

// The payer and payee at the left, the title and the payment at the right.
std::string PayerBlock(const Header& h, const std::string& title, bool withMethod) {
  // The EOB and PLB reports ask for the payment method line, the posting report leaves it out.
  std::string left = Html(h.payerName) + "<br/>" + Html(h.payerAddress) + "<br/>" + Html(h.payerCity) + "<br/>" +
                     Html(h.payerID) + "  " + Html(h.payerSecondID) + "<br/><br/>" + Html(h.payeeName) + "<br/>" +
                     Html(h.payeeAddress) + "<br/>" + Html(h.payeeCity);
  std::string right = Bold(Html(title)) + "<br/>" + Html(h.payeeLabel) + " " + Html(h.payeeID) + "<br/>" +
                      "Check Amount: " + Html(h.amount) + "<br/>Payment Date: " + Html(h.date) +
                      "<br/>Check/EFT #: " + Html(h.check);
  if (withMethod) right += "<br/>Payment Method: " + Html(h.method);
  return Table(Row(Cell(left, 60) + Cell(right, 40)));
}

// Called for each page as it is laid out, since the page number and print time come from the
// PageInfo.
std::string PageFooter(const report::PageInfo& page) {
  const os::LocalTime& t = page.printedOn;
  const std::string created = db::DateTime{db::Date(t.year, t.month, t.day), t.hour, t.minute, t.second}.US();
  return Table(Row(Cell("Date/Time Created: " + Html(created), 70) + Cell("Page: " + std::to_string(page.page), 30, true)));
}

// A code with its modifiers, each after a colon: "99213:25:59".
std::string WithModifiers(const db::DataSet& line, const char* code, const std::vector<const char*>& modifiers) {
  // Empty modifiers are skipped rather than kept as gaps: "25", "" and "59" after 99213 also give
  // "99213:25:59".
  std::string text = Text(line, code);
  for (const char* m : modifiers) {
    const std::string value = Text(line, m);
    if (!value.empty()) text += ":" + value;
  }
  return text;
}

// What the line remits: the submitted procedure when the payer gave one, else the adjudicated one.
std::string ProcedureText(const db::DataSet& line) {
  // Each code goes with its own set of modifiers; the two sets are not mixed. The posting report
  // does not use this choice and prints ProcedureCode itself.
  if (!Text(line, "ProcedureCode1").empty()) return WithModifiers(line, "ProcedureCode1", {"Mod11", "Mod21", "Mod31", "Mod41"});
  return WithModifiers(line, "ProcedureCode", {"Mod1", "Mod2", "Mod3", "Mod4"});
}

// The order matters: ID2100 becomes :p0 and ID2110 :p1, as kLineRows expects. Without the line,
// the ids fit statements on the claim alone.
std::vector<db::Value> Ids(const db::DataSet& d, bool withLine) {
  std::vector<db::Value> ids{db::Value(Number(d, "ID2100"))};
  if (withLine) ids.emplace_back(Number(d, "ID2110"));
  return ids;
}

// Appended directly to a table name, hence the leading blank. Both ids are compared, so rows of
// the same line number under another claim stay out.
const char* const kLineRows = " Where ID2100 = :p0 And ID2110 = :p1 Order By rowid";

// The line's adjustments, each group-reason_amount, separated by a blank.
std::string AdjustmentsText(db::Connection& eob, const db::DataSet& line) {
  // Two rows CO, 45, 12.50 and PR, 2, 5.00 give "CO-45_12.50 PR-2_5.00". EobReport measures the
  // length of this text to choose between one and two print lines.
  std::string text;
  for (Rows a(eob, std::string("Select * From CAS2110") + kLineRows, Ids(line, true)); !a->Eof(); a->Next())
    text += (text.empty() ? "" : " ") + Text(*a, "GroupCode") + "-" + Text(*a, "ReasonCode") + "_" +
            Amount(*a, "AdjustmentAmount");
  return text;
}

// The line's remark codes, separated by "|".
std::string RemarksText(db::Connection& eob, const db::DataSet& line) {
  // Codes come in row order and repeats are kept; a line without rows gives an empty string, which
  // EobReport takes as no remarks.
  std::string text;
  for (Rows r(eob, std::string("Select RemarkCode From LQ") + kLineRows, Ids(line, true)); !r->Eof(); r->Next())
    text += (text.empty() ? "" : "|") + Text(*r, "RemarkCode");
  return text;
}

// "MOA Remarks: " and the claim's MOA remark codes, separated by "|"; empty without MOA rows.
std::string MoaText(db::Connection& eob, const db::DataSet& claim) {
  std::string text;
  for (Rows m(eob, "Select * From MOA Where ID2100 = :p0 Order By rowid", Ids(claim, false)); !m->Eof(); m->Next()) {
    // The text starts anew with each row, so the last row by rowid is the one that remains. A row
    // without codes still leaves the label, which is enough for EobReport to print the line.
    text = "MOA Remarks: " + Text(*m, "RemarkCode1");
    for (const char* field : {"RemarkCode2", "RemarkCode3", "RemarkCode4", "RemarkCode5"}) {
      const std::string code = Text(*m, field);
      if (!code.empty()) text += "|" + code;
    }
  }
  return text;
}

// Shared by the EOB and posting reports; its one value is the claim's ID2100.
const char* const kClaim = "Select * From ERA2100 Where ID2100 = :p0";

// What the payer did with the claim when it is no payment: "DENIED" (status 4) or "REVERSAL" (22).
std::string ClaimMark(const db::DataSet& claim) {
  // The status is compared as text. Any other status, an empty one included, gives an empty mark,
  // and the callers then drop the separator too.
  const std::string status = Text(claim, "ClaimStatus");
  return status == "4" ? "DENIED" : status == "22" ? "REVERSAL" : "";
}

std::string PatientName(const db::DataSet& claim) {
  return Text(claim, "PatientLastName") + ", " + Text(claim, "PatientFirstName");
}

// PageSetup's own defaults, shared by the reports built here, so that the parts appended to one
// print have the same page setup.
report::PageSetup Letter() { return {}; }

}  // namespace

// ---- The EOB report ----

report::Report Tfrm835Rpt::EobReport(db::Connection& eob, const std::vector<int64_t>& claims) {
  // Claims print in the order of the vector. Each gives a group header, a detail band per service
  // line, a footer with totals and then its claim level adjustments.
  report::Report rep("Quorvane EOB", Letter());
  // The widths add up to 100 (18+15+10+10+1+34+12), and the service line rows repeat them cell by
  // cell. Change both together or the amounts leave their captions.
  const std::string columns =
      Table(Row(Cell(Bold("Service Dates"), 18) + Cell(Bold("MODS"), 15) + Cell(Bold("BILLED"), 10, true) +
                Cell(Bold("ALLOWED"), 10, true) + Cell("", 1) + Cell("", 34) + Cell(Bold("PAYMENT"), 12, true)));
  // The title stands above the column header of the first page.
  const std::string title = PayerBlock(ReadHeader(eob), "Quorvane EOB", true);
  // Title and columns are captured by value because the report is returned and calls this after
  // the locals are gone.
  rep.SetPageHeader([title, columns](const report::PageInfo& page) { return (page.page == 1 ? title : "") + columns; });
  rep.SetPageFooter(PageFooter);

  for (int64_t id : claims) {
    Rows c(eob, kClaim, {db::Value(id)});
    // An id without a claim row is passed over and prints no band at all.
    if (c->Eof()) continue;
    const std::string mark = ClaimMark(*c);
    const std::string prefix = mark.empty() ? "" : mark + " ";
    rep.Add(report::BandKind::GroupHeader,
            kRule +
                Table(Row(Cell(Bold(Html(prefix + PatientName(*c))), 40) +
                          Cell("Policy ID " + Html(Text(*c, "PatientID")), 30) +
                          Cell("ACCNT " + Html(Text(*c, "PatientControl")), 30))) +
                Table(Row(Cell("ICN " + Html(Text(*c, "PayerClaimControl")), 30) +
                          Cell("Provider: " + Html(Text(*c, "ProviderID") + " " + Text(*c, "ProviderLastName")), 30) +
                          Cell("Statement Covers " + Html(DateText(*c, "StatementPeriodStart", "mm/dd/yyyy") + " " +
                                                          DateText(*c, "StatementPeriodEnd", "mm/dd/yyyy")),
                               40))));
    // Reset for each claim; otherwise the allowed total would carry over from the claim before.
    batTotal = db::Currency();

    for (Rows l(eob, "Select * From ERA2110 Where ID2100 = :p0 Order By ID2100, ID2110", {db::Value(id)}); !l->Eof();
         l->Next()) {
      // Only the allowed total is summed from the lines. The footer takes the charge, payment and
      // patient responsibility from the claim row.
      batTotal += Money(*l, "AllowedAmount");
      const std::string adjustments = AdjustmentsText(eob, *l);
      const std::string remarks = RemarksText(eob, *l);
      // A second line for the remarks, and for adjustments too long for one: they go on over it.
      const bool twoLines = !remarks.empty() || adjustments.size() > 33;
      // Written out by hand because Cell has no rowspan. "CO-45_12.50 PR-2_5.00" has 21 characters
      // and fits one line; with " CO-253_100.00" added it has 35, over the limit of 33, and the
      // cell spans two rows.
      const std::string adjustmentsCell = std::string("<td width=\"34%\"") + (twoLines ? " rowspan=\"2\"" : "") +
                                          "><u>" + Html(adjustments) + "</u></td>";
      std::string rows = Row(Cell(Html(DateText(*l, "DateFrom", "mm/dd") + " " + DateText(*l, "DateTo", "mm/dd/yyyy")), 18) +
                             Cell(Html(ProcedureText(*l)), 15) + Cell(Html(Amount(*l, "ChargeAmount")), 10, true) +
                             Cell(Html(Amount(*l, "AllowedAmount")), 10, true) + Cell("", 1) + adjustmentsCell +
                             Cell(Html(Amount(*l, "PaymentAmount")), 12, true));
      // The adjustments cell reaches down into this row, so only the other columns are filled: 18,
      // then 36 for the four columns of 15+10+10+1, then 12. With the spanning 34 that makes 100
      // again.
      if (twoLines)
        rows += Row(Cell("Remarks", 18) + "<td width=\"36%\" colspan=\"4\">" + Html(remarks) + "</td>" + Cell("&nbsp;", 12));
      rep.Add(report::BandKind::Detail, Table(rows));
    }

    // The same grid as the lines, with one cell of 35 in place of the blank 1 and the adjustments'
    // 34, so the totals stand under their columns.
    std::string footer = Table(Row(Cell(Bold("Totals"), 18) +
                                   Cell(Bold("PT RESP " + Html(Amount(*c, "PatientResponsibility"))), 15) +
                                   Cell(Bold(Html(Amount(*c, "TotalChargeAmount"))), 10, true) +
                                   Cell(Bold(Html(batTotal.Format("#.00"))), 10, true) + Cell("", 35) +
                                   Cell(Bold(Html(Amount(*c, "TotalPaymentAmount"))), 12, true)));
    const std::string moa = MoaText(eob, *c);
    const std::string carrier = Text(*c, "CrossOverCarrierName");
    const std::string forwarded = carrier.empty() ? "" : "Forwarded to " + carrier;
    // The forwarding line keeps the MOA line's place above it, empty or not.
    if (!moa.empty() || !forwarded.empty()) footer += "<p>" + Bold(Html(moa)) + "&nbsp;</p>";
    if (!forwarded.empty()) footer += "<p>" + Bold(Html(forwarded)) + "</p>";
    rep.Add(report::BandKind::GroupFooter, footer);

    // These follow the footer as detail bands and do not enter batTotal, which is already printed
    // by then.
    for (Rows a(eob, "Select * From CAS2100 Where ID2100 = :p0 Order By rowid", {db::Value(id)}); !a->Eof(); a->Next())
      rep.Add(report::BandKind::Detail,
              Table(Row(Cell("Claim Level Adjustment", 32) + Cell(Html(Text(*a, "GroupCode")), 6) +
                        Cell(Html(Text(*a, "ReasonCode")), 8) + Cell(Html(Amount(*a, "AdjustmentAmount")), 12, true) +
                        Cell("&nbsp;", 42))));
  }
  return rep;
}

// ---- The PLB report ----

namespace {

// The PLB rows print in the columns of their caption line, in a smaller type that holds it.
const char* const kPlbCaption =
    "Reference ID      Fiscal Period       Reason Code      Amount                                              "
    "Provider Adjustment ID";
// Each number is a caption column with its trailing blanks: "Reference ID" and six blanks make 18.
// The last column needs no width, so there is one number fewer than values. Keep them in step with
// the caption.
const int kPlbColumns[] = {18, 20, 17, 52};

std::string Small(const std::string& html) { return "<p style=\"font-size:6.5pt\">" + html + "</p>"; }

// The values padded to the caption's columns (at least one blank between two).
std::string PlbLine(const std::vector<std::string>& values) {
  // "at" is where the next column starts. A three-character reference is padded to 18. One of 20
  // characters overruns, gets a single blank and ends at 21, so the second column then runs to 41
  // instead of 38.
  std::string line;
  std::size_t at = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    line += values[i];
    if (i >= std::size(kPlbColumns)) continue;
    at += kPlbColumns[i];
    line.append(line.size() < at ? at - line.size() : 1, ' ');
    // After an overrun the next column is measured from the real end of the line, so later values
    // move right but keep their full widths.
    at = line.size() > at ? line.size() : at;
  }
  return line;
}

}  // namespace

report::Report Tfrm835Rpt::PlbReport(db::Connection& eob, bool alone) {
  report::Report rep("Quorvane EOB", Letter());
  std::string header = kRule + Bold("EOB level Payments/Adjustments") + Small(Html(kPlbCaption));
  if (alone) header = PayerBlock(ReadHeader(eob), "Quorvane EOB", true) + header;
  // Unlike the EOB report's title, this whole header returns on every page, with the payer block
  // in it when the report stands alone.
  rep.SetPageHeader([header](const report::PageInfo&) { return header; });
  for (Rows p(eob, "Select * From PLB Order By rowid"); !p->Eof(); p->Next())
    rep.Add(report::BandKind::Detail,
            Small(Html(PlbLine({Text(*p, "ReferenceID"), DateText(*p, "FiscalPeriod", "mm/dd/yyyy"),
                                Text(*p, "AdjustmentReasonCode"), Amount(*p, "AdjustmentAmount"),
                                Text(*p, "ProviderAdjustmentID")}))));
  return rep;
}

// ---- The descriptions ----

namespace {

// The two description reports differ only in title, statement and the text of the code cell. That
// text comes from a plain function pointer, so the lambdas passed in cannot capture anything. The
// statement must take no parameters and return a Description column.
report::Report Descriptions(db::Connection& eob, const char* title, const std::string& sql,
                            std::string (*code)(const db::DataSet&)) {
  report::Report rep(title, Letter());
  rep.SetTitle(kRule + Bold(title));
  for (Rows r(eob, sql); !r->Eof(); r->Next())
    rep.Add(report::BandKind::Detail,
            Table(Row(Cell(Html(code(*r)), 12) + Cell(Html(r->FieldByName("Description").AsString()), 88))));
  return rep;
}

}  // namespace

// Rows are grouped by insurance code first, and none are merged: a code listed under two insurance
// codes prints twice.
report::Report Tfrm835Rpt::AdjustmentDescriptions(db::Connection& eob) {
  return Descriptions(eob, "Adjustment Descriptions",
                      "Select * From ADJCODES Order By InsuranceCode, GroupCode, ReasonCode",
                      [](const db::DataSet& r) { return Text(r, "GroupCode") + "-" + Text(r, "ReasonCode"); });
}

report::Report Tfrm835Rpt::RemarkDescriptions(db::Connection& eob) {
  return Descriptions(eob, "Remark Code Descriptions",
                      "Select * From REMCODES Order By InsuranceCode, Qualifier, RemarkCode",
                      [](const db::DataSet& r) { return Text(r, "RemarkCode"); });
}

// The claims come first, then the provider level adjustments, then the descriptions. The
// descriptions are not narrowed to the claims passed in.
report::Report Tfrm835Rpt::EobPrint(db::Connection& eob, const std::vector<int64_t>& claims) {
  report::Report print = EobReport(eob, claims);
  // Only asks whether a row exists, so that an EOB without PLB rows gets no empty section. The
  // payer block is left out because the EOB report has already printed it.
  if (!Rows(eob, "Select 1 From PLB")->Eof()) print.Append(PlbReport(eob, false));
  print.Append(AdjustmentDescriptions(eob));
  print.Append(RemarkDescriptions(eob));
  return print;
}

report::Report Tfrm835Rpt::LegendPrint(db::Connection& eob) {
  report::Report print = AdjustmentDescriptions(eob);
  print.Append(RemarkDescriptions(eob));
  return print;
}

// ---- The posting report ----

namespace {

// A null colour means the default one and must be caught first, since a std::string cannot be
// built from a null pointer.
std::string Coloured(const std::string& html, const char* colour) {
  return colour ? "<span style=\"color:" + std::string(colour) + "\">" + html + "</span>" : html;
}

std::string YesNo(const db::DataSet& d, const char* field) { return Flag(d, field) ? "True" : "False"; }

// The adjustment's group and reason with the description the EOB's mapping gives them; empty
// without a reason.
std::string GroupReasonText(db::Connection& eob, const db::DataSet& a) {
  const std::string reason = Text(a, "ReasonCode");
  if (reason.empty()) return "";
  const std::string group = Text(a, "GroupCode");
  // With several matches the first by rowid counts. CO and 45 with a description give "CO-45 " and
  // that text; without a match only the code part remains.
  Rows m(eob,
         "Select Description From ADJCODES Where InsuranceCode = :p0 And GroupCode = :p1 And ReasonCode = :p2 "
         "Order By rowid",
         {db::Value(Text(a, "InsuranceCode")), db::Value(group), db::Value(reason)});
  return group + "-" + reason + " " + (m->Eof() ? std::string() : m->Fields(0).AsString());
}

}  // namespace

report::Report Tfrm835Rpt::PostingReport(db::Connection& eob, const std::vector<int64_t>& claims) {
  report::Report rep("Autopost Detail Report", Letter());
  rep.SetTitle(PayerBlock(ReadHeader(eob), "Autopost Detail Report", false));
  rep.SetPageFooter(PageFooter);
  // Both totals run over all claims of the report, so they are cleared once here and not per claim
  // as batTotal is.
  repTotal = db::Currency();
  recTotal = db::Currency();

  for (int64_t id : claims) {
    Rows c(eob, kClaim, {db::Value(id)});
    if (c->Eof()) continue;
    const std::string mark = ClaimMark(*c);
    // The mark follows the name here, as in "Doe, Jane : DENIED", while the EOB report puts it in
    // front.
    const std::string suffix = mark.empty() ? "" : " : " + mark;
    rep.Add(report::BandKind::GroupHeader,
            kRule + Table(Row(Cell(Html(Text(*c, "PatientControl")), 20) + Cell(Html(PatientName(*c) + suffix), 40) +
                              Cell(Bold(Html(Text(*c, "PostingReason"))), 28) +
                              Cell("Pay Seq " + std::to_string(Number(*c, "ClmSeq")), 12))));

    for (Rows l(eob, "Select * From ERA2110 Where ID2100 = :p0 Order By ID2100, ID2110", {db::Value(id)}); !l->Eof();
         l->Next()) {
      const bool apply = Flag(*l, "Apply");
      // Lines not applied are still printed but stay out of the total: 80.00 and 20.00 applied
      // with 15.00 not applied give 100.00.
      if (apply) repTotal += Money(*l, "PaymentAmount");
      // Not applied: red; posted (a payment transaction of its own): green.
      const char* colour = !apply ? kRed : Number(*l, "Payment_EntryNumber") != 0 ? kGreen : nullptr;
      // Empty modifiers keep their separating blanks here, unlike in WithModifiers.
      const std::string mods = Text(*l, "Mod1") + " " + Text(*l, "Mod2") + " " + Text(*l, "Mod3") + " " + Text(*l, "Mod4");
      rep.Add(report::BandKind::Detail,
              Coloured(Bold(Table(Row(Cell(Html(DateText(*l, "DateFrom", "mm/dd/yyyy")), 12) +
                                      Cell(Html(Text(*l, "ProcedureCode")), 9) + Cell(Html(mods), 13) +
                                      Cell(Html(Text(*l, "PostingReason")), 32) +
                                      Cell(Html(Amount(*l, "ChargeAmount")), 11, true) +
                                      Cell(Html(Amount(*l, "PaymentAmount")), 11, true) +
                                      Cell(YesNo(*l, "Apply"), 12, true)))),
                       colour));

      // The line's adjustments are listed whether or not the line itself is applied.
      for (Rows a(eob, std::string("Select * From CAS2110") + kLineRows, Ids(*l, true)); !a->Eof(); a->Next()) {
        const bool applyAdj = Flag(*a, "Apply");
        // Counted by the adjustment's own flag, independent of the line's.
        if (applyAdj) recTotal += Money(*a, "AdjustmentAmount");
        const std::string reason = Text(*a, "ReasonCode");
        // Coinsurance and co-payment are the patient's: not posting them is no fault.
        const char* adjColour = applyAdj || reason == "2" || reason == "3" ? nullptr : kRed;
        // The first three widths, 6+48+23, make 77, the same as the line's cells before its
        // payment amount, so adjustment amounts and flags stand under the payment and its flag.
        rep.Add(report::BandKind::Detail,
                Coloured(Table(Row(Cell("", 6) + Cell(Html(GroupReasonText(eob, *a)), 48) +
                                   Cell(Html(Text(*a, "PostingReason")), 23) +
                                   Cell(Html(Amount(*a, "AdjustmentAmount")), 11, true) +
                                   Cell(YesNo(*a, "Apply"), 12, true))),
                         adjColour));
      }
    }
  }
  // Set last because the text is built at once from the totals, which are complete only after
  // every claim has been walked.
  rep.SetSummary(kRule + Table(Row(Cell("Total Payments Applied: " + repTotal.Format("0.00"), 50) +
                                   Cell("Total Adjustments Applied: " + recTotal.Format("0.00"), 50))));
  return rep;
}
