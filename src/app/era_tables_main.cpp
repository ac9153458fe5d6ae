// quorvane-era-tables: writes a set of ERA code tables as the update service serves it (the five
// table files and their manifest, docs/era-code-tables.md), for the demo's update service and
// for a practice's own.
//
//   quorvane-era-tables [--rows ROWS-FOLDER] OUT-FOLDER
//
// The rows come from ROWS-FOLDER/<table>.tsv (ERAadjReasons.tsv, ERAMOAREMARKS.tsv,
// ClaimStatusCategoryCodes.tsv, ClaimStatusCodes.tsv, EDICodeDescriptions.tsv), each in the table
// file format; without --rows, from a small built-in sample. Every table is checked as the
// program checks a download; nothing is written unless all five pass.
#include <iostream>
#include <string>
#include <vector>

#include "inbox/CodeTableLookups.h"
#include "remittance/EraCodeTables.h"
#include "shell/PathHelpers.h"

namespace {

int Usage(const std::string& message) {
  if (!message.empty()) std::cerr << "quorvane-era-tables: " << message << "\n";
  std::cerr << "Usage: quorvane-era-tables [--rows ROWS-FOLDER] OUT-FOLDER\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string rows, out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rows") {
      if (i + 1 >= argc) return Usage("--rows needs a folder");
      rows = IncludeSlashUpper(argv[++i]);
    } else if (arg == "-h" || arg == "--help") {
      return Usage("");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (out.empty()) {
      out = IncludeSlashUpper(arg);
    } else {
      return Usage("only one output folder");
    }
  }
  if (out.empty()) return Usage("no output folder given");

  try {
    std::vector<codetables::CodeTable> tables;
    if (rows.empty()) {
      tables = codetables::SampleTables();
    } else {
      for (const std::string& table : CodeTableNames())
        tables.push_back(codetables::ReadTable(table, rows + codetables::TableFileName(table)));
    }
    codetables::WriteSet(out, tables);
  } catch (const std::exception& e) {
    std::cerr << "quorvane-era-tables: " << (rows.empty() ? "" : rows + ": ") << e.what() << "\n";
    return 1;
  }
  std::cout << "ERA code tables: " << out << "\n";
  return 0;
}
