// The 999 report (and a TA1 alone): the public acknowledgments taken in and viewed, small
// acknowledgments beside their full report and colour, the texts of the error codes, the
// separators an ISA gives, and segments too short for their lines.
#include "ReportViewFixture.h"

namespace {

using namespace reportviewtest;

// An empty line comes before the title in the expected reports, so the title is the view's second
// line and starts with three tabs.
const std::string kTitle = "\t\t\t999 5010 Acknowledgment";

// The header block of the fixtures' functional group (GS*FA*S*R*20240307, AK1*HC*5).
const std::vector<std::string> kHeader = {"File Control ID: 5\tTransaction Type Received: 837 Claim File",
                                          "Date: 03-07-2024\tSender: S\t\tReceiver: R", "", kRule};

// The lines an AK9 adds to a report. For example AK9*P*2*2*1 gives "Sent: 2", "Received: 2",
// "Accepted: 1" and the group status in words. Cases without an AK9 leave this part out, and error
// codes of the group follow after it.
std::vector<std::string> GroupEnd(const std::string& counts, const std::string& status) {
  return {"", kRule, counts, "Group Status: " + status};
}

// ---------------------------------------------------------------------------------------------
// The public acknowledgments, taken in as a transfer hands them over and viewed from the inbox.

struct PublicCase {
  // The fixture's name in its own mixed case. It is also the name under which the file is handed
  // over, unless the file is a TA1.
  const char* file;
  const char* stored;  // the name and kind intake gives it (a TA1 is known by its extension)
  const char* kind;
  // The complete contents of the view, one string for a line. Empty strings stand for empty lines
  // and are compared like the others.
  std::vector<std::string> report;
  const char* colour;
};

// Sends each public file through intake, finds its catalogue row and then opens it as a user
// would. A failure can therefore come from the kind given at intake as well as from the report
// itself. The cases share one inbox, so the earlier files are still catalogued when a later one is
// taken in.
TEST_F(ReportView, thePublic999AndTA1FilesTakenInShowTheirReports) {
  const std::string setErrors = "Error: 5  Reason: One or more segments in error";
  // A label without a value keeps its place, so a segment error without a loop reads "Loop:
  // Reason:". In the partial file one accepted set of three makes the group "Partial Acceptance",
  // yet the colour is red, since rejected sets outweigh the accepted one. Where a TA1 comes before
  // a 999 in one file, its file status stands above the control ID, and the kind is still 999.
  const std::vector<PublicCase> cases = {
      {"999_accepted__imsweb.txt", "999_ACCEPTED__IMSWEB.TXT", "999",
       Concat({{"", kTitle, "File Control ID: 17456\tTransaction Type Received: 837 Claim File",
                "Date: 04-15-2020\tSender: RCVR1\t\tReceiver: SNDR12345", "", kRule, "", "Batch: 0001",
                "Batch Status: Accepted"},
               GroupEnd("Sent: 1\tReceived: 1\t\tAccepted: 1", "Accepted")}),
       "window text"},
      {"999_rejected__imsweb.txt", "999_REJECTED__IMSWEB.TXT", "999",
       Concat({{"", kTitle, "File Control ID: 28\tTransaction Type Received: 837 Claim File",
                "Date: 03-11-2011\tSender: EMEDNY\t\tReceiver: ABCD", "", kRule, "", "Batch: 0028",
                " Segment: NM  Pos: 17  Loop:   Reason: Unrecognized segment ID", "Batch Status: REJECTED",
                setErrors},
               GroupEnd("Sent: 1\tReceived: 1\t\tAccepted: 0", "REJECTED")}),
       "rejected (red)"},
      {"999_partial_IK3_IK4_CTX__staedi.edi", "999_PARTIAL_IK3_IK4_CTX__STAEDI.EDI", "999",
       Concat({{"", kTitle, "File Control ID: 17456\tTransaction Type Received: 837 Claim File",
                "Date: 11-17-2004\tSender: RCVR\t\tReceiver: SNDR", "", kRule, "", "Batch: 0001",
                "Batch Status: Accepted", "", "Batch: 0002",
                " Segment: CLM  Pos: 22  Loop:   Reason: Segment has data element errors",
                " Claim Identifier: 123456789", "", " Pos: 2  Reason: Required data element missing",
                "Batch Status: REJECTED", setErrors, "", "Batch: 0003",
                " Segment: REF  Pos: 57  Loop:   Reason: Required segment missing",
                "Context: SITUATIONAL TRIGGER^SITUATIONAL TRIGGER:2^SITUATIONAL TRIGGER:3",
                " Segment: CLM Position in Tran Set: 43 Loop:  Element: 5:3 Reference: 1325",
                " Claim Identifier: 987654321", "", "Batch Status: REJECTED", setErrors},
               GroupEnd("Sent: 3\tReceived: 3\t\tAccepted: 1", "Partial Acceptance")}),
       "rejected (red)"},
      {"TA1_only__staedi.txt", "TA1_ONLY__STAEDI.TA1", "TA1",
       {"", kTitle, "", "File Status: Accepted but may contain errors", ""},
       "window text"},
      {"TA1_plus_999_rejected__imsweb.txt", "TA1_PLUS_999_REJECTED__IMSWEB.TXT", "999",
       Concat({{"", kTitle, "", "File Status: Accepted but may contain errors", "",
                "File Control ID: 101\tTransaction Type Received: 837 Claim File",
                "Date: 10-18-2024\tSender: 330897513\t\tReceiver: ABCDEF", "", kRule, "", "Batch: 101",
                " Segment: CLM  Pos: 289  Loop: 2010  Reason: Segment not in defined transaction set",
                " Segment: CLM  Pos: 381  Loop: 2010  Reason: Segment not in defined transaction set",
                "Batch Status: REJECTED", setErrors},
               GroupEnd("Sent: 1\tReceived: 1\t\tAccepted: 0", "REJECTED")}),
       "rejected (red)"},
  };
  for (const PublicCase& c : cases) {
    SCOPED_TRACE(c.file);
    // A TA1 must arrive with its extension already in place, because intake tells the kind by it.
    // The others arrive under the fixture's name, which also checks that intake puts names in
    // upper case: "999_accepted__imsweb.txt" is expected back as "999_ACCEPTED__IMSWEB.TXT".
    const std::string handedOver = fs::path(c.stored).extension() == ".TA1" ? c.stored : c.file;
    inbox->AddFile(Waiting(handedOver, fixtures::ReadAll(FixtureFile(c.file))), false, false, "");
    // Read again after each intake, and kept in a local because the iterator found below points
    // into it.
    const std::vector<CatalogueRow> rows = Rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const CatalogueRow& r) { return r.fileName == c.stored; });
    // An assertion rather than an expectation: the next line dereferences the iterator, which must
    // not be the end.
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->ext, c.kind);

    // The view is asked for by the stored name, the one the catalogue knows.
    View(c.stored);

    EXPECT_EQ(Shown(), c.report);
    EXPECT_EQ(Colour(), c.colour);
  }
  // The messages are gathered over the whole loop, so one check at the end shows that none of the
  // files caused one.
  EXPECT_TRUE(answers.Texts().empty());
}

// ---------------------------------------------------------------------------------------------
// Small acknowledgments beside their reports.

struct Report999 {
  const char* name;
  // Put straight into the view's text, with no intake or catalogue involved. The converter reads
  // its input from there and leaves the report in the same place.
  std::string stored;
  std::vector<std::string> report;
  const char* colour;
};

// An interchange whose ISA ends with the component separator ">" and the terminator.
std::string WithComponent(char component, std::initializer_list<std::string> segments) {
  // A copy, so that the shared ISA stays as it is for the other cases. Index 104 is the 105th
  // character counted from zero, and the terminator follows it at index 105.
  std::string isa = kISA;
  isa[104] = component;
  // The ISA brings its own terminator, so it needs a line end alone, while the segments below get
  // "~" as well.
  std::string out = isa + "\n";
  for (const std::string& s : segments) out += s + "~\n";
  return out;
}

// One table for two tests: the plain conversion and the one with white space and padding added. A
// case put in here is run by both, so its report must not depend on white space at the line
// starts.
const std::vector<Report999>& Reports999() {
  // Segment and element errors leave the colour alone; set, group and file statuses decide it.
  // IK5*E with AK9*A gives blue, with AK9*P red. Error codes are shown up to the fifth:
  // IK5*R*I5*3*4*5*6*7 lists I5, 3, 4, 5 and 6 but not 7, with a text for the first alone. Codes
  // are matched by exact case, so "i5" gets no text. IK4*2:1*66*7*XYZ gives position 2,
  // sub-position 1, the text of code 7, then XYZ on a second line.
  static const std::vector<Report999> cases = {
      {"an interchange rejected with its note code is red",
       X12Lines({"TA1*000000001*240307*0905*R*024"}),
       {"", kTitle, "", "File Status: REJECTED  Note Code: 024", ""},
       "rejected (red)"},
      {"an interchange accepted with errors is blue",
       X12Lines({"TA1*000000001*240307*0905*E*024"}),
       {"", kTitle, "", "File Status: Partial Acceptance", ""},
       "partly accepted (blue)"},
      {"an accepted set and group keep the window text",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "IK5*A", "AK9*A*1*1*1"}),
       Concat({{"", kTitle}, kHeader, {"", "Batch: 0001", "Batch Status: Accepted"},
               GroupEnd("Sent: 1\tReceived: 1\t\tAccepted: 1", "Accepted")}),
       "window text"},
      {"a set accepted with errors in an accepted group is blue",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "IK5*E", "AK9*A*1*1*1"}),
       Concat({{"", kTitle}, kHeader, {"", "Batch: 0001", "Batch Status: Partial Acceptance"},
               GroupEnd("Sent: 1\tReceived: 1\t\tAccepted: 1", "Accepted")}),
       "partly accepted (blue)"},
      {"a partly accepted group turns the blue red",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "IK5*E", "AK9*P*2*2*1*1*2*3*4*5*6"}),
       Concat({{"", kTitle}, kHeader, {"", "Batch: 0001", "Batch Status: Partial Acceptance"},
               GroupEnd("Sent: 2\tReceived: 2\t\tAccepted: 1", "Partial Acceptance"),
               {"Error: 1", "Error: 2", "Error: 3", "Error: 4", "Error: 5"}}),
       "rejected (red)"},
      {"a set's first error with its text on a line of its own, the further ones as codes",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "AK2*837*0001", "IK5*R*I5*3*4*5*6*7", "AK2*837*0002",
                 "IK5*R*14", "AK2*837*0003", "IK5*R*i5", "AK2*837*0004", "IK5*E*23"}),
       Concat({{"", kTitle},
               kHeader,
               {"", "Batch: 0001", "Batch Status: REJECTED",
                "Error: I5  Reason: Implementation one or mor segments in error", "Error: 3", "Error: 4",
                "Error: 5", "Error: 6", "", "Batch: 0002", "Batch Status: REJECTED", "Error: 14", "",
                "Batch: 0003", "Batch Status: REJECTED", "Error: i5", "", "Batch: 0004",
                "Batch Status: Partial Acceptance",
                "Error: 23  Reason: Transaction set control number not unique within the functional group"}}),
       "rejected (red)"},
      {"segment errors: whatever elements are there, and the code's text",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "IK3*NM1", "IK3*NM1*14", "IK3*NM1*14*2010AA",
                 "IK3*NM1*14*2010AA*I4", "IK3*NM1*14**I9", "IK3*NM1*14*2010AA*99", "IK3*NM1*14*2010AA*i4"}),
       Concat({{"", kTitle},
               kHeader,
               {" Segment: NM1", " Segment: NM1  Pos: 14", " Segment: NM1  Pos: 14  Loop: 2010AA",
                " Segment: NM1  Pos: 14  Loop: 2010AA  Reason: Implementation \"Not Used\" segment present",
                " Segment: NM1  Pos: 14  Loop:   Reason: Implementation dependent \"Not Used\" segment present",
                " Segment: NM1  Pos: 14  Loop: 2010AA", " Segment: NM1  Pos: 14  Loop: 2010AA"}}),
       "window text"},
      {"element errors: position, sub-position, repeat, the code's text and the bad data",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "IK4*2:1*66*7*XYZ", "IK4*3", "IK4*3:1:2*66*I13",
                 "IK4*4**99*ABC", "IK4*5**10"}),
       Concat({{"", kTitle},
               kHeader,
               {" Pos: 2 Sub-Pos: 1  Reason: Invalid code value", "   Bad Data: XYZ", " Pos: 3",
                " Pos: 3 Sub-Pos: 1 Repeat: 2  Reason: Implementation dependent \"Not Used\" data element present",
                " Pos: 4", "   Bad Data: ABC", " Pos: 5  Reason: Exclusion condition violated"}}),
       "window text"},
      {"contexts: a claim identifier, any other context and where it points",
       X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "CTX*CLM01:12345-678", "CTX*SITUATIONAL TRIGGER*NM1*14",
                 "CTX*CLM01", "CTX*CLM01:1*CLM*2*2300*1:2*1028"}),
       Concat({{"", kTitle},
               kHeader,
               {" Claim Identifier: 12345-678", "", "Context: SITUATIONAL TRIGGER",
                " Segment: NM1 Position in Tran Set: 14", " Claim Identifier: ", "", " Claim Identifier: 1",
                " Segment: CLM Position in Tran Set: 2 Loop: 2300 Element: 1:2 Reference: 1028"}}),
       "window text"},
      {"the component separator is the ISA's 105th character",
       WithComponent('>', {"GS*FA*S*R*20240307", "AK1*HC*5", "IK4*2>1*66*7", "IK4*2:1*66*7",
                           "CTX*CLM01>ABC", "CTX*CLM01:ABC"}),
       Concat({{"", kTitle},
               kHeader,
               {" Pos: 2 Sub-Pos: 1  Reason: Invalid code value", " Pos: 2:1  Reason: Invalid code value",
                " Claim Identifier: ABC", "", "Context: CLM01:ABC", ""}}),
       "window text"},
      {"an ISA of 105 characters: its last character separates components, no terminator",
       kISA.substr(0, 105) + "\nGS*FA*S*R*20240307\nAK1*HC*5\nIK4*2:1*66*7\nIK5*A\n",
       Concat({{"", kTitle},
               kHeader,
               {" Pos: 2 Sub-Pos: 1  Reason: Invalid code value", "Batch Status: Accepted"}}),
       "window text"},
      {"lines before the first ISA are passed over",
       "TA1*1*2*3*R*024~\nIK5*R~\n" + X12Lines({"TA1*1*2*3*A*000"}),
       {"", kTitle, "", "File Status: Accepted but may contain errors", ""},
       "window text"},
  };
  return cases;
}

TEST_F(ReportView, a999BecomesItsReportInItsColour) {
  for (const Report999& c : Reports999()) {
    SCOPED_TRACE(c.name);
    // The colour has to be reset for each case. An accepted report leaves the colour as it finds
    // it, so after a red case it would be seen as red and its "window text" check would fail.
    inbox->reFile->SetTextColor(reportcolor::WindowText());
    inbox->reFile->SetText(c.stored);
    // Called directly, without the loader, so that an exception would reach the test instead of
    // becoming a message.
    inbox->Convert999();
    EXPECT_EQ(Shown(), c.report);
    EXPECT_EQ(Colour(), c.colour);
  }
}

TEST_F(ReportView, a999WithWhiteSpaceAfterItsTerminatorsAndPaddingAfterItsLastSegmentShowsTheSameReport) {
  // The NUL is built by count, because a string made from the literal "\0" would be empty. In the
  // last fill the space also ends the hex escape, which would otherwise take in any hex digits
  // after it.
  for (const std::string& fill : {std::string(" "), std::string("\t"), std::string(1, '\0'), std::string("\x1A \t")}) {
    for (const Report999& c : Reports999()) {
      // The fill is named by its character code, since NUL and 0x1A cannot be read in a trace: 32
      // is the space, 9 the tab, 0 the NUL and 26 the 0x1A.
      SCOPED_TRACE(std::string(c.name) + " with fill " + std::to_string(fill[0]));
      std::string stored;
      // The fill goes in after the line end, so it stands before the next segment: "~\nGS*FA"
      // becomes "~\n GS*FA". The converter has to skip it to recognise the segment's name.
      for (const char ch : c.stored) stored += std::string(1, ch) + (ch == '\n' || ch == '\r' ? fill : "");
      // Sixteen NULs, a 0x1A and a line of white space after the last segment. None of it may add
      // a line to the report or be taken for a segment that is too short.
      stored += std::string(16, '\0') + "\x1A\n \t\n";
      inbox->reFile->SetTextColor(reportcolor::WindowText());
      inbox->reFile->SetText(stored);
      inbox->Convert999();
      EXPECT_EQ(Shown(), c.report);
      EXPECT_EQ(Colour(), c.colour);
    }
  }
}

// How much a segment needs depends on its name. IK3*NM1 alone is enough for a line in the table
// above, while AK3*NM1*8*2000 stops the report. A TA1 is tried twice: once without its status, and
// once with status R but without the note code that a rejection shows.
TEST_F(ReportView, a999SegmentShortOfAnElementItsLineNeedsStopsTheReportAndKeepsItsColour) {
  // Each follows a rejected set, so the red stays, and is followed by lines never reached.
  for (const char* segment : {"GS*FA*S*R", "AK1*HC", "AK2*837", "AK3*NM1*8*2000", "AK4*1*2", "AK9*R*1*1",
                              "TA1*000000001*240307*0905", "TA1*000000001*240307*0905*R", "IK3", "IK4", "CTX",
                              "IK5"}) {
    SCOPED_TRACE(segment);
    inbox->reFile->SetTextColor(reportcolor::WindowText());
    inbox->reFile->SetText(X12Lines({"IK5*R", segment, "TA1*1*2*3*A*000"}));
    // The converter lets the exception out to its caller; the loader turns it into a message, as
    // the last test shows.
    EXPECT_THROW(inbox->Convert999(), std::exception);
    // What was written before the short segment stays in the view, and the short segment leaves no
    // half-finished line.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", kTitle, "Batch Status: REJECTED"}));
    EXPECT_EQ(Colour(), "rejected (red)");
  }
  for (const std::string& isa : {std::string("ISA"), kISA.substr(0, 60)}) {  // cut before its date
    // The colour is not reset here because these two cases do not check it.
    inbox->reFile->SetText(isa + "\n");
    EXPECT_THROW(inbox->Convert999(), std::exception);
    // One empty line and no title: when the ISA cannot be read, the report stops before its title
    // is written.
    EXPECT_EQ(Shown(), std::vector<std::string>{""});
  }
}

TEST_F(ReportView, aRejected999ThroughTheLoaderEndsWithTheMessageAndTheLinesSoFar) {
  // The short segment is the bare IK4 at the end. The set's rejection comes before it, so there is
  // a red colour and a status line that the failure could lose.
  Catalogued("SHORT.999", "999", X12Lines({"GS*FA*S*R*20240307", "AK1*HC*5", "IK5*R", "IK4"}).c_str());
  View("SHORT.999");
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"An Error Occured in viewing the file " + gReportDir + "SHORT.999"});
  // The loader adds its message but leaves the unfinished report in the view; it does not go back
  // to the file's own text.
  EXPECT_EQ(Shown(), Concat({{"", kTitle}, kHeader, {"Batch Status: REJECTED"}}));
  EXPECT_EQ(Colour(), "rejected (red)");
}

}  // namespace
