#pragma once
// BatchIndex: the system's own log of the claim files it sent or built for sending, one row per
// file, in the practice tables folder beside the EMC work tables. Written by the send flow;
// read back by the acknowledgment rejections, which find a sent claim file by its control number
// whatever name its partner gave it. Both builders carry its two statements (mkBatchTable,
// addBatchIndex on connVelkar).
#include <string>
#include <vector>

class ClaimBuilder;

namespace batchindex {

// The creation script mkBatchTable, lines as stored: the table, then its PRIMARY index on
// batchid (not unique: a batch ID may occur more than once).
std::vector<std::string> CreateScript();
// The insert statement addBatchIndex with :fn, :bid, :bdat and :btyp.
std::vector<std::string> InsertStatement();

// The batch ID of a claim file's name: the name without its last four characters (the dot and
// a three-letter extension); "" for a name of four characters or fewer.
std::string BatchIdOf(const std::string& fileName);

// Adds the row of the claim file at claimFilePath through the builder's connVelkar (pointed at
// the practice tables folder when it points nowhere yet): the file name without folder, its
// batch ID, today's date and "837". Runs mkBatchTable first when the folder has no BatchIndex
// table. A failure of either statement reaches the caller (db::DbError).
void AddBatchIndex(ClaimBuilder& builder, const std::string& claimFilePath);

// The names (without folder, as recorded) of the sent claim files of a control number, the
// latest first: the rows whose batch ID is the number, or ends with "_" and the number (a name
// the receiver's file name begins). None when the tables folder or its BatchIndex is missing.
// A database error reaches the caller (db::DbError).
std::vector<std::string> SentFileNames(const std::string& controlNumber);

}  // namespace batchindex
