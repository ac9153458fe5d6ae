// The report view: which converter a catalogued file reaches for each kind and partner, from
// the main and the archive folder; missing, PDF and unreadable files; the 997 converter with its
// colour signal; the amount format of the clearinghouse reports.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "ReportViewFixture.h"
#include "X12Files.h"
#include "inbox/ReportCatalogue.h"
#include "inbox/ReportViewer.h"
#include "x12/X12Normalize.h"

namespace {

using namespace intaketest;
using namespace reportviewtest;

// These texts are compared in full, so a change of wording in the viewer has to be made here as
// well.
const std::string kNotFound = "File could not be found.";
const std::string kPdf =
    "This file is an Adobe PDF. It must be viewed with Adobe Acrobat. Click on the View Menu, then Open PDF "
    "File.";
const std::string kTitle = "\t\t\t997 Functional Acknowledgment";

// The converters by name, in the order of ReportConverter, so that a failure reads as names.
constexpr const char* kKindNames[] = {"None",         "ConvertEBR",      "ConvertIBR", "ConvertDPR",
                                      "Convert277CA", "Convert27S",      "Convert997", "Convert999",
                                      "ConvertRSPpi", "ConvertCAREVUCSV"};
// A converter added to the enumeration without a name here stops the build. Only the number of
// names is checked, so their order still has to be kept by hand.
static_assert(std::size(kKindNames) == static_cast<std::size_t>(Kind::Count));

std::vector<std::string> Names(const std::vector<Kind>& kinds) {
  std::vector<std::string> names;
  // The enumeration value is the index into kKindNames, so it must be below Kind::Count.
  for (Kind k : kinds) names.push_back(kKindNames[static_cast<std::size_t>(k)]);
  return names;
}

// ---------------------------------------------------------------------------------------------
// Which converter a file reaches: by its kind and the partner, and for a CAREVU file by the
// first line the view holds.

struct DispatchCase {
  const char* partner;
  const char* name;
  const char* ext;
  const char* content;  // null: the row's file is missing
  // The converters in the order they are reached. An empty list means that the file is shown just
  // as it was read, or that there was nothing to convert.
  std::vector<Kind> converters;
};

// The table below keeps pointers into these two strings, so they have to live as long as it does
// and must not be changed. Written as temporaries inside the table, they would leave the pointers
// dangling.
const std::string kCsvHeader = "OrigCHClaimID,PatientName,Amount\n1001,DOE JOHN,12.50\n";
const std::string kQuotedCsvHeader = "\"OrigCHClaimID\",\"PatientName\"\n\"1001\",\"DOE JOHN\"\n";

const std::vector<DispatchCase>& DispatchCases() {
  // Built once, at the first call. Several kinds appear with more than one partner because the
  // same kind is not converted for everyone: CLAIMMD has a converter for IBR and DPR but not for
  // EBR, and ZIRMED's IBR is shown as plain text.
  static const std::vector<DispatchCase> cases = {
      {"AVAILITY", "A.EBR", "EBR", "report", {Kind::ConvertEBR}},
      {"CLAIMMD", "B.EBR", "EBR", "report", {}},
      {"AVAILITY", "A.IBR", "IBR", "report", {Kind::ConvertIBR}},
      {"CLAIMMD", "B.IBR", "IBR", "report", {Kind::ConvertIBR}},
      {"ZIRMED", "C.IBR", "IBR", "report", {}},
      {"AVAILITY", "A.DPR", "DPR", "report", {Kind::ConvertDPR}},
      {"CLAIMMD", "B.DPR", "DPR", "report", {Kind::ConvertDPR}},
      {"CAREVU", "C.DPR", "DPR", "report", {}},
      {"ZIRMED", "A.277", "277CA", "ISA", {Kind::Convert277CA}},
      {"ZIRMED", "B.277", "277", "ISA", {}},  // a claim status response of another kind
      {"TMHP", "A.27S", "27S", "ISA", {Kind::Convert27S}},
      {"ZIRMED", "A.997", "997", "ISA", {Kind::Convert997}},
      {"AVAILITY", "A.999", "999", "ISA", {Kind::Convert999}},
      {"AVAILITY", "A.TA1", "TA1", "ISA", {Kind::Convert999}},
      {"PRACTICEINSIGHT", "A.RSP", "RSP", "report", {Kind::ConvertRSPpi}},
      {"PRACTICEINSIGHT", "A.INS", "INS", "report", {Kind::ConvertRSPpi}},
      {"CLAIMMD", "B.RSP", "RSP", "report", {}},
      {"AVAILITY", "B.INS", "INS", "report", {}},
      {"ZIRMED", "A.837", "837", "ISA", {}},
      {"ZIRMED", "ERROR.TXT.ERR", "ERR", "error", {}},
      {"ZIRMED", "EPS0001", "EPS", "print", {}},
      {"AVAILITY", "LOWER.EBR", "ebr", "report", {}},  // kinds are compared as intake stores them
      // CAREVU's claim export, by its first line whatever its kind.
      {"CAREVU", "A.CSV", "CSV", kCsvHeader.c_str(), {Kind::ConvertCAREVUCSV}},
      {"CAREVU", "B.TXT", "TXT", kQuotedCsvHeader.c_str(), {Kind::ConvertCAREVUCSV}},
      {"CAREVU", "C.CSV", "CSV", "\"OrigCHClaimID\",PatientName\n", {}},  // quoted name, unquoted next field
      {"CAREVU", "D.CSV", "CSV", "origchclaimid,PatientName\n", {}},
      {"CAREVU", "E.CSV", "CSV", "ClaimID,OrigCHClaimID\n", {}},
      {"CLAIMMD", "F.CSV", "CSV", kCsvHeader.c_str(), {}},
      // Every test is made: the CAREVU test reads the view as the kind's converter left it.
      {"CAREVU", "G.277", "277CA", kCsvHeader.c_str(), {Kind::Convert277CA, Kind::ConvertCAREVUCSV}},
      // A PDF is not read, and a missing file reaches nothing.
      {"CAREVU", "A.PDF", "PDF", kCsvHeader.c_str(), {}},
      {"AVAILITY", "MISSING.997", "997", nullptr, {}},
  };
  return cases;
}

TEST_F(ReportView, eachKindReachesItsConverterForItsPartnersInTheMainAndTheArchiveView) {
  // The converters are replaced by recorders, so the view keeps the raw text. That is why the
  // contents can be as short as "report", and why G.277 still shows its CSV header when the CAREVU
  // test follows the 277CA converter.
  RecordConverters();
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive view" : "main view");
    // All rows are stored before the first one is viewed, so each load has to find its own row and
    // file among the others.
    for (const DispatchCase& c : DispatchCases()) Catalogued(c.name, c.ext, c.content, archive);
    for (const DispatchCase& c : DispatchCases()) {
      SCOPED_TRACE(std::string(c.partner) + " " + c.name);
      gPartner = c.partner;
      // The list is shared by all cases. Without the clearing, a file that reaches nothing would
      // appear to reach the converter of the case before.
      reached.clear();
      // A leftover line that each load must remove. It would show up above the new text if the
      // loader added to the view instead of replacing its content.
      inbox->reFile->Add("the report of the row before");

      View(c.name, archive);

      EXPECT_EQ(Names(reached), Names(c.converters));
      // The null test has to come first, because LinesOf cannot take a null content. The PDF case
      // holds the CAREVU header on purpose: only the message may appear, and no converter may be
      // reached.
      const std::vector<std::string> expected = !c.content ? std::vector<std::string>{kNotFound}
                                                : std::string(c.ext) == "PDF" ? std::vector<std::string>{kPdf}
                                                                              : LinesOf(c.content);
      EXPECT_EQ(Shown(), expected);
      EXPECT_EQ(Caption(),
                std::string(archive ? "Post Transmit (Archived Reports)... " : "Post Transmit... ") + c.name);
      EXPECT_EQ(inbox->reFile->lineWrapMode(), QTextEdit::NoWrap);
    }
  }
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  // Viewing marks nothing.
  for (bool archive : {false, true})
    for (const CatalogueRow& row : RowsOf(FolderOf(archive))) {
      EXPECT_FALSE(row.printed) << row.fileName;
      EXPECT_FALSE(row.processed) << row.fileName;
    }
}

TEST_F(ReportView, eachViewReadsTheFileOfItsOwnFolder) {
  Catalogued("SAME.RSP", "RSP", "in the receiver data folder");
  Catalogued("SAME.RSP", "RSP", "in the archive folder", true);
  Catalogued("ONLY.RSP", "RSP", "only in the receiver data folder");
  // The archive has this row but not the file, while the receiver data folder has both. The
  // archive view must then report a missing file and not fall back on the other folder's copy.
  Catalogued("ONLY.RSP", "RSP", nullptr, true);

  View("SAME.RSP");
  EXPECT_EQ(Shown(), std::vector<std::string>{"in the receiver data folder"});
  View("SAME.RSP", true);
  EXPECT_EQ(Shown(), std::vector<std::string>{"in the archive folder"});
  View("ONLY.RSP", true);
  EXPECT_EQ(Shown(), std::vector<std::string>{kNotFound});
  EXPECT_EQ(Caption(), "Post Transmit (Archived Reports)... ONLY.RSP");
  // Refresh names the row in the caption of its own view.
  inbox->Refresh1Click();
  EXPECT_EQ(Caption(), "Post Transmit (Archived Reports)... ONLY.RSP");
  View("ONLY.RSP");
  inbox->Refresh1Click();
  EXPECT_EQ(Caption(), "Post Transmit... ONLY.RSP");
}

TEST_F(ReportView, eachAcknowledgmentKindIsShownAsItsReportThroughTheLoader) {
  const std::string ack999 = X12Lines({"GS*FA*S*R*20240307*0905*1*X*005010X231A1", "ST*999*0001", "AK1*HC*1",
                                       "IK5*A", "AK9*A*1*1*1", "SE*5*0001", "GE*1*1"});
  const std::string ta1 = X12Lines({"TA1*000000001*240307*0905*A*000"});
  const std::string ack997 = X12Lines({"GS*FA*S*R*20240307*0905*1*X*005010X230", "ST*997*0001", "AK1*HC*1",
                                       "AK9*A*1*1*1", "SE*4*0001", "GE*1*1"});
  // The set inside is a 277, although the catalogue kind is 27S. The converter is therefore chosen
  // by the kind of the row and not by the ST segment.
  const std::string response27S = X12Lines({"GS*HN*S*R*20240307", "ST*277*0001", "SE*2*0001"});
  const std::map<std::string, std::pair<std::string, std::string>> cases{
      {"A.999", {ack999, "\t\t\t999 5010 Acknowledgment"}},
      {"A.TA1", {ta1, "\t\t\t999 5010 Acknowledgment"}},
      {"A.997", {ack997, kTitle}},
      {"A.27S", {response27S, "\t\t27S Health Care Claim Response Notification"}},
  };
  for (const auto& [name, c] : cases) {
    // The kind is the name without its first two characters, so "A.TA1" is stored as TA1. No
    // recorder is installed in this test, so the real converters write the reports.
    Catalogued(name, name.substr(2), c.first.c_str());
    View(name);
    // Fatal, because the title is read from the second line; the reports open with an empty one.
    ASSERT_GE(Shown().size(), 2u) << name;
    EXPECT_EQ(Shown()[1], c.second) << name;
  }
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(ReportView, everyLoadStartsWithTheWindowTextColour) {
  // The AK5*R turns the text red, and the next load has to start from that colour. A plain report
  // sets none itself, so it would stay red if the loader did not reset it.
  Catalogued("REJECTED.997", "997", X12Lines({"GS*FA*S*R*20240307", "AK1*HC*1", "AK5*R"}).c_str());
  Catalogued("PLAIN.RSP", "RSP", "plain");
  View("REJECTED.997");
  EXPECT_EQ(Colour(), "rejected (red)");
  View("PLAIN.RSP");
  EXPECT_EQ(Colour(), "window text");
  Catalogued("MISSING.RSP", "RSP", nullptr);
  View("REJECTED.997");
  // Wrapping is switched on by hand so that the next load has something to undo. That load finds
  // no file, which shows that colour and wrapping are reset before the file is looked for.
  inbox->reFile->setLineWrapMode(QTextEdit::WidgetWidth);
  View("MISSING.RSP");
  EXPECT_EQ(inbox->reFile->lineWrapMode(), QTextEdit::NoWrap);
  EXPECT_EQ(Colour(), "window text");
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be shown.

TEST_F(ReportView, aFileThatCannotBeReadIsSaidWithItsPathAndTheCaptionStillNamesTheRow) {
  gPartner = "CAREVU";
  Catalogued("EMPTY.TXT", "TXT", "");  // no first line for the CAREVU test
  Catalogued("PIPE.RSP", "RSP", nullptr);
  ASSERT_EQ(::mkfifo((gReportDir + "PIPE.RSP").c_str(), 0600), 0);  // a reader would wait for ever
  // An empty 997 does not fail for CAREVU although an empty TXT does: the kind's converter runs
  // first and leaves the view with a first line for the CAREVU test to read.
  Catalogued("EMPTY.997", "997", "");

  struct Case {
    const char* name;
    const char* partner;
    bool fails;
  };
  // EMPTY.TXT is viewed for two partners. Only CAREVU needs the first line of the file, so the
  // same empty file fails there and simply shows nothing for CLAIMMD.
  for (const Case& c : {Case{"EMPTY.TXT", "CAREVU", true}, Case{"EMPTY.TXT", "CLAIMMD", false},
                        Case{"PIPE.RSP", "CLAIMMD", true}, Case{"EMPTY.997", "CAREVU", false}}) {
    SCOPED_TRACE(std::string(c.name) + " " + c.partner);
    gPartner = c.partner;
    // The texts add up over all cases, so the count before the load marks where this case's own
    // messages begin.
    const std::size_t before = answers.Texts().size();
    View(c.name);
    const std::vector<std::string> texts = answers.Texts();
    const std::vector<std::string> said(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
    EXPECT_EQ(said, c.fails ? std::vector<std::string>{"An Error Occured in viewing the file " + gReportDir +
                                                       c.name}
                            : std::vector<std::string>{});
    // The caption is checked for failing files as well: the user must be able to see which row the
    // error belongs to.
    EXPECT_EQ(Caption(), std::string("Post Transmit... ") + c.name);
  }
}

TEST_F(ReportView, anEmptyCatalogueShowsAnEmptyViewAndNoMissingFile) {
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive view" : "main view");
    inbox->tblReports.Close();
    // The table is closed and the connection dropped before the path changes, and the table is
    // opened again only afterwards, so that it reads the catalogue of the new folder.
    inbox->connPostTransmit.Disconnect();
    inbox->connPostTransmit.SetConnectPath(FolderOf(archive));
    inbox->ArchiveReports1->setEnabled(!archive);
    inbox->tblReports.Open();
    inbox->reFile->Add("the report of the row before");
    // There is no row that View could go to, so the loader is called directly. It has to tell an
    // empty catalogue from a missing file: the old line goes, and "File could not be found." does
    // not take its place.
    inbox->doloadf();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(Caption(), archive ? "Post Transmit (Archived Reports)... " : "Post Transmit... ");
  }
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(ReportView, aFileWithoutReadPermissionIsSaid) {
  Catalogued("LOCKED.RSP", "RSP", "a report nobody may read");
  fs::permissions(gReportDir + "LOCKED.RSP", fs::perms::none);
  // Tries to open the file instead of asking who the user is, since root can read it whatever its
  // permissions say.
  if (std::ifstream(gReportDir + "LOCKED.RSP").is_open())
    GTEST_SKIP() << "this user reads every file (root): no permission can be taken away";
  View("LOCKED.RSP");
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"An Error Occured in viewing the file " + gReportDir + "LOCKED.RSP"});
  EXPECT_EQ(Caption(), "Post Transmit... LOCKED.RSP");
}

TEST_F(ReportView, aRowWhoseFileIsAFolderOrOutsideTheFolderFindsNoFile) {
  fs::create_directories(gReportDir + "FOLDER.RSP");
  Catalogued("FOLDER.RSP", "RSP", nullptr);
  // The file really exists one folder up. "File could not be found." therefore shows that a name
  // leading out of the receiver data folder is refused, and not just that nothing was there.
  os::WriteFileAtomic(gReportRoot + "OUTSIDE.RSP", "a file beside the receiver data folder");
  Catalogued("../OUTSIDE.RSP", "RSP", nullptr);
  for (const char* name : {"FOLDER.RSP", "../OUTSIDE.RSP"}) {
    View(name);
    EXPECT_EQ(Shown(), std::vector<std::string>{kNotFound}) << name;
    EXPECT_EQ(Caption(), std::string("Post Transmit... ") + name);
  }
  // Such rows count as missing files, which the view itself reports, and not as reading errors,
  // which would bring up a message.
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(ReportView, aShort997SegmentEndsTheReportWithTheMessageAndKeepsWhatWasWritten) {
  Catalogued("SHORT.997", "997",
             X12Lines({"GS*FA*S*R*20240307", "ST*997*0001", "AK1*HC*77", "AK2*837*0001", "AK5*R",
                       "AK2*837*0002", "AK3*NM1*8", "AK5*A", "AK9*A*2*2*1"})
                 .c_str());
  // The AK3 of batch 0002 ends after its position, without loop and code. The report stops right
  // there, so the AK5*A and AK9 behind it leave no lines.
  View("SHORT.997");
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"An Error Occured in viewing the file " + gReportDir + "SHORT.997"});
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "", kTitle, "File Control ID: 77\tTransaction Type Received: 837 Claim File",
                         "Date: 03-07-2024\tSender: S\t\tReceiver: R", "", kRule, "", "Batch: 0001",
                         "Batch Status: REJECTED", "", "Batch: 0002"}));
  // The red comes from the AK5*R of batch 0001, before the short segment. Stopping early must not
  // take away a rejection that was already found.
  EXPECT_EQ(Colour(), "rejected (red)");
  EXPECT_EQ(Caption(), "Post Transmit... SHORT.997");
}

// ---------------------------------------------------------------------------------------------
// The 997 report.

TEST_F(ReportView, thePublic997TakenInShowsItsRejection) {
  // The file goes through the real intake before it is viewed. This covers the whole path: intake
  // recognises the 997 and stores it in upper case, and the converter reads what intake has
  // written.
  inbox->AddFile(
      Waiting("997_rejected__staedi.edi", fixtures::ReadAll(FixtureFile("997_rejected__staedi.edi"))), false,
      false, "");
  ASSERT_EQ(Rows().size(), 1u);
  ASSERT_EQ(Rows()[0].ext, "997");

  View("997_REJECTED__STAEDI.EDI");

  // Each AK3 and AK4 gives a line of its own under its batch, followed by the status from AK5. The
  // empty Loop shows that a segment may leave out an optional element in the middle without ending
  // the report.
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "",
                         kTitle,
                         "File Control ID: 000001\tTransaction Type Received: 837 Claim File",
                         "Date: 08-12-2005\tSender: ReceiverDept\t\tReceiver: SenderDept",
                         "",
                         kRule,
                         "",
                         "Batch: 0021",
                         "Loop: \tSegment: NM1\tPosition: 8\tCode: 8",
                         "Element: 8\tRef: 66\tError: 7\tData: MI",
                         "Batch Status: REJECTED",
                         "",
                         kRule,
                         "Sent: 1\tReceived: 1\t\tAccepted: 0",
                         "Group Status: REJECTED",
                     }));
  EXPECT_EQ(Colour(), "rejected (red)");
  EXPECT_EQ(Caption(), "Post Transmit... 997_REJECTED__STAEDI.EDI");
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_FALSE(Rows()[0].printed);
}

// A 997 fixture as intake stores it, the report the converter makes of it, and its colour.
struct Report997 {
  const char* name;
  std::string stored;
  std::vector<std::string> report;
  // The colour in the words that Colour() returns, so a failure names the colour instead of giving
  // numbers.
  const char* colour;
};

// The header block of a functional group of the fixtures' GS (sender S, receiver R).
std::vector<std::string> Header(const std::string& control, const std::string& type,
                                const std::string& date) {
  // Sender and receiver are always S and R, as in the GS of these cases. GS*FA*S*R*20240307
  // followed by AK1*HC*5 gives Header("5", "837 Claim File", "03-07-2024"), with the date turned
  // to month, day and year.
  return {"File Control ID: " + control + "\tTransaction Type Received: " + type,
          "Date: " + date + "\tSender: S\t\tReceiver: R", "", kRule};
}

// An ISA of 105 characters: the one of the fixtures without its terminator, on a file whose
// segments end with the line.
const std::string kShortISA = kISA.substr(0, 105);

// Each case joins the expected blocks in the order in which the segments produce them. With
// AK9*P*2*2*1*1*2*3*4*5*6 the first three numbers become Sent 2, Received 2 and Accepted 1, the
// next five become error lines, and the sixth code is dropped.
const std::vector<Report997>& Reports997() {
  // Red outranks blue whatever the order: with AK5*E, AK5*R and AK5*W the text turns blue, then
  // red, and stays red. A partly accepted group is red at once, while a partly accepted set is
  // only blue.
  static const std::vector<Report997> cases = {
      {"a partly accepted set is blue",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "AK5*E", "AK9*A*1*1*1"}),
       Concat({{"", kTitle},
               Header("5", "837 Claim File", "03-07-2024"),
               {"", "Batch: 0001", "Batch Status: Partial Acceptance", "", kRule,
                "Sent: 1\tReceived: 1\t\tAccepted: 1", "Group Status: Accepted"}}),
       "partly accepted (blue)"},
      {"a rejected set turns it red, and a later partial acceptance leaves it red",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "AK5*E", "AK2*837*0002",
                 "AK5*R*5*I5*I6*I7*I8", "AK2*837*0003", "AK5*W", "AK9*A*3*3*3"}),
       Concat({{"", kTitle},
               Header("5", "837 Claim File", "03-07-2024"),
               {"", "Batch: 0001", "Batch Status: Partial Acceptance", "", "Batch: 0002",
                "Batch Status: REJECTED", "Error: I5", "Error: I6", "Error: I7", "Error: I8", "",
                "Batch: 0003", "Batch Status: Partial Acceptance", "", kRule,
                "Sent: 3\tReceived: 3\t\tAccepted: 3", "Group Status: Accepted"}}),
       "rejected (red)"},
      {"a partly accepted group is red",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "AK5*A", "AK9*P*2*2*1*1*2*3*4*5*6"}),
       Concat({{"", kTitle},
               Header("5", "837 Claim File", "03-07-2024"),
               {"", "Batch: 0001", "Batch Status: Accepted", "", kRule, "Sent: 2\tReceived: 2\t\tAccepted: 1",
                "Group Status: Partial Acceptance", "Error: 1", "Error: 2", "Error: 3", "Error: 4",
                "Error: 5"}}),
       "rejected (red)"},
      {"an accepted interchange keeps the window text",
       X12Lines({"TA1*000000001*240307*0905*A*000"}),
       {"", kTitle, "", "File Status: Accepted but may contain errors", ""},
       "window text"},
      {"a rejected interchange is red",
       X12Lines({"TA1*000000001*240307*0905*R*022"}),
       {"", kTitle, "", "File Status: REJECTED", ""},
       "rejected (red)"},
      {"an interchange accepted with errors is blue",
       X12Lines({"TA1*000000001*240307*0905*E*022"}),
       {"", kTitle, "", "File Status: Partial Acceptance", ""},
       "partly accepted (blue)"},
      {"the kinds of acknowledged groups; before a GS the date is the interchange's",
       X12Lines({"AK1*HS*9", "GS*FA*S*R*20240308", "AK1*HC*1", "AK1*HS*2", "AK1*HB*3", "AK1*FA*1234"}),
       Concat({{"", kTitle, "File Control ID: 9\tTransaction Type Received: 270 Eligibility Request",
                "Date: 03-07-24 : 09:05\tSender: \t\tReceiver: ", "", kRule},
               Header("1", "837 Claim File", "03-08-2024"),
               Header("2", "270 Eligibility Request", "03-08-2024"),
               Header("3", "271 Eligibility Response", "03-08-2024"),
               Header("1234", "Unknown (1234)", "03-08-2024")}),
       "window text"},
      {"errors of segments and elements",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "AK3*CLM*22*2300*8", "AK4*2**7",
                 "AK4*1*1028*6*ABC*DEF", "AK5*R*5"}),
       Concat({{"", kTitle},
               Header("5", "837 Claim File", "03-07-2024"),
               {"", "Batch: 0001", "Loop: 2300\tSegment: CLM\tPosition: 22\tCode: 8",
                "Element: 2\tRef: \tError: 7", "Element: 1\tRef: 1028\tError: 6\tData: ABC",
                "Batch Status: REJECTED"}}),
       "rejected (red)"},
      {"two functional groups, each with the date of its own GS",
       X12Lines({"GS*FA*S*R*20240307", "ST*997*0001", "AK1*HC*11", "AK9*A*1*1*1", "SE*3*0001", "GE*1*1",
                 "GS*FA*S*R*20240309", "ST*997*0002", "AK1*HC*12", "AK9*A*1*1*1", "SE*3*0002", "GE*1*2"}),
       Concat({{"", kTitle},
               Header("11", "837 Claim File", "03-07-2024"),
               {"", kRule, "Sent: 1\tReceived: 1\t\tAccepted: 1", "Group Status: Accepted"},
               Header("12", "837 Claim File", "03-09-2024"),
               {"", kRule, "Sent: 1\tReceived: 1\t\tAccepted: 1", "Group Status: Accepted"}}),
       "window text"},
      {"an ISA of 105 characters: no terminator, each last element taken whole",
       kShortISA + "\nGS*FA*S*R*20240307\nAK1*HC*5\nAK2*837*0001\nAK5*A\nAK9*A*1*1*1\nIEA*1*000000001\n",
       Concat({{"", kTitle},
               Header("5", "837 Claim File", "03-07-2024"),
               {"", "Batch: 0001", "Batch Status: Accepted", "", kRule, "Sent: 1\tReceived: 1\t\tAccepted: 1",
                "Group Status: Accepted"}}),
       "window text"},
      {"lines before the first ISA are passed over",
       "AK1*HC*99~\nAK5*R~\nGS*FA*X*Y*19990101~\n" + X12Lines({"AK1*HC*5"}),
       Concat({{"", kTitle, "File Control ID: 5\tTransaction Type Received: 837 Claim File",
                "Date: 03-07-24 : 09:05\tSender: \t\tReceiver: ", "", kRule}}),
       "window text"},
  };
  return cases;
}

TEST_F(ReportView, a997BecomesItsReportInItsColour) {
  for (const Report997& c : Reports997()) {
    SCOPED_TRACE(c.name);
    // The loader is bypassed here, so nobody resets the colour between cases. Without this line a
    // red case would pass its colour on to the next one that expects window text.
    inbox->reFile->SetTextColor(reportcolor::WindowText());
    inbox->reFile->SetText(c.stored);
    inbox->Convert997();
    EXPECT_EQ(Shown(), c.report);
    EXPECT_EQ(Colour(), c.colour);
  }
}

TEST_F(ReportView, aTA1OnlyInterchangeAfterTheRewriteOfIntake) {
  fixtures::TempDir dir;
  const std::string file = dir.write("ta1.txt", fixtures::ReadAll(FixtureFile("TA1_only__staedi.txt")));
  // The rewrite has to come before the load: it changes the file on disk, and the converter works
  // on the lines that the view then holds.
  NormalizeANSIFile(file);
  inbox->reFile->LoadFromFile(file);
  inbox->Convert997();
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"", kTitle, "", "File Status: Accepted but may contain errors", ""}));
  EXPECT_EQ(Colour(), "window text");
}

TEST_F(ReportView, aSegmentShortOfAnElementItsLineNeedsStopsTheReport) {
  // Each is followed by a rejection that is never reached.
  for (const char* segment : {"GS*FA*S*R", "AK1*HC", "AK2*837", "AK3*NM1*8*2000", "AK4*1*2", "AK5",
                              "AK9*R*1*1", "TA1*000000001*240307*0905"}) {
    SCOPED_TRACE(segment);
    inbox->reFile->SetTextColor(reportcolor::WindowText());
    inbox->reFile->SetText(X12Lines({segment, "AK5*R"}));
    EXPECT_THROW(inbox->Convert997(), std::exception);
    // Nothing of the short segment itself may appear, so its elements have to be read before any
    // part of its line is written.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", kTitle}));
    // AK9*R*1*1 does carry a rejection, yet the colour must not change: a status counts only once
    // its segment is found to be complete.
    EXPECT_EQ(Colour(), "window text");
  }
  inbox->reFile->SetText(kISA.substr(0, 60) + "\n");  // an ISA cut before its date
  EXPECT_THROW(inbox->Convert997(), std::exception);
  // Not even the title is there, so the ISA's date is read after the first empty line and before
  // the title is written.
  EXPECT_EQ(Shown(), std::vector<std::string>{""});
}

// ---------------------------------------------------------------------------------------------
// Amounts of the clearinghouse reports.

TEST(FormatStrAmt, givesTwoDecimalsOnlyWhereTheyAreMissing) {
  // The amount is handled as text and not as a number. Without a point it gets ".00", and with one
  // digit after the point it gets a "0", so "12.5" becomes "12.50". "12.505", "12." and "1.2.3"
  // stay as they are, a comma is kept, and an empty amount becomes "0.00".
  const std::pair<const char*, const char*> cases[] = {
      {"", "0.00"},   {"12", "12.00"},    {"12.5", "12.50"}, {"12.50", "12.50"},        {"12.505", "12.505"},
      {".5", ".50"},  {"-3", "-3.00"},    {"-3.2", "-3.20"}, {"1234567", "1234567.00"}, {"1,234", "1,234.00"},
      {"12.", "12."}, {"1.2.3", "1.2.3"}, {"0", "0.00"},
  };
  // The quotes around the input make the empty string visible in a failure message.
  for (const auto& [in, out] : cases) EXPECT_EQ(TfrmPostTransmit::FormatStrAmt(in), out) << '"' << in << '"';
}

}  // namespace
