// The billing provider's rows that loop 2010AA positions for the rest of its group, and the
// group's Providers work-table row.
#include "claims/ClaimBuilder.h"

void ClaimBuilder::OpenProviderRule() {
  OpenRule(qryEDI_ID_prv, ProviderRuleId(Text(qryBillingProvider, "Provider"), Text(qryBillingProvider, "InsuranceCarrier"),
                                         Text(qryBillingProvider, "Insurance Class"),
                                         Text(qryBillingProvider, "Facility")));
}

void ClaimBuilder::OpenPracticeRule() {
  OpenRule(qryEDI_ID_pra, PracticeRuleId(Text(qryBillingProvider, "Provider"), Text(qryBillingProvider, "Class"),
                                         Text(qryBillingProvider, "InsuranceCarrier"),
                                         Text(qryBillingProvider, "Insurance Class"),
                                         Text(qryBillingProvider, "Facility")));
}

void ClaimBuilder::OpenGroupProvider() {
  const std::string provider = Text(qryBillingProvider, "Provider");
  if (Reuse(qryMWPHY, provider)) return;
  qryMWPHY.Close();
  qryMWPHY.ParamByName("cod").SetString(provider);
  qryMWPHY.Open();
}

std::string ClaimBuilder::GroupClassName() {
  const std::string cls = Text(qryBillingProvider, "Class");
  if (cls.empty()) return "";
  if (!Reuse(qryProviderClass, cls)) {
    qryProviderClass.Close();
    qryProviderClass.ParamByName("cod").SetString(cls);
    qryProviderClass.Open();
  }
  return Text(qryProviderClass, "Class_Name");
}

void ClaimBuilder::AppendProvidersRow(const std::string& FileID, const std::string& providerName,
                                      const std::string& groupNPI, const std::string& npi) {
  if (!tblEMCProviders.Active()) tblEMCProviders.Open();
  tblEMCProviders.Append();
  providersRow_.clear();
  auto set = [this](const char* column, const std::string& value) {
    tblEMCProviders.FieldByName(column).SetString(value);
    providersRow_[column] = value;
  };
  set("EDIReceiver", Text(qryReceivers, "Code"));
  set("EDIReceiverName", Text(qryReceivers, "Name"));
  set("BatchID", FileID);
  set("Provider", Text(qryBillingProvider, "Provider"));
  set("Insurance", Text(qryBillingProvider, "InsuranceCarrier"));
  set("Facility", Text(qryBillingProvider, "Facility"));
  set("FacilityName", Text(qryBillingProvider, "FacilityName"));
  set("InsuranceName", Text(qryBillingProvider, "InsName"));
  set("PayerID", Text(qryBillingProvider, "PrimaryClaimsPayerID"));
  set("SignatureOnFile", Bool(qryMWPHY, "Signature on File") ? "Yes" : "No");
  set("ProviderName", providerName);
  if (!groupNPI.empty()) set("GroupNPI", groupNPI);
  if (!npi.empty()) set("NPI", npi);
  tblEMCProviders.Post();
  // Each claim's row names its group's row.
  providersRowId_ = tblEMCProviders.FieldByName("ID").AsInteger();
}
