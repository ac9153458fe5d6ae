#pragma once
// Another workstation editing one record of the practice: its own connection holds the record's
// lock from construction until the end (or Release).
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/db/Table.h"

namespace eobtest {

class HeldRecord {
 public:
  HeldRecord(const std::string& dictionary, const std::string& table, const std::string& column,
             const db::Value& key)
      : conn_(std::make_unique<db::Connection>(dictionary)), table_(conn_.get(), table) {
    table_.Open();
    if (!table_.Locate({column}, {key})) throw std::runtime_error("no record to hold in " + table);
    table_.Edit();
  }
  ~HeldRecord() { table_.Cancel(); }

 private:
  std::unique_ptr<db::Connection> conn_;
  db::Table table_;
};

}  // namespace eobtest
