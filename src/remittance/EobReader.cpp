// The 835 reader: one EOB (one transaction set of a stored 835 file) read into the working
// tables of its working folder, with the adjustment and remark codes it carries.
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "inbox/RejectionRuns.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Errors.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "remittance/EobReaderParts.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/WorkingTables.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"
#include "x12/X12Text.h"

namespace eobreader {

// ---- Values of the file ----

namespace {

// An X12 decimal: an optional sign, digits with at most one decimal point, at least one digit.
bool IsDecimal(std::string_view text) {
  // The loop passes sign, digits and one point, but digit must also be set: "-.5" and "5." are
  // decimals, while "", "-" and "." are not.
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digit = true;
    } else if (text[i] == '.' && !point) {
      // A second point fails the test above and falls to the last branch, so "1.2.3" is refused
      // there.
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

// The syntax test comes first, so Parse meets nothing but a sign, digits and one point; "1,234.50"
// gives no amount. Empty text gives none either, which is why Cas looks for an empty amount before
// it calls this and stops the reading on the rest.
std::optional<db::Currency> Amount(std::string_view text) {
  if (!IsDecimal(text)) return std::nullopt;
  return db::Currency::Parse(text);
}

std::optional<double> Number(std::string_view text) {
  if (!IsDecimal(text)) return std::nullopt;
  // from_chars takes a minus but no plus. IsDecimal has already made sure that the text is not
  // empty and has only one sign.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits can still name a number outside the range of a double, which from_chars reports in ec.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int32_t> WholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "12.5" or "12A" would read as 12
  // without the test of end. ec covers text without digits and values beyond 32 bits, such as
  // 2147483648.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> Units(std::string_view text) {
  const std::optional<double> n = Number(text);
  if (!n) return std::nullopt;
  // "2.5" becomes 3, "-2.5" becomes -3 and "0.4" becomes 0.
  const double rounded = std::round(*n);
  // The range is tested before the cast, because casting a double that does not fit is undefined.
  // It is tested on the rounded value: 2147483647.4 still fits, 2147483647.5 rounds up to
  // 2147483648 and gives nothing.
  if (rounded > std::numeric_limits<int32_t>::max() || rounded < std::numeric_limits<int32_t>::min()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(rounded);
}

std::optional<db::Date> Ccyymmdd(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  for (char c : text) {
    // stoi would skip blanks and take signs, and throws when it finds no digits; with digits alone
    // in all eight places the calls below cannot fail.
    if (c < '0' || c > '9') return std::nullopt;
  }
  const db::Date d(std::stoi(std::string(text.substr(0, 4))), std::stoi(std::string(text.substr(4, 2))),
                   std::stoi(std::string(text.substr(6, 2))));
  // Digits alone do not make a date: "20241301" gets this far with month 13 and is refused here.
  if (!d.IsValid()) return std::nullopt;
  return d;
}

const char* ClaimStatusText(const std::string& clp02) {
  static const std::pair<int, const char*> texts[] = {
      {1, "Processed as Primary"},
      {2, "Processed as Secondary"},
      {3, "Processed as Tertiary"},
      {4, "Denied"},
      {5, "Pended"},
      {10, "Received not in Process"},
      {13, "Suspended"},
      {15, "Suspended Investigation wf"},
      {16, "Suspended return wm"},
      {17, "Suspended review pending"},
      {19, "Processed as Primary and Forwarded"},
      {20, "Processed as Secondary and Forwarded"},
      {21, "Processed as Tertiary and Forwarded"},
      {22, "Reversal of Prev Payment"},
      {23, "Not Our Claim Forwarded"},
      {25, "Predetermination Pricing"},
      {27, "Reviewed Not Advised"},
  };
  // The code is compared as a number, so "01" finds the same text as "1".
  const std::optional<int32_t> code = WholeNumber(clp02);
  if (!code) return "Unknown";
  for (const auto& [value, text] : texts) {
    if (value == *code) return text;
  }
  // A caller must test for this before making a std::string of the result, which is undefined for
  // a null pointer.
  return nullptr;
}

// ---- The statements ----

namespace {

// "Insert Into table (a, b ...) Values (:a, :b ..., fixed values)": one parameter per column,
// named after it.
std::vector<std::string> Insert(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<std::pair<std::string, std::string>>& fixed = {}) {
  // For table T with columns A and B and the fixed pair C, 0 the result is the two lines "Insert
  // Into T (A, B, C)" and "Values (:A, :B, 0)".
  std::string names, values;
  for (const std::string& c : columns) {
    names += (names.empty() ? "" : ", ") + c;
    values += (values.empty() ? ":" : ", :") + c;
  }
  // Each fixed pair is put after a comma without a test, so columns must hold at least one name.
  // The literal goes in as SQL text: a string brings its own quotes, and a ":Name" refers to a
  // parameter.
  for (const auto& [column, literal] : fixed) {
    names += ", " + column;
    values += ", " + literal;
  }
  return {"Insert Into " + table + " (" + names + ")", "Values (" + values + ")"};
}

}  // namespace

// Each name serves twice, as a column of ERA1000 and as the parameter of its insert, so a name
// added here needs that column in the table.
const std::vector<std::string>& HeaderColumns() {
  static const std::vector<std::string> c = {
      "PaymentDate",   "PayerName",     "PaymentAmount", "InsuranceCode", "PayerID",      "CreditDebit",
      "PaymentMethod", "CheckEFTNumber", "ProductionDate", "PayerAddress1", "PayerAddress2", "PayerCity",
      "PayerState",    "PayerZip",      "PayeeName",     "PayeeID",       "PayeeIDQual",  "PayeeAddress1",
      "PayeeAddress2", "PayeeCity",     "PayeeState",    "PayeeZip",      "PayerSecondID", "BPR10",
      "BPR11",         "TRN03",         "TRN04",         "RDM_Code",      "RDM_Name",     "RDM_Number"};
  return c;
}

// The columns SetStatements gives fixed values, such as Status and ClmSeq, must stay out of this
// list, or the insert would name them twice.
const std::vector<std::string>& ClaimColumns() {
  static const std::vector<std::string> c = {
      "ID2100",          "PatientControl",      "ClaimStatusDescription", "TotalChargeAmount",
      "TotalPaymentAmount", "PatientResponsibility", "PatientLastName",    "PatientFirstName",
      "PatientMiddleName", "PatientIDQual",     "PatientID",              "PayerClaimControl",
      "PayerOriginalReferenceNumber", "ClaimStatus", "ClaimIndicatorCode", "InsuredLastName",
      "InsuredFirstName", "InsuredMiddleName",  "InsuredIDQual",          "InsuredID",
      "InsuredLastNameC", "InsuredFirstNameC",  "InsuredMiddleNameC",     "InsuredIDC",
      "ProviderLastName", "ProviderFirstName",  "ProviderIDQual",         "ProviderID",
      "CrossOverCarrierName", "CrossOverCarrierIDQual", "CrossOverCarrierID", "PriorityPayerName",
      "PriorityPayerIDQual", "PriorityPayerID", "Other_Subscriber_Name",  "Other_Subscriber_IDQ",
      "Other_Subscriber_ID", "StatementPeriodStart", "StatementPeriodEnd"};
  return c;
}

// PaymentAmount has to stay in this list: the ERA2110 insert uses its parameter for AmountToApply
// too.
const std::vector<std::string>& LineColumns() {
  static const std::vector<std::string> c = {
      "ID2100",         "ID2110",        "DateFrom",      "DateTo",       "ProcedureCode", "Mod1",
      "Mod2",           "ChargeAmount",  "AllowedAmount", "PaymentAmount", "Mod3",         "Mod4",
      "Description",    "ProcedureQual", "Quantity",      "ProcedureCode1", "ProcedureQual1", "RevenueCode",
      "Mod11",          "Mod21",         "Mod31",         "Mod41",        "Description1",  "Quantity1",
      "Charge_EntryNumber"};
  return c;
}

// This only sets texts and runs nothing. The parameters that the reading looks up by name come
// from these texts, so it has to be called before a reading uses the statements.
void SetStatements(Tfrm835View& v) {
  // The inner quotes make this an SQL string; without them the words would be read as names.
  const std::string notPosted = "'Can not be posted'";
  v.mkAutopostTables.SQL.Assign(working::CreateScript());
  v.addERA1000.SQL.Assign(Insert("ERA1000", HeaderColumns()));
  // The values a new claim starts with are literals and not parameters, so emptying the pending
  // row cannot turn them into nulls.
  v.addERA2100.SQL.Assign(Insert("ERA2100", ClaimColumns(),
                                 {{"Status", notPosted},
                                  {"PostingReason", "''"},
                                  {"ClmSeq", "0"},
                                  {"Medisoft_ClaimNumber", "0"},
                                  {"StatusChangedByUser", "False"},
                                  {"ChallengeClaim", "False"},
                                  {"CasePrintStatement", "False"}}));
  // AmountToApply repeats the payment's parameter: a line paid 80.00 starts with 80.00 to apply,
  // though Apply is still False.
  v.add2110.SQL.Assign(Insert("ERA2110", LineColumns(),
                              {{"Apply", "False"},
                               {"Status", notPosted},
                               {"PostingReason", "''"},
                               {"AmountToApply", ":PaymentAmount"}}));
  v.addREF.SQL.Assign(Insert("REF", {"Loop", "ID2100", "ID2110", "Qualifier", "IT"}));
  v.addPER.SQL.Assign(Insert("PER", {"Loop", "ID2100", "FunctionCode", "Name", "Qualifier1", "Number1",
                                     "Qualifier2", "Number2", "Qualifier3", "Number3"}));
  v.addQTY.SQL.Assign(Insert("QTY", {"ID2100", "ID2110", "Qualifier", "IT"}));
  v.addAMT.SQL.Assign(Insert("AMT", {"ID2100", "ID2110", "Qualifier", "IT"}));
  v.addDTM.SQL.Assign(Insert("DTM", {"ID2100", "ID2110", "Qualifier", "IT"}));
  // RemarkCode1 to RemarkCode5 are the third to seventh values after the claim's ID, the same
  // elements 3 to 7 that MoaRemarks reads.
  v.addMOA.SQL.Assign(Insert("MOA", {"ID2100", "ReimbursementRate", "HCPCSPayableAmount", "RemarkCode1",
                                     "RemarkCode2", "RemarkCode3", "RemarkCode4", "RemarkCode5",
                                     "ESRDPaymentAmount", "NonpayableProfessionalComponent"}));
  v.addLQ.SQL.Assign(Insert("LQ", {"InsuranceCode", "ID2100", "ID2110", "Qualifier", "RemarkCode", "Description"}));
  v.addPLB.SQL.Assign(Insert("PLB", {"ReferenceID", "FiscalPeriod", "AdjustmentReasonCode",
                                     "ProviderAdjustmentID", "AdjustmentAmount"}));
  // There is no Description here, unlike in CAS2110 below; Cas sets that parameter for line
  // adjustments only, and the two must agree.
  v.add2100CAS.SQL.Assign(
      Insert("CAS2100", {"ID2100", "InsuranceCode", "GroupCode", "ReasonCode", "AdjustmentAmount", "Quantity"}));
  v.add2110CAS.SQL.Assign(Insert("CAS2110",
                                 {"ID2100", "ID2110", "InsuranceCode", "GroupCode", "ReasonCode",
                                  "AdjustmentAmount", "Quantity", "Description"},
                                 {{"Apply", "False"}, {"AmountToApply", ":AdjustmentAmount"}, {"Status", notPosted}}));
  // The carrier is not part of this key: ADJCODES has one set of flags for a code pair, while
  // APADJS keeps them by carrier.
  v.qryADJCodes.SQL.Assign({"Select * From ADJCODES", "Where GroupCode = :GroupCode And ReasonCode = :ReasonCode"});
  v.addADJCode.SQL.Assign(Insert("ADJCODES", {"GroupCode", "ReasonCode", "Description", "Apply", "ApplySecondary",
                                              "ApplyTertiary", "ApplyZeroPayment", "ApplyReversal",
                                              "ChallengeClaim"}));
  // AdjustmentCode runs this once the code's row exists, to copy the flags of the carrier's
  // mapping to it. ApplyTertiary and ChallengeClaim are left as they were.
  v.updtADJCode.SQL.Assign({"Update ADJCODES Set Apply = :Apply, ApplySecondary = :ApplySecondary,",
                            "ApplyZeroPayment = :ApplyZeroPayment, ApplyReversal = :ApplyReversal",
                            "Where GroupCode = :GroupCode And ReasonCode = :ReasonCode"});
  // The insert below stores an insurance code, but the search leaves it out, so a code counts as
  // known whichever carrier its row names.
  v.qryRemarkCodes.SQL.Assign(
      {"Select * From REMCODES", "Where Qualifier = :Qualifier And RemarkCode = :RemarkCode"});
  v.addREMCode.SQL.Assign(Insert("REMCODES", {"InsuranceCode", "Qualifier", "RemarkCode", "Description"},
                                 {{"ApplyZeroPayment", "False"}}));
  v.qryAPADJS.SQL.Assign({"Select * From APADJS", "Where InsuranceCode = :InsuranceCode And GroupCode = :GroupCode",
                          "And ReasonCode = :ReasonCode"});
  // The flags fixed at False agree with what AdjustmentCode holds for a new mapping. A new CO-45
  // gets Apply True; PR-1 gets ApplyZeroPayment True as well if the carrier has a deductible code;
  // other pairs get both False.
  v.addAPADJS.SQL.Assign(Insert("APADJS",
                                {"InsuranceCode", "GroupCode", "ReasonCode", "AdjustmentCode", "Apply",
                                 "ApplyZeroPayment"},
                                {{"ApplySecondary", "False"}, {"ApplyTertiary", "False"}, {"ApplyReversal", "False"}}));
  // LqRemark asks this only after it has added the code to REMCODES; a code already there gets no
  // mapping from it.
  v.qryAPREMS.SQL.Assign({"Select * From APREMS", "Where InsuranceCode = :InsuranceCode And Qualifier = :Qualifier",
                          "And RemarkCode = :RemarkCode"});
  v.addAPREMS.SQL.Assign(
      Insert("APREMS", {"InsuranceCode", "Qualifier", "RemarkCode"}, {{"ApplyZeroPayment", "False"}}));
  v.updtWorkingInsCode.SQL.Assign(working::WorkingInsCodeStatement());
}

}  // namespace eobreader
