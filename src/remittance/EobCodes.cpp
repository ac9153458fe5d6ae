// The adjustment and remark codes of an EOB being read: the claim and line adjustments, the
// EOB's code tables with the codes' texts, and the carrier's posting mappings that a new code
// of the carrier gets (the contractual write-off CO-45 and the deductible PR-1 ready to post).
#include "inbox/CodeTableLookups.h"
#include "inbox/ReportInboxWindow.h"
#include "remittance/EobReaderParts.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PracticeManagement.h"

namespace eobreader {

namespace {

// The adjustments of a CAS: reason code, amount and quantity at elements 2-4, 5-7 ... 17-19.
constexpr size_t kTriplets = 6;

// The widths the carrier's mapping tables keep of a code (APADJS, APREMS). A longer code would be
// cut there, and the mapping of the cut code, another code's, would be found and posted for it:
// the reading stops instead.
constexpr size_t kGroupCodeWidth = 2, kReasonCodeWidth = 5, kRemarkQualifierWidth = 2, kRemarkCodeWidth = 5;

void CheckWidth(const std::string& code, size_t width, const char* what) {
  if (code.size() > width) {
    throw SegmentError("has the " + std::string(what) + " \"" + code + "\", which is longer than " +
                       std::to_string(width) + " characters");
  }
}

std::string Looked(std::map<std::string, std::string>& texts, CodeLookupQuery& lookup, const std::string& code) {
  const auto known = texts.find(code);
  if (known != texts.end()) return known->second;
  return texts[code] = CodeDescription(lookup, code);
}

// Whether the look-up, its parameters given, finds a row.
bool Finds(db::Query& lookup) {
  lookup.Open();
  const bool found = !lookup.IsEmpty();
  lookup.Close();
  return found;
}

CodeLookupQuery& Lookup(CodeLookupQuery TfrmPostTransmit::*which) {
  if (!frmPostTransmit) throw std::runtime_error("the report inbox, through which the code tables are read, is not open");
  return frmPostTransmit->*which;
}

}  // namespace

std::string Reading::ReasonText(const std::string& code) {
  return Looked(reasonTexts_, Lookup(&TfrmPostTransmit::qryAdjReason), code);
}

std::string Reading::RemarkText(const std::string& code) {
  return Looked(remarkTexts_, Lookup(&TfrmPostTransmit::qryMOAREMARKS), code);
}

const Reading::CarrierCodes& Reading::Carrier() {
  if (carrier_) return *carrier_;
  carrier_.emplace();
  if (!frmPracticeManagement || insuranceCode_.empty()) return *carrier_;
  db::Table& carriers = v_.tblMWINS;
  const bool wasOpen = carriers.Active();
  if (!wasOpen) {
    carriers.SetConnection(&frmPracticeManagement->connMedisoftPM);
    carriers.Open();
  }
  if (carriers.FindKey({db::Value(insuranceCode_)})) {
    carrier_->writeOff = carriers.FieldByName("Default Write Off Code").AsString();
    carrier_->deductible = carriers.FieldByName("Default Deductible Code").AsString();
  }
  if (!wasOpen) carriers.Close();
  return *carrier_;
}

void Reading::Cas(const Elements& el) {
  const std::string& group = At(el, 1);
  CheckWidth(group, kGroupCodeWidth, "adjustment group code");
  const bool lineLevel = loop_ == "2110";
  for (size_t t = 0; t < kTriplets; ++t) {
    const size_t at = 2 + 3 * t;
    if (!Has(el, at)) break;
    const std::string& reason = el[at];
    // An empty triplet between others (CAS*CO*45*100*****253*10) is no adjustment; an amount
    // without its reason cannot be told from one and stops the reading.
    if (reason.empty()) {
      if (!At(el, at + 1).empty())
        throw SegmentError("has the adjustment amount \"" + el[at + 1] + "\" without a reason code");
      continue;
    }
    CheckWidth(reason, kReasonCodeWidth, "adjustment reason code");
    db::Currency amount;
    if (!At(el, at + 1).empty()) {
      const std::optional<db::Currency> a = Amount(el[at + 1]);
      if (!a) throw SegmentError("has the adjustment amount \"" + el[at + 1] + "\", which is no amount");
      amount = *a;
    }
    const double quantity = Number(At(el, at + 2)).value_or(0);
    const std::string text = ReasonText(reason);

    db::Query& insert = lineLevel ? v_.add2110CAS : v_.add2100CAS;
    insert.ParamByName("ID2100").SetInteger(claim_);
    if (lineLevel) {
      insert.ParamByName("ID2110").SetInteger(line_);
      insert.ParamByName("Description").SetString(text);
    }
    insert.ParamByName("InsuranceCode").SetString(insuranceCode_);
    insert.ParamByName("GroupCode").SetString(group);
    insert.ParamByName("ReasonCode").SetString(reason);
    insert.ParamByName("AdjustmentAmount").SetCurrency(amount);
    insert.ParamByName("Quantity").SetFloat(quantity);
    insert.ExecSQL();

    AdjustmentCode(group, reason, text, lineLevel);
  }
}

void Reading::AdjustmentCode(const std::string& group, const std::string& reason, const std::string& text,
                             bool lineLevel) {
  // A code met again changes nothing: its row is there, and its mapping and flags are those the
  // first line-level occurrence found or wrote.
  const CodeKey key{group, reason};
  if (mappedAdjustmentCodes_.count(key) || (!lineLevel && adjustmentCodes_.count(key))) return;
  if (adjustmentCodes_.insert(key).second) {
    db::Query& known = v_.qryADJCodes;
    known.ParamByName("GroupCode").SetString(group);
    known.ParamByName("ReasonCode").SetString(reason);
    if (!Finds(known)) {
      db::Query& add = v_.addADJCode;
      add.ParamByName("GroupCode").SetString(group);
      add.ParamByName("ReasonCode").SetString(reason);
      add.ParamByName("Description").SetString(text);
      for (const char* flag : {"Apply", "ApplySecondary", "ApplyTertiary", "ApplyZeroPayment", "ApplyReversal",
                               "ChallengeClaim"}) {
        add.ParamByName(flag).SetBoolean(false);
      }
      add.ExecSQL();
    }
  }
  if (!lineLevel) return;
  mappedAdjustmentCodes_.insert(key);

  // The carrier's mapping of the code, or a new one.
  bool apply = false, applySecondary = false, applyZeroPayment = false, applyReversal = false;
  db::Query& mapping = v_.qryAPADJS;
  mapping.ParamByName("InsuranceCode").SetString(insuranceCode_);
  mapping.ParamByName("GroupCode").SetString(group);
  mapping.ParamByName("ReasonCode").SetString(reason);
  mapping.Open();
  const bool mapped = !mapping.IsEmpty();
  if (mapped) {
    apply = mapping.FieldByName("Apply").AsBoolean();
    applySecondary = mapping.FieldByName("ApplySecondary").AsBoolean();
    applyZeroPayment = mapping.FieldByName("ApplyZeroPayment").AsBoolean();
    applyReversal = mapping.FieldByName("ApplyReversal").AsBoolean();
  }
  mapping.Close();
  if (!mapped) {
    const bool writeOff = group == "CO" && reason == "45";
    const bool deductible = group == "PR" && reason == "1";
    std::string code;
    if (writeOff || deductible) {
      apply = true;
      code = writeOff ? Carrier().writeOff : Carrier().deductible;
      applyZeroPayment = deductible && !code.empty();
    }
    db::Query& add = v_.addAPADJS;
    add.ParamByName("InsuranceCode").SetString(insuranceCode_);
    add.ParamByName("GroupCode").SetString(group);
    add.ParamByName("ReasonCode").SetString(reason);
    add.ParamByName("AdjustmentCode").SetString(code);
    add.ParamByName("Apply").SetBoolean(apply);
    add.ParamByName("ApplyZeroPayment").SetBoolean(applyZeroPayment);
    add.ExecSQL();
    // Any other new pair keeps the all-False flags its code row already has.
    if (!writeOff && !deductible) return;
  }
  db::Query& update = v_.updtADJCode;
  update.ParamByName("Apply").SetBoolean(apply);
  update.ParamByName("ApplySecondary").SetBoolean(applySecondary);
  update.ParamByName("ApplyZeroPayment").SetBoolean(applyZeroPayment);
  update.ParamByName("ApplyReversal").SetBoolean(applyReversal);
  update.ParamByName("GroupCode").SetString(group);
  update.ParamByName("ReasonCode").SetString(reason);
  update.ExecSQL();
}

void Reading::MoaRemarks(const Elements& el) {
  for (size_t k = 3; k <= 7 && !At(el, k).empty(); ++k) {
    const std::string& code = el[k];
    if (!remarkCodes_.insert({"", code}).second) continue;
    db::Query& known = v_.qryRemarkCodes;
    known.ParamByName("Qualifier").SetString("");
    known.ParamByName("RemarkCode").SetString(code);
    if (Finds(known)) continue;
    db::Query& add = v_.addREMCode;
    add.ParamByName("InsuranceCode").SetString(insuranceCode_);
    add.ParamByName("Qualifier").SetString("");
    add.ParamByName("RemarkCode").SetString(code);
    add.ParamByName("Description").SetString(RemarkText(code));
    add.ExecSQL();
  }
}

std::string Reading::LqRemark(const std::string& qualifier, const std::string& code) {
  CheckWidth(qualifier, kRemarkQualifierWidth, "remark code qualifier");
  CheckWidth(code, kRemarkCodeWidth, "remark code");
  const std::string text = RemarkText(code);
  if (!remarkCodes_.insert({qualifier, code}).second) return text;
  db::Query& known = v_.qryRemarkCodes;
  known.ParamByName("Qualifier").SetString(qualifier);
  known.ParamByName("RemarkCode").SetString(code);
  if (Finds(known)) return text;
  db::Query& add = v_.addREMCode;
  add.ParamByName("InsuranceCode").SetString(insuranceCode_);
  add.ParamByName("Qualifier").SetString(qualifier);
  add.ParamByName("RemarkCode").SetString(code);
  add.ParamByName("Description").SetString(text);
  add.ExecSQL();

  db::Query& mapping = v_.qryAPREMS;
  mapping.ParamByName("InsuranceCode").SetString(insuranceCode_);
  mapping.ParamByName("Qualifier").SetString(qualifier);
  mapping.ParamByName("RemarkCode").SetString(code);
  if (!Finds(mapping)) {
    db::Query& addMapping = v_.addAPREMS;
    addMapping.ParamByName("InsuranceCode").SetString(insuranceCode_);
    addMapping.ParamByName("Qualifier").SetString(qualifier);
    addMapping.ParamByName("RemarkCode").SetString(code);
    addMapping.ExecSQL();
  }
  return text;
}

}  // namespace eobreader
