#pragma once
// A practice's history that no clerk command of the day touches: the ledger, patients, claims
// and remittance rows a practice gathers over years of billing. It measures and proves that the
// work of a day costs what the day's claims cost, not what the practice's past holds.
#include <cstdint>

namespace db {
class Connection;
}

namespace medisoft {

struct History {
  int64_t transactions = 0;  // MWTRN: charges of the unrelated patients
  int64_t patients = 0;      // MWPAT
  int64_t claims = 0;        // MWCLA (billed and done), their adjudication in MWERC, one MWERT row each
};

// Adds the rows to the practice: charts "H1" up, claims and entry numbers from 90,000,001 up, so
// that they meet none of the practice's own. In one transaction; throws db::DbError.
void AddUnrelatedHistory(db::Connection& practice, const History& history);

}  // namespace medisoft
