#pragma once
// The claim provider loops under test: builders that run their real loop writers inside a real
// build and keep, per call of a 2310 loop, what that call wrote to the claim file and which
// messages it recorded. The rest of the file and the work tables come from the whole build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/ClaimBuildFixture.h"
#include "x12/X12Text.h"

namespace loop2310test {

using fixtures::Columns;
using Segs = std::vector<std::string>;  // segments without terminators

// What one call of a loop writer wrote.
struct Written {
  std::string text;    // as written (in a diagnostic build: listing lines)
  Segs segments;       // the segments without terminators (plain builds)
  std::string errors;  // the messages it recorded, each ended by a line feed
};

template <class Builder>
class Capturing : public Builder {
 public:
  std::map<std::string, std::vector<Written>> loops;  // by loop ("2310A"), one entry per call

  // The calls of a loop, [] when it never ran.
  const std::vector<Written>& Calls(const std::string& loop) { return loops[loop]; }

 protected:
  template <class Run>
  void Watch(const std::string& loop, Run run) {
    // The claim file gathers what is written: it is written out to be read here.
    const std::string path = this->txtOutput.WritingPath();
    this->txtOutput.Flush();
    const auto before = std::filesystem::file_size(path);
    const size_t errorsBefore = this->errString.size();
    run();
    this->txtOutput.Flush();
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(before));
    std::ostringstream text;
    text << in.rdbuf();
    Written w;
    w.text = text.str();
    w.errors = this->errString.substr(errorsBefore);
    for (size_t pos = 0; pos < w.text.size();) {
      size_t end = w.text.find('~', pos);
      if (end == std::string::npos) end = w.text.size();
      w.segments.push_back(w.text.substr(pos, end - pos));
      pos = end + 1;
    }
    loops[loop].push_back(std::move(w));
  }
};

class Capture837P : public Capturing<Tfrm837p> {
 public:
  void Build2310A(bool d) override {
    Watch("2310A", [&] { Tfrm837p::Build2310A(d); });
  }
  void Build2310B(const std::string& p, bool d) override {
    Watch("2310B", [&] { Tfrm837p::Build2310B(p, d); });
  }
  void Build2310C(const std::string& f, bool d) override {
    Watch("2310C", [&] { Tfrm837p::Build2310C(f, d); });
  }
  void Build2310D(const std::string& t, const std::string& c, bool d) override {
    Watch("2310D", [&] { Tfrm837p::Build2310D(t, c, d); });
  }
  void Build2310E() override {
    Watch("2310E", [&] { Tfrm837p::Build2310E(); });
  }
  void Build2310F() override {
    Watch("2310F", [&] { Tfrm837p::Build2310F(); });
  }
};

class Capture837I : public Capturing<Tfrm837i> {
 public:
  void Build2310A(const std::string& s, const std::string& p, bool d) override {
    Watch("2310A", [&] { Tfrm837i::Build2310A(s, p, d); });
  }
  void Build2310B(bool d) override {
    Watch("2310B", [&] { Tfrm837i::Build2310B(d); });
  }
  void Build2310D(const std::string& c, bool d) override {
    Watch("2310D", [&] { Tfrm837i::Build2310D(c, d); });
  }
  void Build2310E(const std::string& f, bool d) override {
    Watch("2310E", [&] { Tfrm837i::Build2310E(f, d); });
  }
  void Build2310F(const std::string& s, bool d) override {
    Watch("2310F", [&] { Tfrm837i::Build2310F(s, d); });
  }
};

class ProviderLoopTest : public fixtures::ClaimBuildTest {
 protected:
  void Sql(const std::string& statement) {
    db::Query q(&practice.Db());
    q.SQL.Add(statement);
    q.ExecSQL();
  }

  // An EDI identifier rule row with exactly these values; returns its ID.
  int64_t Rule(const Columns& values) { return practice.Insert("MWEDI_ID", values); }

  // The group provider bills as a group (its rule's "Provider Claim Type" 2), with a practice
  // rule that has an NPI.
  void GroupBilling() {
    Sql("Update MWEDI_ID Set [Provider Claim Type] = 2 Where [ID Type] = 2");
    RemovePracticeRule();
    Rule({{"ID Type", 1}, {"NPI", practice.NextNpi()}});
  }

  // The NPI of the group provider's rule.
  std::string ProviderNpi() {
    db::Query q(&practice.Db());
    q.SQL.Add("Select NPI From MWEDI_ID Where [ID Type] = 2 and Code = '" + provider + "'");
    q.Open();
    return q.FieldByName("NPI").AsString();
  }

  template <class Capture>
  std::unique_ptr<Capture> Run(const std::string& seq = "P", bool diagnostic = false) {
    auto b = std::make_unique<Capture>();
    KeepRowsOf(*b);
    b->BuildAnsiFile({}, gPartner, seq, false, diagnostic);
    return b;
  }
  std::unique_ptr<Capture837P> RunP(bool diagnostic = false) { return Run<Capture837P>("P", diagnostic); }
  // Builds again with the same builder, its earlier calls forgotten.
  template <class Capture>
  static void Rebuild(Capture& b, const std::string& seq = "P") {
    b.loops.clear();
    b.BuildAnsiFile({}, gPartner, seq, false, false);
  }
  std::unique_ptr<Capture837I> RunI(bool diagnostic = false) {
    Sql("Update MWECR Set [Extra 3] = 'UB04'");
    return Run<Capture837I>("P", diagnostic);
  }

  // The segments of the only call of a loop (a failure when it ran another number of times).
  template <class Capture>
  static Segs Only(Capture& b, const std::string& loop) {
    const auto& calls = b.Calls(loop);
    EXPECT_EQ(calls.size(), 1u) << "calls of loop " << loop;
    return calls.empty() ? Segs{} : calls.front().segments;
  }

  // The one row of a work table.
  Columns OnlyRow(const std::string& table) {
    auto rows = WorkRows(table);
    EXPECT_EQ(rows.size(), 1u) << table;
    return rows.empty() ? Columns{} : rows.front();
  }

  // How often the message (with its line feed) stands in the error text.
  static int Count(const std::string& errors, const std::string& message) {
    int n = 0;
    const std::string line = message + "\n";
    for (size_t pos = errors.find(line); pos != std::string::npos; pos = errors.find(line, pos + 1)) ++n;
    return n;
  }

  // The elements of a segment, read back as the system's own readers split it.
  static std::vector<std::string> Split(const std::string& segment) {
    std::vector<std::string> elements;
    SplitElements(segment + "~", '*', '~', elements);
    return elements;
  }
};

}  // namespace loop2310test
