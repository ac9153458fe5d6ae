// Loop 2010AA, the billing provider (with the PRV of loop 2000A), and loop 2010AB, the pay-to
// address, of both claim builders.
#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/Loop2010Rules.h"
#include "x12/ANSI5010Segments.h"

using loop2010::FieldText;

namespace {

// Names the billing-provider group in the messages that have no text of their own.
std::string GroupNames(const db::DataSet& group) {
  const std::string facility = FieldText(group, "Facility");
  return "Provider: " + FieldText(group, "Provider") +
         " Insurance Carrier: " + FieldText(group, "InsuranceCarrier") +
         " Facility: " + (facility.empty() ? "(none)" : facility);
}

// The legacy identifiers of a rule that the list allows, one REF each.
void WriteLegacyIdentifiers(ClaimFile& out, const db::DataSet& rule, const char* allowed) {
  for (const auto& [qualifier, id] : loop2010::LegacyIdentifiers(rule, allowed))
    out.Write(SegREF(qualifier, id));
}

// Loop 2010AB of both builders: NM1*87*2, then the billing service's address when it has one.
// Returns the address written.
loop2010::Address WritePayToAddress(ClaimBuilder& b) {
  X12Writer().LoopLabel = kLabel2010AB;
  b.OpenPayToAddress();
  const loop2010::Address a = loop2010::TableAddress(b.qryMWBSP);
  b.txtOutput.Write(SegNM1("87", "2", "", "", "", "", "", ""));
  if (!a.street1.empty()) loop2010::WriteN3(b.txtOutput, a);
  if (!(a.city + a.state + a.zip).empty()) loop2010::WriteN4(b.txtOutput, a);
  return a;
}

}  // namespace

// ---- 837P ----

void Tfrm837p::Build2010AA(const std::string& FileID, bool) {
  OpenProviderRule();
  const std::string provider = Text(qryBillingProvider, "Provider");
  const bool groupBilling = qryEDI_ID_prv.FieldByName("Provider Claim Type").AsInteger() == 2;
  Tfrm837& options = Options();

  if (groupBilling) {
    OpenPracticeRule();
    const std::string taxonomy = Text(qryEDI_ID_pra, "Taxonomy Code");
    if (Bool(qryBillingProvider, "SendPracticeTaxonomy") && !taxonomy.empty())
      txtOutput.Write(SegPRV("BI", taxonomy, "PXC"));
    X12Writer().LoopLabel = kLabel2010AA;
    OpenGroupProvider();
    qryPractice.Open();

    std::string name;
    if (options.cbUseClassName->isChecked()) name = GroupClassName();
    if (name.empty()) name = Text(qryPractice, "Practice Name");
    const std::string npi = Text(qryEDI_ID_pra, "NPI");
    txtOutput.Write(SegNM1("85", "2", name, "", "", "XX", npi, ""));
    if (npi.empty())
      AddError("Billing Provider NPI is missing from the practice id rule. " +
               GroupNames(qryBillingProvider));
    if (name.empty()) AddError("Billing Provider must have a name. Check Practice Information.");

    if (options.cbSendProviderasBilling->isChecked()) {
      const loop2010::Address a = loop2010::TableAddress(qryMWPHY);
      loop2010::WriteN3(txtOutput, a);
      loop2010::WriteN4(txtOutput, a);
      if (loop2010::AddressIncomplete(a))
        AddError("Claim Provider (" + provider +
                 ") must have a complete address when sending the Provider address as the billing address in "
                 "loop 2010AA.");
      if (!loop2010::NineCharacterZip(a.zip))
        AddError("Claim Provider (" + provider +
                 ") must have a 9 digit zip code when sending the Provider address as the billing address in "
                 "loop 2010AA.");
      if (!loop2010::ValidState(a.state)) AddError("Claim Provider (" + provider + ") has an invalid state.");
    } else {
      const loop2010::Address a = loop2010::TableAddress(qryPractice);
      loop2010::WriteN3(txtOutput, a);
      loop2010::WriteN4(txtOutput, a);
      if (loop2010::AddressIncomplete(a))
        AddError("Billing Provider must have a complete address. Check Practice Information.");
      if (!loop2010::NineCharacterZip(a.zip))
        AddError("Billing Provider must have a 9 digit zip code. Check Practice Information.");
      if (!loop2010::ValidState(a.state)) AddError("Practice Addres does not have a valid state.");
    }

    AppendProvidersRow(FileID, name, npi, "");

    const std::string ruleTaxID = loop2010::TaxIdentifier(Text(qryEDI_ID_pra, "Tax ID"));
    const std::string practiceTaxID = loop2010::TaxIdentifier(Text(qryPractice, "Federal Tax ID"));
    const std::string ssn = loop2010::TaxIdentifier(Text(qryEDI_ID_pra, "SSN"));
    if (!ruleTaxID.empty()) {
      txtOutput.Write(SegREF("EI", ruleTaxID));
    } else if (!practiceTaxID.empty()) {
      txtOutput.Write(SegREF("EI", practiceTaxID));
    } else if (!ssn.empty()) {
      txtOutput.Write(SegREF("SY", ssn));
    } else {
      AddError("No Tax ID or SSN found in practice information  .");
    }
    WriteLegacyIdentifiers(txtOutput, qryEDI_ID_pra, loop2010::kBillingProviderLegacy);
    return;
  }

  // Individual billing: the provider is the billing provider.
  const std::string taxonomy = Text(qryEDI_ID_prv, "Taxonomy Code");
  if (!taxonomy.empty()) txtOutput.Write(SegPRV("BI", taxonomy, "PXC"));
  X12Writer().LoopLabel = kLabel2010AA;
  OpenGroupProvider();
  const std::string npi = Text(qryEDI_ID_prv, "NPI");
  // NM102 is left to the writer: a person when the provider has a first name.
  txtOutput.Write(SegNM1("85", "", Text(qryMWPHY, "Last Name"), Text(qryMWPHY, "First Name"),
                         Text(qryMWPHY, "Middle Name"), "XX", npi, Text(qryMWPHY, "Credentials")));
  if (npi.empty())
    AddError("Billing Provider NPI is missing from the provider id rule. " + GroupNames(qryBillingProvider));
  if (loop2010::NameMissing("", Text(qryMWPHY, "Last Name"), Text(qryMWPHY, "First Name"),
                            Text(qryMWPHY, "Middle Name")))
    AddError("Provider: " + provider + ". Billing Provider must have a name. Check Provider Information.");

  const loop2010::Address a = loop2010::TableAddress(qryMWPHY);
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);
  if (loop2010::AddressIncomplete(a))
    AddError("Provider: " + provider +
             ". Billing Provider must have a complete address. Check Provider Information.");
  if (!loop2010::NineCharacterZip(a.zip))
    AddError("Provider: " + provider +
             ". Billing Provider must have a 9 digit zip code. Check Provider Information.");
  if (!loop2010::ValidState(a.state)) AddError("Claim Provider (" + provider + ") has an invalid state.");

  AppendProvidersRow(
      FileID,
      Text(qryMWPHY, "First Name") + " " + Text(qryMWPHY, "Middle Name") + " " + Text(qryMWPHY, "Last Name"),
      "", npi);

  const std::string taxID = loop2010::TaxIdentifier(Text(qryEDI_ID_prv, "Tax ID"));
  const std::string ssn = loop2010::TaxIdentifier(Text(qryEDI_ID_prv, "SSN"));
  if (!taxID.empty()) {
    txtOutput.Write(SegREF("EI", taxID));
  } else if (!ssn.empty()) {
    txtOutput.Write(SegREF("SY", ssn));
  } else {
    AddError("No Tax ID or SSN found in provider information.(" + provider + ")");
  }
  WriteLegacyIdentifiers(txtOutput, qryEDI_ID_prv, loop2010::kBillingProviderLegacy);
}

void Tfrm837p::Build2010AB(bool) {
  const loop2010::Address a = WritePayToAddress(*this);
  if (!loop2010::ValidState(a.state)) AddError("The Pay to Address has an invalid state.");
  // The loop must carry N3 (sent only with a first street) and N4 with its city.
  if (a.street1.empty() || a.city.empty()) AddError("The Pay to Address must have a complete address.");
}

// ---- 837I: the practice is always the billing provider ----

void Tfrm837i::Build2010AA(const std::string& FileID, bool) {
  // The provider rule is not sent here; the later loops of the group read it.
  OpenProviderRule();
  OpenPracticeRule();
  const std::string taxonomy = Text(qryEDI_ID_pra, "Taxonomy Code");
  if (!taxonomy.empty()) {
    txtOutput.Write(SegPRV("BI", taxonomy, "PXC"));
  } else {
    AddError("Provider " + Text(qryBillingProvider, "Provider") +
             " does not have a taxonomy code in the practice id rule.");
  }
  X12Writer().LoopLabel = kLabel2010AA;
  OpenGroupProvider();
  qryPractice.Open();

  const std::string practiceName = Text(qryPractice, "Practice Name");
  std::string name;
  if (Options().cbUseClassName->isChecked()) name = GroupClassName();
  if (name.empty()) name = practiceName;
  const std::string npi = Text(qryEDI_ID_pra, "NPI");
  txtOutput.Write(SegNM1("85", "2", name, "", "", "XX", npi, ""));
  if (npi.empty())
    AddError("Billing Provider NPI is missing from the practice id rule. " + GroupNames(qryBillingProvider));
  const loop2010::Address a = loop2010::TableAddress(qryPractice);
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);

  // The practice's name is the one recorded, also when the class name heads the loop.
  AppendProvidersRow(FileID, practiceName, npi, "");

  std::string taxID = Text(qryEDI_ID_pra, "Tax ID");
  if (taxID.empty()) taxID = Text(qryPractice, "Federal Tax ID");
  if (!taxID.empty()) txtOutput.Write(SegREF("EI", taxID));
  const std::string thcicID = Text(qryEDIReceiver, "Extra 2");
  if (Options().cbTHCIC->isChecked() && !thcicID.empty()) txtOutput.Write(SegREF("1J", thcicID));
}

void Tfrm837i::Build2010AB(bool) { WritePayToAddress(*this); }
