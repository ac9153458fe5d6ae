/*
 * Supplies a small fixed set of code tables, built in memory without reading a file or a database.
 * Each entry joins a table's name constant, its column headings and its rows, in the order
 * CodeTable takes them. Every call builds a new vector, so a caller may change or keep its result
 * without touching another's, and no state is shared between calls.
 */
#include "inbox/CodeTableLookups.h"
#include "remittance/EraCodeTables.h"

namespace codetables {

// A few common codes of each table, in the system's own short words: enough for the demo's
// update service and for trying the lookups by hand.
std::vector<CodeTable> SampleTables() {
  // Every row has as many texts as its table has headings: two, or three in kEDICodeDescriptions,
  // where the last is the category. Keep that match when adding a row or a column. Codes are text,
  // so "16" and "MA01" can stand in the same kind of column. The text of MA01 contains a line
  // break and shows as two lines, while the two literals of MA130 join into one line, which is why
  // the first of them ends with a blank.
  return {
      {kERAadjReasons,
       {"Code", "Description"},
       {{"1", "Deductible amount."},
        {"2", "Coinsurance amount."},
        {"3", "Co-payment amount."},
        {"16", "The claim lacks information or has billing errors needed for adjudication."},
        {"18", "Exact duplicate claim or service."},
        {"45", "Charge exceeds the fee schedule, maximum allowable or contracted amount."},
        {"96", "Non-covered charge."},
        {"97", "The benefit for this service is included in the payment for another service."},
        {"253", "Sequestration: reduction of federal payment."}}},
      {kERAMOAREMARKS,
       {"Code", "Description"},
       {{"M15", "Separately billed services or tests have been bundled as they are part of another service."},
        {"MA01",
         "If you do not agree with what was approved for these services, you may appeal.\n"
         "The appeal must be made in writing within 120 days of this notice."},
        {"MA130",
         "The claim contains incomplete or invalid information; it cannot be appealed and must be "
         "submitted again as a new claim."},
        {"N130", "Consult the plan's benefit documents for restrictions on this service."},
        {"N381", "Consult the contracted terms for information about this payment."}}},
      {kClaimStatusCategoryCodes,
       {"Code", "Description"},
       {{"A0", "Acknowledgement: forwarded to another entity."},
        {"A1", "Acknowledgement: receipt."},
        {"A2", "Acknowledgement: accepted into the adjudication system."},
        {"A3", "Acknowledgement: returned as unprocessable claim."},
        {"A4", "Acknowledgement: not found."},
        {"A6", "Acknowledgement: rejected for missing information."},
        {"A7", "Acknowledgement: rejected for invalid information."},
        {"A8", "Acknowledgement: rejected for relational field in error."}}},
      {kClaimStatusCodes,
       {"Code", "Description"},
       {{"19", "Entity acknowledges receipt of the claim."},
        {"20", "Accepted for processing."},
        {"21", "Missing or invalid information."},
        {"33", "Subscriber and subscriber ID not found."},
        {"145", "Entity's primary identifier."},
        {"562", "Entity's National Provider Identifier (NPI)."}}},
      {kEDICodeDescriptions,
       {"Code", "Description", "Category"},
       {{"40", "Receiver", "Entity Identifier"},
        {"41", "Submitter", "Entity Identifier"},
        {"85", "Billing Provider", "Entity Identifier"},
        {"IL", "Insured or Subscriber", "Entity Identifier"},
        {"QC", "Patient", "Entity Identifier"}}},
  };
}

}  // namespace codetables
