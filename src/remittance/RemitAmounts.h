#pragma once
// The texts of the amounts a clerk types into the primary EOB entry windows (claim level and
// line level): how a stored amount is shown in a box and which box texts are saved. Amounts keep
// their sign both ways, so that a row opened and saved again is stored unchanged: a negative
// adjustment recorded from an 835 stays negative.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Currency.h"
#include "platform/db/Date.h"
#include "platform/db/Query.h"

namespace remit {

// Digits after the point an amount box shows and accepts; the reimbursement rate has four, as
// the secondary claim's MOA carries it.
inline constexpr int kAmountDecimals = 2;
inline constexpr int kRateDecimals = 4;

// A stored amount as a box shows it: rounded to `decimals`, without trailing zeros or a zero
// before the point, with its minus sign; zero shows "0" (-12.5 -> "-12.5", 0.5 -> ".5").
std::string ShowAmount(db::Currency amount, int decimals = kAmountDecimals);

// The value of a box's text when it is a valid amount: not empty, a number (a minus sign in
// front included), and no more than `decimals` digits after its point. Blanks around the text
// are ignored. Nothing otherwise ("", "abc", "12.345" with two decimals, "1,000.00").
std::optional<db::Currency> ValidAmount(std::string_view text, int decimals = kAmountDecimals);

// An adjustment group's amount and a charge's unexplained balance: two decimals, a minus sign
// when negative ("-5.00").
inline std::string GroupAmountText(db::Currency amount) { return amount.Format("0.00"); }
inline std::string BalanceText(db::Currency amount) { return amount.Format("0.00;-0.00"); }

// The first payer's payments of a claim (:cla): their sum "total" (negative for a payment), and
// their payment dates "Date From", one per application, earliest first.
std::vector<std::string> PrimaryPaymentTotalStatement();
std::vector<std::string> PrimaryPaymentDatesStatement();
// What the first payer paid on the claim, by a query of PrimaryPaymentTotalStatement: the
// opposite of the total (payments are stored negative), so that a net takeback is negative, as the
// claim builders send it.
db::Currency PaidByPrimary(db::Query& qryPaytotal, int64_t claim);
// The latest payment date of the first payer on the claim, by a query of
// PrimaryPaymentDatesStatement; today without payments.
db::Date LatestPrimaryPayment(db::Query& qryAdjDate, int64_t claim);

}  // namespace remit
