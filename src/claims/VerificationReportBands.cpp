// The bands of the EMC verification report, walked from the open data components: a title, then
// per receiver its line, its provider groups (each with its claims, each claim with its service
// lines and their total) and its totals, then the report's totals, with a page footer on every
// page.
#include <string>

#include "claims/VerificationReport.h"
#include "platform/db/Currency.h"
#include "platform/db/Date.h"
#include "shell/VersionHelpers.h"

namespace {

// The tag is left open: each band adds its rows and closes the table itself. As every band is a
// table of its own, columns line up between bands only because the same widths are repeated.
const char* const kTable = "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">";
const char* const kRule = "<hr/>";

// A column's text as the report prints it: trailing blanks of Char values dropped.
std::string Value(const db::DataSet& data, const char* field) {
  std::string text = data.FieldByName(field).AsString();
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased; "AB  " keeps its first 2 characters.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Column values pass through here before they are joined into a band's markup, since Cell inserts
// what it is given unchanged.
std::string Html(const std::string& text) { return report::Text(text); }

// The diagnosis list ends each entry with a line break; the last one adds no empty line.
std::string DiagnosisLines(const db::DataSet& c) {
  // Value has to drop the trailing blanks first: blanks after the last line break would otherwise
  // hide it from the next step. "A\r\nB\r\n" becomes "A\r\nB", keeping the break between the
  // entries.
  std::string text = Value(c, "DiagnosisCodes");
  text.erase(text.find_last_not_of("\r\n") + 1);
  return text;
}

// The argument html is markup, not plain text. Without attributes the tag is a bare "<td>", with
// no blank inside.
std::string Cell(const std::string& html, const char* attributes = "") {
  return std::string("<td") + (*attributes ? " " : "") + attributes + ">" + html + "</td>";
}

// QColor::name gives the "#rrggbb" form that the style needs, such as "#ffff00" for yellow.
std::string Highlighted(const std::string& text, const QColor& color) {
  return "<span style=\"background-color:" + color.name().toStdString() + "\">" + Html(text) + "</span>";
}

std::string ProviderText(const db::DataSet& p) {
  // Value has already trimmed the column, so a group NPI of blanks only counts as none and its
  // label is left out.
  const std::string groupNpi = Value(p, "GroupNPI");
  if (!groupNpi.empty())
    return Value(p, "ProviderName") + "(" + Value(p, "Provider") + ") Group NPI: " + groupNpi +
           " NPI: " + Value(p, "NPI");
  return Value(p, "ProviderName") + "(" + Value(p, "Provider") + ") NPI: " + Value(p, "NPI");
}

std::string ReferringText(const db::DataSet& c) {
  const std::string code = Value(c, "ReferringProvider");
  // The code decides: without it the cell stays empty, even if a name or an NPI is recorded.
  if (code.empty()) return "";
  return Value(c, "ReferringProviderName") + "(" + code + ") NPI: " + Value(c, "ReferringProviderNPI");
}

std::string PrintedOnText(const os::LocalTime& t) {
  return db::DateTime{db::Date(t.year, t.month, t.day), t.hour, t.minute, t.second}.US();
}

}  // namespace

void TfrmReports::TitleBand1BeforePrint() {
  QRLabel11->setText(QString::fromStdString("EDI Version: " + GetFileVersion("")));
}

// Walks four nested levels: receiver, provider group, claim, service line. The data must be open
// already. After each move of a master its Link method must run before the detail is read, as
// nothing else here narrows the detail to the new row.
report::Report TfrmReports::QuickRep1(const report::Progress& progress) {
  // Letter paper, portrait, half-inch margins, "Courier New".
  report::PageSetup setup;
  setup.paper = QPageSize::Letter;
  setup.orientation = QPageLayout::Portrait;
  // Half an inch at 96 units to the inch, which is 48.
  setup.margin = 0.5 * 96;
  setup.fontFamily = "Courier New";
  report::Report rep("EMC Verification", setup);

  // Sets the version label, so it must run before the label's text is read for the footer below.
  TitleBand1BeforePrint();
  rep.SetTitle("<p align=\"center\" style=\"font-size:16pt; font-weight:bold\">EMC Verification</p>");
  const std::string version = QRLabel11->text().toStdString();
  const std::string fileName = QRLabel1->text().toStdString();
  // The footer function holds its own copies of both texts, so a later change of the labels does
  // not alter this report.
  rep.SetPageFooter([version, fileName](const report::PageInfo& page) {
    return std::string(kRule) + kTable + "<tr>" + Cell("Page: " + std::to_string(page.page), "width=\"20%\"") +
           Cell(Html("Printed On: " + PrintedOnText(page.printedOn)), "width=\"45%\"") +
           Cell(Html(version), "align=\"right\"") + "</tr><tr>" + Cell(Html(fileName), "colspan=\"3\"") +
           "</tr></table>";
  });

  db::Currency reportTotal;
  int reportClaims = 0;
  std::size_t allClaims = 0;
  // The count serves only the progress display, so the query is skipped when nobody is listening.
  if (progress) {
    db::Query count(&connVelkarRep);
    count.SQL.Add("Select Count(*) From Claims");
    count.Open();
    allClaims = static_cast<std::size_t>(count.Fields(0).AsInteger());
    // Reports the total before the first claim, so the display knows its range from the start.
    progress(0, allClaims);
  }
  for (qryReceivers.First(); !qryReceivers.Eof(); qryReceivers.Next()) {
    DetailBand1BeforePrint();
    const std::string receiverName = Value(qryReceivers, "EDIReceiverName");
    rep.Add(report::BandKind::Detail, std::string(kRule) + kTable + "<tr>" +
                                          Cell(Html(Value(qryReceivers, "EDIReceiver")), "width=\"15%\"") +
                                          Cell(Html(receiverName)) + "</tr></table>");

    db::Currency receiverTotal;
    int receiverClaims = 0;
    // Narrows the providers to this receiver and moves to the first of them, which is why the loop
    // has no First of its own. The claim and service line loops below rely on their Link calls in
    // the same way.
    LinkProvidersToReceiver();
    for (; !tblEMCProvidersRep.Eof(); tblEMCProvidersRep.Next()) {
      // This refers to the table itself, not to a copy of the row: after Next it reads the next
      // provider. The same holds for c and t below.
      const db::DataSet& p = tblEMCProvidersRep;
      rep.Add(report::BandKind::Detail,
              std::string(kRule) + kTable + "<tr>" + Cell("Provider:", "width=\"12%\"") + Cell(Html(ProviderText(p))) +
                  "</tr><tr>" + Cell("Payer:") +
                  Cell(Html(Value(p, "InsuranceName") + " (" + Value(p, "Insurance") +
                            ")   Payer ID: " + Value(p, "PayerID"))) +
                  "</tr><tr>" + Cell("Facility:") +
                  Cell(Html(Value(p, "FacilityName") + " (" + Value(p, "Facility") +
                            ")   NPI: " + Value(p, "FacilityNPI"))) +
                  "</tr></table>");

      LinkClaimsToProvider();
      for (; !tblEMCClaimsRep.Eof(); tblEMCClaimsRep.Next()) {
        const db::DataSet& c = tblEMCClaimsRep;
        // Sets the two highlight colours from the current claim row. It must run for each claim
        // before its band is built, or the band would show the colours of the claim before.
        QRSubDetail1BeforePrint();
        ++receiverClaims;
        ++reportClaims;
        // The claim is counted before it is reported, so the last of 130 claims arrives as 130 of
        // 130. The Progress window shows steps of 64 and the final one, here 0, 64, 128 and 130.
        if (progress) progress(static_cast<std::size_t>(reportClaims), allClaims);
        // The table has eight columns, four labels each with its value. The first row spans all 8,
        // and the referring provider row spans 3 + 5.
        rep.Add(report::BandKind::Detail,
                std::string(kTable) + "<tr>" +
                    Cell(Html(Value(c, "ChartNumber") + "-" + Value(c, "ClaimNumber") + " " +
                              Value(c, "PatientsName") + " DOB: " + Value(c, "PatientsDOB")),
                         "colspan=\"8\"") +
                    "</tr><tr>" + Cell("Policy #", "width=\"9%\"") +
                    Cell(Html(Value(c, "PolicyNumber")), "width=\"18%\"") + Cell("Group #", "width=\"8%\"") +
                    Cell(Html(Value(c, "GroupNumber")), "width=\"18%\"") + Cell("Signature:", "width=\"11%\"") +
                    Cell(Highlighted(Value(c, "SignatureOnFile"), SignatureColor), "width=\"6%\"") +
                    Cell("Assignment:", "width=\"12%\"") +
                    Cell(Highlighted(Value(c, "AcceptAssignment"), AssignmentColor)) + "</tr><tr>" +
                    Cell("Referring Provider:", "colspan=\"3\"") + Cell(Html(ReferringText(c)), "colspan=\"5\"") +
                    "</tr></table><p>" + Html(DiagnosisLines(c)) + "</p>");

        rep.Add(report::BandKind::GroupHeader, kRule);
        db::Currency claimTotal;
        LinkTransactionsToClaim();
        for (; !tblEMCTransactionsRep.Eof(); tblEMCTransactionsRep.Next()) {
          const db::DataSet& t = tblEMCTransactionsRep;
          const db::Currency amount = t.FieldByName("Amount").AsCurrency();
          // The total adds the amounts as stored, not the formatted text printed in the band.
          claimTotal += amount;
          rep.Add(report::BandKind::Detail,
                  std::string(kTable) + "<tr>" + Cell(Html(Value(t, "Date")), "width=\"12%\"") +
                      Cell(Html(Value(t, "DateTo")), "width=\"12%\"") +
                      Cell(Html(Value(t, "ProcedureCode")), "width=\"12%\"") +
                      Cell(Html(Value(t, "Modifiers")), "width=\"12%\"") +
                      Cell(Html(Value(t, "DPointers")), "width=\"14%\"") + Cell(Html(Value(t, "Units")), "width=\"8%\"") +
                      Cell(Html(Value(t, "POS")), "width=\"8%\"") +
                      Cell(Html(amount.Format("#.00")), "align=\"right\"") + "</tr></table>");
        }
        // Totals roll up level by level: claims of 65.50 and 34.50 make a receiver total of
        // 100.00, which is added to the report total once, after the receiver's last provider
        // group.
        receiverTotal += claimTotal;
        // The first row only draws a rule above the amount column; the 82% cell pushes both the
        // rule and the total to the right.
        rep.Add(report::BandKind::GroupFooter, std::string(kTable) + "<tr>" + Cell("", "width=\"82%\"") +
                                                   Cell(kRule) + "</tr><tr>" + Cell("") +
                                                   Cell(Html(claimTotal.Format("$#.00")), "align=\"right\"") +
                                                   "</tr></table>");
      }
    }
    reportTotal += receiverTotal;
    // The footer of the provider groups: the receiver's totals.
    rep.Add(report::BandKind::GroupFooter,
            std::string(kTable) + "<tr>" + Cell(Html("Receiver Totals for: " + receiverName), "width=\"45%\"") +
                Cell(Html("Claim Count: " + std::to_string(receiverClaims)), "width=\"25%\"") +
                Cell(Html(receiverTotal.Format("Total:  $#,###,###.00")), "align=\"right\"") + "</tr></table>");
  }

  // Added after the walk, so it holds the final figures; a build without receivers still gets it,
  // with a claim count of 0.
  rep.SetSummary(std::string(kRule) + kTable + "<tr>" + Cell("", "width=\"45%\"") +
                 Cell(Html("Total Claim Count: " + std::to_string(reportClaims)), "width=\"25%\"") +
                 Cell(Html(reportTotal.Format("Report Total:  $#,###,###.00")), "align=\"right\"") +
                 "</tr></table>");
  // The tables stay open and narrowed as the walk left them; closing them is up to the caller, as
  // ShowEMCReport does.
  return rep;
}
