#pragma once
// The fixed lists the demo practice generator draws from: names, places, procedure and diagnosis
// codes, carriers. People, practices and carriers are invented; states, ZIP prefixes, procedure
// and diagnosis codes are real.
#include <cstdint>
#include <span>
#include <string_view>

namespace medisoft::demo {

struct Place {
  std::string_view city, state, zip5;
};

struct Procedure {
  std::string_view code, description;
  char type;           // the transaction type the code makes ('A' procedure, 'C' inside lab ...)
  int64_t priceCents;  // 0 for codes that are not charges
};

struct Diagnosis {
  std::string_view key, description, icd9, icd9Description, icd10, icd10Description;
};

struct Carrier {
  std::string_view code, name, type, planName, insuranceClass, payerId;
  std::string_view street;
  Place place;
  bool government;  // Medicare and Medicaid: no group number, policy per beneficiary
};

struct Taxonomy {
  std::string_view code, credentials;
};

std::span<const std::string_view> FemaleFirstNames();
std::span<const std::string_view> MaleFirstNames();
std::span<const std::string_view> LastNames();
std::span<const std::string_view> StreetNames();
std::span<const Place> PatientPlaces();
std::span<const Procedure> Procedures();  // charge codes first, then payment and note codes
std::span<const Diagnosis> Diagnoses();
std::span<const Carrier> Carriers();
std::span<const Taxonomy> ProviderTaxonomies();

// The codes the practice uses besides charges.
inline constexpr std::string_view kPaymentCode = "INSPAY";
inline constexpr std::string_view kAdjustmentCode = "INSADJ";
inline constexpr std::string_view kBillingNoteCode = "BILLNOTE";
// The carriers' default codes of remittance posting.
inline constexpr std::string_view kWriteOffCode = "INSWO";
inline constexpr std::string_view kDeductibleCode = "DEDUCT";
inline constexpr std::string_view kWithholdCode = "WITHHOLD";
inline constexpr std::string_view kTakebackCode = "TAKEBACK";

}  // namespace medisoft::demo
