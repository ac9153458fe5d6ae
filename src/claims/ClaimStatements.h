#pragma once
// The selection statements of the claim builders: receivers, billing-provider groups, claims,
// service lines and the cases with a bad subscriber, for primary and secondary claims of both
// claim forms. Each is a list of statement lines; the builders copy them into their queries and
// add the selection's condition lines (BuildSelection.h).
#include <string>
#include <vector>

#include "claims/ClaimValueRules.h"

namespace claimsql {

using Lines = std::vector<std::string>;
using claimrules::ClaimForm;

// The EDI receivers of this program (:prog) or of the older one (:prog2).
Lines Receivers();
// The current receiver's row, :cod.
Lines EDIReceiver();
// One row per distinct provider, carrier and facility of a receiver's (:rec) claims.
Lines BillingProviders(ClaimForm form, bool secondary);
// The claim-level adjustment groups of the primary payer's remittance row (MWERC): "1 Group
// Code" to "6 Group Code", each with six reasons, amounts and units.
constexpr int kClaimAdjustmentGroups = 6;
// The claims of one group: :rec, :ins, :prov, :fac; with the case, the patient (pat) and the
// subscriber (insd), and for secondary claims the primary payer's remittance (erc) with its
// claim-level adjustment groups.
Lines Claims(ClaimForm form, bool secondary);
// How many claims Claims selects with the same parameters and added condition lines ("Claims").
Lines ClaimCount(ClaimForm form, bool secondary);
// The cases of a receiver (:ecr) whose subscriber of the billed policy (1 or 2) is missing.
Lines BadInsured(int policy);
// The service lines of a claim (:claim) the billed payer is responsible for, with their
// procedure codes: the columns the line loops read, the procedure's "Description" and
// "Purch Svc Amt" as "Description_1" and "Purch Svc Amt_1". The bundle-code lines and
// "Order By [Entry Number]" are added by the writer.
const Lines& Detail(bool secondary);
// The charges of a claim (:cla) the billed payer is responsible for (policy 1, for secondary
// claims policy 2) with a place of service, lowest first.
Lines PlaceOfService(bool secondary);
// The practice's UB-04 field defaults.
Lines UBDefaults();
// The first payer's insurance payments applied to the charges of a claim (:cla), one row per
// application: "Select " + columns over the claim's charges (chg), the applications whose "Who
// Paid" is '1' (pax) and their payment transactions of type 'I' (pay), then "Order By " + orderBy
// when given. Payments are stored as negative amounts.
Lines PrimaryPaymentsOfClaim(const std::string& columns, const std::string& orderBy = "");

// The description posting gives the takeback of an adjustment of a reversed claim. A takeback of
// a payment and one of an adjustment are both transactions of type 'V', and the carrier may give
// both the same procedure code: the description is what tells them apart.
inline constexpr const char* kAdjustmentTakebackDescription = "Insurance Takeback Adjustment";

// What the first payer paid in the end on the charges of a claim (:cla), one row per
// application, as PrimaryPaymentsOfClaim: its insurance payments and the takebacks of those
// payments (type 'V', every takeback but that of an adjustment). A payment is stored negative,
// its takeback positive, so the sum is what stands of the payer's payments, negated.
Lines PrimaryPaidOfClaim(const std::string& columns);

}  // namespace claimsql
