#pragma once
// A workstation for the ERA code tables: a practice whose code tables folder (gReportRoot), work
// root (gWorkRoot) and program folder are temporary folders, an update service on 127.0.0.1 serving a temporary
// site, the Progress window, scripted messages, the 835 viewer that downloads and the inbox
// window whose lookups read the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/HttpTestServer.h"
#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "inbox/CodeTableLookups.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Registry.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "remittance/EraCodeTables.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "shell/UpdateSettings.h"

namespace codetabletest {

using codetables::CodeTable;

// The five tables, each of whose texts begins with the generation, so that a lookup tells which
// set answered. extraAdjustmentCodes more rows make ERAadjReasons as long as wanted.
inline std::vector<CodeTable> TablesOf(const std::string& generation, int extraAdjustmentCodes = 0) {
  std::vector<CodeTable> tables{
      {kERAadjReasons,
       {"Code", "Description"},
       {{"45", generation + ": charge exceeds fee schedule"}, {"1", generation + ": deductible"}}},
      {kERAMOAREMARKS,
       {"Code", "Description"},
       {{"N130", generation + ": consult plan benefits"}, {"MA01", generation + ": appeal rights"}}},
      {kClaimStatusCategoryCodes,
       {"Code", "Description"},
       {{"A1", generation + ": receipt"}, {"A7", generation + ": rejected for invalid information"}}},
      {kClaimStatusCodes,
       {"Code", "Description"},
       {{"20", generation + ": accepted for processing"},
        {"21", generation + ": missing or invalid information"}}},
      {kEDICodeDescriptions,
       {"Code", "Description", "Category"},
       {{"41", generation + ": submitter", "Entity"}}},
  };
  for (int i = 0; i < extraAdjustmentCodes; ++i)
    tables[0].rows.push_back({"X" + std::to_string(i), generation + ": code " + std::to_string(i)});
  return tables;
}

class CodeTablesTest : public ::testing::Test {
 protected:
  CodeTablesTest() {
    ResetPracticeContext();
    gRootDataPath = root.dir();
    gReportRoot = root.dir() + "Quorvane/";
    std::filesystem::create_directories(gReportRoot);
    gWorkRoot = work.dir();
    gUpdatePort = server.Port();
    os::Registry(registry.file()).WriteString(kUpdateHostKey, kUpdateHostValue, "127.0.0.1");
    if (!frmProgress) {
      frmProgress = new TfrmProgress;
      ownProgress_ = true;
    }
    inbox.PointCodeTables();
  }
  ~CodeTablesTest() override {
    if (ownProgress_) {
      delete frmProgress;
      frmProgress = nullptr;
    }
    ResetPracticeContext();
    gUpdatePort = kUpdatePortDefault;
  }

  std::string ServedFolder() const { return site.dir() + "updates5/data/"; }
  std::string Downloads() const { return work.dir() + "temp/"; }
  std::string ServedPath(const std::string& file) const { return "/updates5/data/" + file; }

  // The update service serves this set.
  void Serve(const std::vector<CodeTable>& tables) { codetables::WriteSet(ServedFolder(), tables); }
  // The update service serves these texts as the table files, with a manifest that matches them.
  void ServeTexts(const std::vector<std::pair<std::string, std::string>>& files) {
    codetables::WriteSetFiles(ServedFolder(), files);
  }
  // The texts of a set, file by file, to be spoilt by a test.
  static std::vector<std::pair<std::string, std::string>> TextsOf(const std::vector<CodeTable>& tables) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const CodeTable& t : tables)
      files.emplace_back(codetables::TableFileName(t.name), codetables::FormatTable(t));
    return files;
  }

  // Stores a set straight into the code tables folder, as an earlier update left it.
  void Install(const std::vector<CodeTable>& tables) {
    db::Connection c(gReportRoot);
    codetables::StoreTables(c, tables, false);
  }
  void Drop(const std::string& table) {
    db::Connection c(gReportRoot);
    c.DropTable(table);
  }

  // The generation of each table in gReportRoot, in table order, read through the inbox's
  // lookups: "" for a table without the code asked for, "missing" for a missing table.
  std::vector<std::string> InUse() {
    std::vector<std::string> generations;
    auto generationOf = [](const std::string& text) { return text.substr(0, text.find(':')); };
    auto read = [&](auto&& lookup) {
      try {
        generations.push_back(generationOf(lookup()));
      } catch (const std::exception&) {
        generations.push_back("missing");
      }
    };
    read([&] { return CodeDescription(inbox.qryAdjReason, "45"); });
    read([&] { return CodeDescription(inbox.qryMOAREMARKS, "N130"); });
    read([&] { return CodeDescription(inbox.tblClaimStatusCatCode, "A1"); });
    read([&] { return CodeDescription(inbox.tblClaimStatusCode, "20"); });
    read([&] {
      db::Connection c(gReportRoot);
      CodeLookupQuery q(&c, kEDICodeDescriptions);
      return CodeDescription(q, "41");
    });
    return generations;
  }
  static std::vector<std::string> All(const std::string& generation) {
    return std::vector<std::string>(5, generation);
  }

  // The generation of the set kept in the download folder ("none" without a good one).
  std::string SavedGeneration() const {
    try {
      const auto tables = codetables::ReadSet(Downloads());
      const std::string& text = tables[0].rows[0][1];
      return text.substr(0, text.find(':'));
    } catch (const codetables::CodeTableError&) {
      return "none";
    }
  }

  // Names in the download folder, hidden ones (an unfinished download) included.
  std::vector<std::string> DownloadNames() const {
    std::vector<std::string> names;
    if (std::filesystem::exists(Downloads()))
      for (const auto& e : std::filesystem::directory_iterator(Downloads()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fixtures::TempDir root;     // Medisoft's root data folder
  fixtures::TempDir program;  // the program folder
  fixtures::TempDir work;     // the work root of the workstation
  fixtures::TempDir site;     // what the update service serves
  ScopedRegistry registry;
  os::ScopedExecutablePath exe{program.file("pavrin")};
  fixtures::HttpTestServer server{site.path().string()};
  ui::ScriptedAnswerer answers;
  Tfrm835View viewer;
  TfrmPostTransmit inbox;

 private:
  bool ownProgress_ = false;
};

}  // namespace codetabletest
