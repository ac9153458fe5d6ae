#pragma once
// How the primary EOB entry windows show amounts: the amounts of an adjustment group, a charge's
// unexplained balance and the claim's paid amount. Every amount is exact money (db::Currency).
#include <string>

#include "platform/db/Currency.h"

namespace remitamounts {

// An amount of an adjustment group: two decimals, a minus sign when negative ("-5.00").
inline constexpr const char* kGroupAmount = "0.00";
// A charge's unexplained balance: two decimals, a minus sign when negative.
inline constexpr const char* kBalance = "0.00;-0.00";
// The payer's paid amount of a claim: the absolute value, at most two decimals, no sign; zero as
// "0" (a payment, stored negative, shows as a positive amount).
inline constexpr const char* kPaid = "#.##;#.##;0";

inline std::string GroupAmountText(db::Currency amount) { return amount.Format(kGroupAmount); }
inline std::string BalanceText(db::Currency amount) { return amount.Format(kBalance); }
inline std::string PaidText(db::Currency amount) { return amount.Format(kPaid); }

}  // namespace remitamounts
