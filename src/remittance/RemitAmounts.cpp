/*
 * Turns stored amounts into box text and box text back into amounts, and works out what the first
 * payer paid on a claim and when. The two statement builders supply the SQL. PaidByPrimary and
 * LatestPrimaryPayment expect a query that already holds the matching text; they close it, bind
 * the claim, read one value and close it again, so the caller can reuse the same query for the
 * next claim.
 */
#include "remittance/RemitAmounts.h"

#include "claims/ClaimStatements.h"

namespace remit {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ShowAmount(db::Currency amount, int decimals) {
  // Two decimals give "#.##;-#.##;0", with a section each for positive, negative and zero amounts.
  const std::string digits = "#." + std::string(static_cast<size_t>(decimals), '#');
  return amount.Format(digits + ";-" + digits + ";0");
}

std::optional<db::Currency> ValidAmount(std::string_view text, int decimals) {
  text = Trimmed(text);
  const size_t point = text.find('.');
  if (point != std::string_view::npos && text.size() - point - 1 > static_cast<size_t>(decimals))
    return std::nullopt;
  return db::Currency::Parse(text);
}

std::vector<std::string> PrimaryPaymentTotalStatement() {
  // What the payer paid in the end: a payment it took back (a reversal) does not count.
  return claimsql::PrimaryPaidOfClaim("Sum(pax.[Payment Amount]) As total");
}

std::vector<std::string> PrimaryPaymentDatesStatement() {
  return claimsql::PrimaryPaymentsOfClaim("pay.[Date From]", "pay.[Date From]");
}

db::Currency PaidByPrimary(db::Query& qryPaytotal, int64_t claim) {
  qryPaytotal.Close();
  qryPaytotal.ParamByName("cla").SetInteger(claim);
  qryPaytotal.Open();
  const db::Currency total = qryPaytotal.IsEmpty() ? db::Currency() : qryPaytotal.FieldByName("total").AsCurrency();
  qryPaytotal.Close();
  return -total;
}

db::Date LatestPrimaryPayment(db::Query& qryAdjDate, int64_t claim) {
  qryAdjDate.Close();
  qryAdjDate.ParamByName("cla").SetInteger(claim);
  qryAdjDate.Open();
  db::Date date = db::Date::Today();
  if (!qryAdjDate.IsEmpty()) {
    // The statement lists the earliest date first, so the last row holds the latest.
    qryAdjDate.Last();
    date = qryAdjDate.FieldByName("Date From").AsDate();
  }
  qryAdjDate.Close();
  return date;
}

}  // namespace remit
