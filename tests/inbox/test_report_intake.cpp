// Intake of one file: its report kind by name and content, where each kind goes, the row it
// gets, and what happens when a step fails.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "IntakeFixture.h"
#include "X12Files.h"
#include "inbox/ReportCatalogue.h"

namespace {

using namespace intaketest;

// Selects the group of checks in Check. Stays speaks only of the place: the content may still have
// been rewritten there, as for an 835 by name that holds an 820.
enum class Goes { Catalogued, Stays, Eligibility, Remittance };

// The tables fill this by position, so the order of the fields matters and new ones belong at the
// end with a default. A row may stop early and take the defaults for the rest.
struct Case {
  const char* what;
  std::string name, content;
  Goes goes;
  std::string storedName = {};  // the row's FileName and the stored file's name (catalogued, eligibility)
  // Kind and type are compared for catalogued files only; the other outcomes have no row to
  // compare them with.
  std::string kind = {};
  int type = 10;
  // Optional, so that "unchanged" and "now empty" remain different expectations.
  std::optional<std::string> stored = {};  // the content afterwards; nothing: as it came
  std::string message = {};                // a piece of the one message shown; "": no message
  // Copied into gPartner before the file is taken in, since some rules depend on the partner.
  const char* partner = "CLAIMMD";
  bool processed = true;
};

// A table-driven test calls Clear, then AddFile, then Check for each case. Check expects exactly
// one file's traces in the folders, so a case run without Clear would see those of the case
// before.
class ReportIntake : public IntakeTest {
 protected:
  // A fresh receiver data folder and work folder, nothing handed on, nothing said.
  void Clear() {
    // Deleting the whole report folder also removes the catalogue database kept in it, so each
    // case starts without rows. remove_all accepts a folder that does not exist.
    for (const std::string& folder : {gWorkDir, gReportDir}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    fs::create_directories(gReportDir + "Archive");
    remitted.clear();
    // The texts shown are never emptied here, only counted: with 3 texts now and 4 after the
    // intake, Said returns just the fourth.
    shownBefore = answers.Texts().size();
  }
  std::vector<std::string> Said() const {
    const std::vector<std::string> all = answers.Texts();
    return {all.begin() + static_cast<long>(shownBefore), all.end()};
  }
  // An ASSERT that fails in here returns from Check alone, so the calling loop still goes on to
  // its next case.
  void Check(const Case& c) {
    const std::string waiting = gWorkDir + c.name;
    // Without an explicit expectation the file must come out byte for byte as it went in.
    const std::string after = c.stored.value_or(c.content);
    const std::vector<std::string> said = Said();
    if (c.message.empty()) {
      EXPECT_TRUE(said.empty()) << said.front();
    } else {
      // Has to be fatal, because the next line reads the first element.
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find(c.message), std::string::npos) << said[0];
    }
    const std::vector<CatalogueRow> rows = Rows();
    switch (c.goes) {
      case Goes::Catalogued:
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].fileName, c.storedName);
        EXPECT_EQ(rows[0].ext, c.kind);
        EXPECT_EQ(rows[0].type, c.type);
        EXPECT_EQ(rows[0].processed, c.processed);
        // The whole list is compared, so a second copy or a leftover under another spelling fails
        // as well.
        EXPECT_EQ(Stored(), std::vector<std::string>{c.storedName});
        EXPECT_EQ(fixtures::ReadAll(gReportDir + c.storedName), after);
        // Holds for rewritten X12 files too: the new content must carry the arrival time of the
        // old file.
        EXPECT_EQ(ModifiedOf(gReportDir + c.storedName), kArrived);
        EXPECT_TRUE(WorkFiles().empty());
        break;
      case Goes::Stays:
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(Stored().empty());
        // The name must keep its letter case here; upper-casing belongs to files that are moved
        // on.
        EXPECT_EQ(WorkFiles(), std::vector<std::string>{c.name});
        EXPECT_EQ(fixtures::ReadAll(waiting), after);
        break;
      case Goes::Eligibility:
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(WorkFiles().empty());
        // Eligibility files go to a subfolder of the work folder itself. WorkFiles does not count
        // it, which is why it can be empty just above.
        EXPECT_EQ(FilesIn(gWorkDir + "Other/"), std::vector<std::string>{c.storedName});
        EXPECT_EQ(fixtures::ReadAll(gWorkDir + "Other/" + c.storedName), after);
        EXPECT_EQ(ModifiedOf(gWorkDir + "Other/" + c.storedName), kArrived);
        break;
      case Goes::Remittance:
        EXPECT_TRUE(rows.empty());
        ASSERT_EQ(remitted.size(), 1u);
        EXPECT_EQ(remitted[0].file, waiting);
        // This is the content recorded at the hand-over, so the rewriting to one segment per line
        // must be finished before remittance intake is called.
        EXPECT_EQ(remitted[0].content, after);
        break;
    }
    // For every other outcome, nothing may have been handed over in addition.
    if (c.goes != Goes::Remittance) {
      EXPECT_TRUE(remitted.empty());
    }
  }

  // Zero until Clear has run, so Said would then return every text shown so far.
  size_t shownBefore = 0;
};

// Senders put white space after a segment's terminator: once the file is one segment a line it
// leads the next line, and the content kind is read past it.
TEST_F(ReportIntake, whiteSpaceAfterTerminatorsHidesNoContentKind) {
  struct Spaced {
    const char* what;
    const char* name;
    std::vector<std::string> segments;
    const char* kind;
  };
  const Spaced files[] = {
      {"999", "ack.txt", {"GS*FA*S*R", "ST*999*0001*005010X231A1", "SE*2*0001", "GE*1*1"}, "999"},
      {"997 after a TA1", "ack.dat", {"GS*FA*S*R", "TA1*1*240307*0905*A*000", "ST*997*0001", "SE*2*0001"}, "997"},
      {"277CA", "status.txt", {"GS*HN*S*R", "ST*277*0001*005010X214", "SE*2*0001", "GE*1*1"}, "277CA"},
  };
  // The NUL needs the count-and-character constructor, because a "\0" literal would convert to an
  // empty string. The last entry puts space, tab and 0x1A in one gap, so skipping a single
  // character is not enough.
  for (const std::string gap : {std::string(" "), std::string("\t"), std::string(1, '\0'), std::string(" \t\x1a")}) {
    for (const Spaced& f : files) {
      // PrintToString escapes the gap, since a tab or NUL would be invisible in the trace.
      SCOPED_TRACE(std::string(f.what) + " with " + testing::PrintToString(gap));
      // kISA brings its own terminator, and the gap goes in front of each later segment. With a
      // space this yields the ISA, then " GS*FA*S*R~ ST*999*0001*005010X231A1~" and so on, ending
      // in a gap after the IEA.
      std::string content = kISA;
      for (const std::string& segment : f.segments) content += gap + segment + "~";
      content += gap + "IEA*1*000000001~" + gap;
      Clear();
      inbox->AddFile(Waiting(f.name, content), false, false, "");
      const std::vector<CatalogueRow> rows = Rows();
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].ext, f.kind);
    }
  }
}

// The expected results show the precedence. Recognised X12 content outranks the extension, so
// ack.835 holding a 999 is catalogued as 999. An 835 or 270 by name without such content stays in
// the work folder. A name starting with ERROR. gets .ERR appended, unless the content is an 835,
// which is still handed over.
TEST_F(ReportIntake, eachFileGoesWhereItsKindSays) {
  const std::string claim = X12({"GS*HC*S*R", "ST*837*0001*005010X222A1", "SE*2*0001", "GE*1*1"});
  // 60 of the 106 characters, so the file starts like X12 but breaks off before the separators at
  // the end of the ISA.
  const std::string truncated = kISA.substr(0, 60);
  const std::string remittance = X12({"GS*HP*S*R", "ST*835*0001", "BPR*I*10*C*CHK", "SE*3*0001", "GE*1*1"});
  // For a 277 the third ST element decides: 005010X214 gives kind 277CA with type 10, while
  // 005010X212 or no such element gives 277 with type 5. Type 5 is also expected for 837 and XMT,
  // and 10 for the other rows. Expected X12 content is spelled out with X12Lines; a row without it
  // demands unchanged bytes.
  const Case cases[] = {
      {"a report named ERROR.", "error.txt", "Claim 17 rejected\r\n", Goes::Catalogued, "ERROR.TXT.ERR",
       "ERR"},
      {"EPS print file", "EPS0001", "PAGE 1\f", Goes::Catalogued, "EPS0001", "EPS"},
      {"EPS name in lower case", "eps0002", "PAGE 1\f", Goes::Catalogued, "EPS0002", "EPS"},
      {"EPS name with an extension", "EPS0001.TXT", "PAGE 1", Goes::Catalogued, "EPS0001.TXT", "TXT"},
      {"no extension", "README", "text", Goes::Catalogued, "README", ""},
      {"transmission report", "batch.xmt", "SENT 3 CLAIMS", Goes::Catalogued, "BATCH.XMT", "XMT", 5},
      {"ZIP archive", "reports.zip", "PK\x03\x04", Goes::Stays},
      {"PGP file", "report.pgp", "-----BEGIN PGP MESSAGE-----", Goes::Stays},
      {"GPG file", "report.gpg", "\x85\x02", Goes::Stays},
      {"ASC file", "report.asc", "-----BEGIN PGP MESSAGE-----", Goes::Stays},
      {"270 inquiry", "elig.x12", X12({"GS*HS*S*R", "ST*270*0001*005010X279A1", "SE*2*0001"}),
       Goes::Eligibility, "ELIG.X12", "", 10,
       X12Lines({"GS*HS*S*R", "ST*270*0001*005010X279A1", "SE*2*0001"})},
      {"271 answer", "benefits.txt", X12({"GS*HB*S*R", "ST*271*0001*005010X279A1", "SE*2*0001"}),
       Goes::Eligibility, "BENEFITS.TXT", "", 10,
       X12Lines({"GS*HB*S*R", "ST*271*0001*005010X279A1", "SE*2*0001"})},
      {"271 after a TA1", "ta1.271", X12({"GS*HB*S*R", "TA1*1*240307*0905*A*000", "ST*271*0001"}),
       Goes::Eligibility, "TA1.271", "", 10,
       X12Lines({"GS*HB*S*R", "TA1*1*240307*0905*A*000", "ST*271*0001"})},
      {"997 after a TA1", "ack.txt",
       X12({"GS*FA*S*R", "TA1*1*240307*0905*A*000", "ST*997*0001", "SE*2*0001"}), Goes::Catalogued, "ACK.TXT",
       "997", 10, X12Lines({"GS*FA*S*R", "TA1*1*240307*0905*A*000", "ST*997*0001", "SE*2*0001"})},
      {"999", "ack.999", X12({"GS*FA*S*R", "ST*999*0001*005010X231A1"}), Goes::Catalogued, "ACK.999", "999",
       10, X12Lines({"GS*FA*S*R", "ST*999*0001*005010X231A1"})},
      {"837 claim file", "603200005.837", claim, Goes::Catalogued, "603200005.837", "837", 5,
       X12Lines({"GS*HC*S*R", "ST*837*0001*005010X222A1", "SE*2*0001", "GE*1*1"})},
      {"277CA", "status.txt", X12({"GS*HN*S*R", "ST*277*0001*005010X214"}), Goes::Catalogued, "STATUS.TXT",
       "277CA", 10, X12Lines({"GS*HN*S*R", "ST*277*0001*005010X214"})},
      {"277 of another guide", "status.277", X12({"GS*HN*S*R", "ST*277*0001*005010X212"}), Goes::Catalogued,
       "STATUS.277", "277", 5, X12Lines({"GS*HN*S*R", "ST*277*0001*005010X212"})},
      {"277 without ST03", "status.rsp", X12({"GS*HN*S*R", "ST*277*0001"}), Goes::Catalogued, "STATUS.RSP",
       "277", 5, X12Lines({"GS*HN*S*R", "ST*277*0001"})},
      {"X12 of another transaction set", "x.dat", X12({"GS*RA*S*R", "ST*820*0001"}), Goes::Catalogued,
       "X.DAT", "DAT", 10, X12Lines({"GS*RA*S*R", "ST*820*0001"})},
      {"an 835 by name that is no X12", "bad.835", "PAYMENT ADVICE", Goes::Stays},
      {"an 835 by name of another set", "other.835", X12({"GS*RA*S*R", "ST*820*0001"}), Goes::Stays, "", "",
       10, X12Lines({"GS*RA*S*R", "ST*820*0001"})},
      {"an 835 by name that is a 999", "ack.835", X12({"GS*FA*S*R", "ST*999*0001"}), Goes::Catalogued,
       "ACK.835", "999", 10, X12Lines({"GS*FA*S*R", "ST*999*0001"})},
      {"a 270 by name that is no X12", "elig.270", "not X12", Goes::Stays},
      {"empty file", "empty.txt", "", Goes::Catalogued, "EMPTY.TXT", "TXT"},
      {"an 835 named ERROR.", "ERROR.835", remittance, Goes::Remittance, "", "", 10,
       X12Lines({"GS*HP*S*R", "ST*835*0001", "BPR*I*10*C*CHK", "SE*3*0001", "GE*1*1"})},
      {"a 27S of TMHP is not read", "status.27s", X12({"GS*HN*S*R", "ST*277*0001*005010X214"}),
       Goes::Catalogued, "STATUS.27S", "27S", 10, std::nullopt, "", "TMHP"},
      {"a 27S of another partner is read", "status.27s", X12({"GS*HN*S*R", "ST*277*0001*005010X214"}),
       Goes::Catalogued, "STATUS.27S", "277CA", 10, X12Lines({"GS*HN*S*R", "ST*277*0001*005010X214"})},
      {"an AVAILITY report waits to be processed", "report.ibr", "IBR", Goes::Catalogued, "REPORT.IBR", "IBR",
       10, std::nullopt, "", "AVAILITY", false},
      {"an AVAILITY claim file is processed", "603200005.837", claim, Goes::Catalogued, "603200005.837",
       "837", 5, X12Lines({"GS*HC*S*R", "ST*837*0001*005010X222A1", "SE*2*0001", "GE*1*1"}), "", "AVAILITY",
       true},
      {"a CAREVU report waits to be processed", "report.ebr", "EBR", Goes::Catalogued, "REPORT.EBR", "EBR",
       10, std::nullopt, "", "CAREVU", false},
      {"a partner code inside CAREVU is another partner", "report.ebr", "EBR", Goes::Catalogued, "REPORT.EBR",
       "EBR", 10, std::nullopt, "", "CARE", true},
      {"a truncated ISA: by name, with the reason", "short.txt", truncated, Goes::Catalogued, "SHORT.TXT",
       "TXT", 10, std::nullopt, "ends inside its ISA segment"},
      {"ISA alone", "isa.txt", "ISA", Goes::Catalogued, "ISA.TXT", "TXT", 10, std::nullopt,
       "It is taken in by its name, as a file that is not X12."},
      {"an ISA without terminator", "noend.txt", kISA.substr(0, 105) + "GS*HC*S*R~", Goes::Catalogued,
       "NOEND.TXT", "TXT", 10, std::nullopt, "does not name usable separators"},
      {"a truncated ISA named 835 stays", "short.835", truncated, Goes::Stays, "", "", 10, std::nullopt,
       "ends inside its ISA segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    // Set for every case, not just the special ones, because the value would otherwise carry over
    // from a TMHP or AVAILITY row to the next.
    gPartner = c.partner;
    inbox->AddFile(Waiting(c.name, c.content), false, false, "");
    Check(c);
  }
}

TEST_F(ReportIntake, anUnreadableFileStaysAndItsFailureIsShown) {
  // A file that cannot be read, whoever runs the test: the process's own memory at address 0.
  progress->Show();
  // The path exists, so it is not passed over like a missing file; only the read fails. This
  // relies on the Linux /proc file system.
  inbox->AddFile("/proc/self/mem", false, false, "");
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("Unable to read /proc/self/mem"), std::string::npos)
      << answers.Texts()[0];
  // The window was opened by the test before the call, so a failing intake has to close it itself.
  EXPECT_FALSE(progress->Showing());
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ReportIntake, a835WhoseRemittanceIntakeFailsStaysInTheWorkFolder) {
  const std::string content = X12({"GS*HP*S*R", "ST*835*0001", "SE*2*0001"});
  struct Failure {
    const char* what;
    // False removes the callback altogether, as opposed to a callback that is there and fails.
    bool linked;
    std::string message;
  } failures[] = {
      {"remittance intake fails", true, "The EOB catalogue could not be written."},
      {"remittance intake not linked", false,
       "Remittance intake is not available: era.835 stays in " + gWorkDir + "."},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    failRemittance = true;
    // Not restored afterwards, so the unlinked case must remain the last in the table.
    if (!f.linked) inbox->AddRemittance = nullptr;
    // Both cases share one list of texts, so the second expects one more than the first left
    // behind.
    const size_t before = answers.Texts().size();
    progress->Show();
    // The first round leaves era.835 in the work folder; the second puts the same name there
    // again.
    inbox->AddFile(Waiting("era.835", content), false, false, "");
    ASSERT_EQ(answers.Texts().size(), before + 1);
    EXPECT_EQ(answers.Texts().back(), f.message);
    EXPECT_FALSE(progress->Showing());
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"era.835"});
    EXPECT_TRUE(Rows().empty());
    // A failed hand-over must not even leave an empty 835 folder behind.
    EXPECT_FALSE(fs::exists(gReportDir + "835"));
  }
}

TEST_F(ReportIntake, an835GoesToRemittanceIntakeWithItsSeparatorsAndAnExportCopyWhenOneIsSet) {
  // Positions 105 and 106 of the ISA are the component separator and the segment terminator.
  // Keeping 104 characters and adding ">" and LF therefore gives a complete ISA with both
  // replaced.
  const std::string lfTerminated = kISA.substr(0, 104) + ">\nGS*HP*S*R\nST*835*0001\nSE*2*0001\n";
  struct Export {
    const char* what;
    std::string content;
    std::string folder;  // the ERA export setting
    bool copied;
    // A line feed as terminator is handed over as NUL, not as LF; see the last row.
    char eDel, sEnd;
  } exports[] = {
      {"no export folder", X12({"GS*HP*S*R", "ST*835*0001"}), "", false, ':', '~'},
      {"an export folder", X12({"GS*HP*S*R", "ST*835*0001"}), eraExport.dir(), true, ':', '~'},
      {"an export folder without slash", X12({"GS*HP*S*R", "ST*835*0001"}), eraExport.path().string(), true,
       ':', '~'},
      {"an export folder that is not there", X12({"GS*HP*S*R", "ST*835*0001"}), eraExport.dir() + "gone/",
       false, ':', '~'},
      {"segments ended by line feeds", lfTerminated, eraExport.dir(), true, '>', '\0'},
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.what);
    // Emptied for each case, because every case uses the same file name and an earlier copy would
    // pass for a new one.
    fs::remove_all(eraExport.path());
    fs::create_directories(eraExport.path());
    remitted.clear();
    SetERAExport(e.folder);
    inbox->AddFile(Waiting("remit.835", e.content), false, false, "");
    // Also covers the export folder that is not there: the copy is left out without a word and the
    // hand-over still takes place.
    EXPECT_TRUE(answers.Texts().empty());
    ASSERT_EQ(remitted.size(), 1u);
    EXPECT_EQ(remitted[0].inPath, gReportDir + "835/");
    EXPECT_EQ(remitted[0].fDel, '*');
    EXPECT_EQ(remitted[0].eDel, e.eDel);
    EXPECT_EQ(remitted[0].sEnd, e.sEnd);
    // Looks in the real export folder whatever the setting was, so a copy made against the setting
    // is noticed too.
    EXPECT_EQ(FilesIn(eraExport.dir()),
              e.copied ? std::vector<std::string>{"REMIT.835"} : std::vector<std::string>{});
    if (e.copied) {
      // The copy must match what remittance intake received, which is the rewritten text and not
      // the file as it arrived.
      EXPECT_EQ(fixtures::ReadAll(eraExport.file("REMIT.835")), remitted[0].content);
    }
    EXPECT_TRUE(Rows().empty());
  }
}

TEST_F(ReportIntake, theRowCarriesArchivingAndFileGroupAndTheFilesModificationDate) {
  // The second argument ends up in Printed and the last one in FileGroup, as the checks below
  // show.
  inbox->AddFile(Waiting("report.rsp", "RESPONSE"), true, false, "OUTBOUND/RPT");
  const std::vector<CatalogueRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  const CatalogueRow& r = rows[0];
  EXPECT_EQ(r.fileName, "REPORT.RSP");
  EXPECT_EQ(r.ext, "RSP");
  EXPECT_EQ(r.type, 10);
  // The date comes from the file's modification time, not from the moment of intake.
  EXPECT_EQ(r.date, LocalDateOf(kArrived));
  EXPECT_TRUE(r.printed);
  EXPECT_TRUE(r.processed);
  EXPECT_EQ(r.fileGroup, "OUTBOUND/RPT");
  // From here on these are the values of a fresh row, which intake itself does not fill from the
  // file. The amount starts as the text "0", not as an empty one.
  EXPECT_FALSE(r.applied);
  EXPECT_FALSE(r.tracked);
  EXPECT_FALSE(r.trackFailed);
  EXPECT_EQ(r.payerName, "");
  EXPECT_EQ(r.check, "");
  EXPECT_EQ(r.amount, "0");
}

TEST_F(ReportIntake, aNameTakenInAgainReplacesItsRowInAnyLetterCase) {
  inbox->AddFile(Waiting("603200005.837", X12({"GS*HC*S*R", "ST*837*0001"})), false, false, "");
  // The clerk printed it and a rejection was not processed yet.
  db::Connection(gReportDir).Execute("Update ediFiles Set Printed = True, Processed = False");

  const std::string resent = X12({"GS*HC*S*R", "ST*837*0002"});
  // The second intake passes false for the flag behind Printed and starts Processed anew, so both
  // changes made by the clerk must be gone afterwards.
  inbox->AddFile(Waiting("603200005.837", resent), false, false, "GROUP");
  std::vector<CatalogueRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].printed);
  EXPECT_TRUE(rows[0].processed);
  EXPECT_EQ(rows[0].fileGroup, "GROUP");
  // The stored file must follow the row: ST*837*0002 has replaced ST*837*0001.
  EXPECT_EQ(fixtures::ReadAll(gReportDir + "603200005.837"), X12Lines({"GS*HC*S*R", "ST*837*0002"}));

  // Another spelling of the name later: the same row and the same stored file.
  inbox->AddFile(Waiting("Report.Txt", "first"), false, false, "");
  // Differs from the name before only in letter case; both become REPORT.TXT, so the total is two
  // rows and not three.
  inbox->AddFile(Waiting("report.TXT", "second"), false, false, "");
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].fileName, "REPORT.TXT");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"603200005.837", "REPORT.TXT"}));
  EXPECT_EQ(fixtures::ReadAll(gReportDir + "REPORT.TXT"), "second");
  EXPECT_TRUE(WorkFiles().empty());
}

// Needs a work folder on a case-sensitive file system, where report.txt and REPORT.TXT can exist
// side by side.
TEST_F(ReportIntake, ofTwoNamesDifferingOnlyInCaseTheSecondWaitsForTheNextImport) {
  Waiting("report.txt", "lower");
  Waiting("REPORT.TXT", "upper");
  // An unrelated file, to show that the clash holds up nothing but the one name.
  Waiting("other.txt", "other");

  inbox->ImportNew(gWorkDir, gReportDir);
  // One import gives one message, naming the file that waits. Taking in both at once would let one
  // overwrite the other unnoticed.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "report.txt waits in " + gWorkDir +
                ": REPORT.TXT, whose name differs from it only in letter case, is taken in "
                "first under the name REPORT.TXT. report.txt is taken in at a later import "
                "and then replaces it.");
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(Stored(), (std::vector<std::string>{"OTHER.TXT", "REPORT.TXT"}));
  EXPECT_EQ(fixtures::ReadAll(gReportDir + "REPORT.TXT"), "upper");

  inbox->ImportNew(gWorkDir, gReportDir);
  // Still the single text from the first import: with the other spelling gone, there is no clash
  // left to report.
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_TRUE(WorkFiles().empty());
  // OTHER.TXT and REPORT.TXT. The late file reuses the existing row and only replaces the content.
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(fixtures::ReadAll(gReportDir + "REPORT.TXT"), "lower");
}

TEST_F(ReportIntake, aFileAlreadyWhereItWouldBeStoredIsCataloguedAndKept) {
  const std::string there = gReportDir + "REPORT.TXT";
  os::WriteFileAtomic(there, "report");
  // Source and destination are the same path here, so removing the source after storing it would
  // delete the only copy.
  inbox->AddFile(there, false, false, "");
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(fixtures::ReadAll(there), "report");

  // Under another spelling it is stored under the row's name, so that the row finds it.
  os::WriteFileAtomic(gReportDir + "notice.txt", "notice");
  inbox->AddFile(gReportDir + "notice.txt", false, false, "");
  // The list holds no notice.txt any more: the file was renamed, not copied beside itself.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"NOTICE.TXT", "REPORT.TXT"}));
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(ReportIntake, aFileThatIsNotThereIsPassedOverSilently) {
  // A path that does not exist is no failure, in contrast to an existing file that cannot be read,
  // which is reported.
  inbox->AddFile(gWorkDir + "gone.txt", false, false, "");
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_TRUE(Rows().empty());
}

TEST_F(ReportIntake, aCatalogueThatCannotBeWrittenLeavesTheFileForTheNextImport) {
  // SQLite refuses a file without its header, so the catalogue cannot be used although the folder
  // itself is writable.
  os::WriteFileAtomic(gReportDir + "tables.sqlite", std::string(4096, 'x'));  // not a database
  inbox->AddFile(Waiting("report.txt", "report"), false, false, "");
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"report.txt"});
  // File and row belong together: as long as no row can be written, no stored file may appear
  // either, and the original stays where the next import finds it.
  EXPECT_TRUE(Stored().empty());

  // With the bad file gone a new catalogue can be created, and the waiting report is taken in
  // without any further step.
  fs::remove(gReportDir + "tables.sqlite");
  inbox->ImportNew(gWorkDir, gReportDir);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Stored(), std::vector<std::string>{"REPORT.TXT"});
}

// Catalogues made by older versions, and the one the catalogue's creation makes, lack columns
// that intake writes: intake adds them and keeps the rows.
TEST_F(ReportIntake, intakeUpgradesAnOlderCatalogueAndKeepsItsRows) {
  struct Older {
    const char* what;
    std::string script;
  } olders[] = {
      {"as created",
       [] {
         // Joins the script's lines into one string, inside a lambda called on the spot so that it
         // can stand in the initializer.
         std::string s;
         for (const std::string& line : catalogue::CreateScript()) s += line + "\n";
         return s;
       }()},
      {"before FileGroup",
       "Create Table ediFiles( FileName Char( 200 ), EXT Char( 10 ), Type Integer, Date Date, Printed "
       "Logical, "
       "Processed Logical, PAYERNAME Char( 64 ), CHECK Char( 32 ), AMOUNT Char( 15 ), APPLIED Logical );"},
  };
  for (const Older& o : olders) {
    SCOPED_TRACE(o.what);
    // Drops the database of the previous case, which already has the added columns and a NEW.RSP
    // row.
    fs::remove(gReportDir + "tables.sqlite");
    {
      // The inner block closes this connection before intake opens the catalogue and changes its
      // table.
      db::Connection old(gReportDir);
      old.Execute(o.script);
      // Names only columns that both scripts define, so one statement serves both cases.
      old.Execute(
          "Insert Into ediFiles (FileName, EXT, Type, Printed, Processed) Values ('OLD.RSP', 'RSP', 10, "
          "True, True)");
    }
    inbox->AddFile(Waiting("new.rsp", "NEW"), false, false, "G");
    EXPECT_TRUE(answers.Texts().empty());
    const std::vector<CatalogueRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // NEW.RSP comes first although OLD.RSP was inserted earlier, so these positions follow the
    // names and not the order of insertion.
    EXPECT_EQ(rows[0].fileName, "NEW.RSP");
    EXPECT_EQ(rows[0].fileGroup, "G");
    EXPECT_EQ(rows[1].fileName, "OLD.RSP");
    // The second script has no such column. Once intake has added it, the old row must read as
    // false there.
    EXPECT_FALSE(rows[1].tracked);
    EXPECT_TRUE(WorkFiles().empty());
  }
}

TEST_F(ReportIntake, anotherProcesssLockOnTheCatalogueIsWaitedFor) {
  inbox->AddFile(Waiting("first.txt", "1"), false, false, "");  // the catalogue exists
  // Far shorter than the 200 ms the lock is held, so a single wait of 20 ms cannot outlast it.
  // Intake passes only if it tries again, about ten times over.
  inbox->connIntake.BusyTimeoutMs = 20;
  std::atomic<bool> holding = false;
  // Uses a connection of its own, so to the database it is a separate holder of the lock, just as
  // another process would be.
  std::thread holder([&] {
    db::Connection other(gReportDir);
    db::Connection::Transaction hold(other);
    other.Execute("Update ediFiles Set Printed = True");
    // Set only after the update has run inside the open transaction, so the main thread starts its
    // intake when the lock is really held.
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // several of intake's tries
    hold.Commit();
  });
  while (!holding) std::this_thread::yield();
  inbox->AddFile(Waiting("second.txt", "2"), false, false, "");
  // Joined before the first ASSERT: a fatal failure would return from the test, and destroying a
  // thread that is still joinable ends the program.
  holder.join();
  EXPECT_TRUE(answers.Texts().empty());
  const std::vector<CatalogueRow> rows = Rows();
  // The wait must end in a complete intake, with neither a lost file nor a message about the lock.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].fileName, "SECOND.TXT");
  EXPECT_TRUE(WorkFiles().empty());
}

}  // namespace
