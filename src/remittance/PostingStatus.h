#pragma once
// The posting status of an EOB's claims, service lines and line adjustments: the Status and
// PostingReason the review writes (and posting, the adjustment list and the clerk's overrides
// after it). Both columns hold 30 characters: a longer reason is stored cut to its first 30
// (kMultipleCharges, kNotFoundByQueryM1, kNotFoundByQueryM2).
namespace posting {

// Status
inline constexpr const char* kCanBePosted = "Can be posted";
inline constexpr const char* kCanNotBePosted = "Can not be posted";
inline constexpr const char* kWillNotBePosted = "Will not be posted";  // adjustments the mapping leaves out

// PostingReason of a claim
inline constexpr const char* kPrefixMismatch = "Account Prefix did not match";
inline constexpr const char* kChartNotFound = "Chart Number not found.";
inline constexpr const char* kNonPayment = "Non-Payment of claim";
inline constexpr const char* kClaimLevelAdjustments = "Claim Level Adjustments Exist";
inline constexpr const char* kNotCompletelyPosted = "Can not be completely posted";

// PostingReason of a service line
inline constexpr const char* kChargeNotFound = "Charge could not be found";
inline constexpr const char* kFoundByQuery = "Charge ID found by query";
inline constexpr const char* kFoundByQueryM1 = "Charge ID found by query M1";
inline constexpr const char* kFoundByQueryM2 = "Charge ID found by query M2";
inline constexpr const char* kNotFoundByQuery = "Charge ID not found by query";
inline constexpr const char* kNotFoundByQueryM1 = "Charge ID not found by query M1";
inline constexpr const char* kNotFoundByQueryM2 = "Charge ID not found by query M2";
inline constexpr const char* kMultipleCharges = "Multiple charges found by query";
inline constexpr const char* kFoundByBestGuess = "Charge ID found by best guess";
inline constexpr const char* kDateMismatch = "Date of Service mismatch";
inline constexpr const char* kInvalidTransactionType = "Invalid Transaction Type";
inline constexpr const char* kSimilarPayment = "Similar payment exists";
inline constexpr const char* kChartMismatch = "Chart Number mismatch";
inline constexpr const char* kCompleteForPayer = "Marked complete for payer";

// PostingReason of a line adjustment
inline constexpr const char* kNotApplyPrimary = "Not marked to apply Primary";
inline constexpr const char* kNotApplySecondary = "Not marked to ApplySecondary";
inline constexpr const char* kNoAdjustmentCode = "No adjustment code";
inline constexpr const char* kSimilarAdjustment = "Similar adjustment exists";
inline constexpr const char* kOneCentCharge = "ADJ Apply 1 cent Charge";
// ... set by posting's credit rule. kCreditForPayer is followed by the payer sequence and ")",
// which the column's 30 characters leave out.
inline constexpr const char* kAdjustmentCausesCredit = "Adjustment causes credit";
inline constexpr const char* kCreditForPayer = "Adjustment causes credit (Ins ";
inline constexpr const char* kPartiallyApplied = "Partially Applied";
inline constexpr const char* kCreditBalanceCreated = "Credit balance created";

}  // namespace posting
