// The 277CA report with the claim status texts of code tables made by the test (and fetched
// from an update service on 127.0.0.1 when one is missing), and the 27S report with its TMHP
// rules and the billed amount.
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>

#include "ReportViewFixture.h"
#include "fixtures/HttpTestServer.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Registry.h"
#include "remittance/EraCodeTables.h"
#include "remittance/EraViewerWindow.h"
#include "shell/UpdateSettings.h"

namespace {

using namespace reportviewtest;
using codetables::CodeTable;

const std::string kTitle277 = "\t\t277CA Health Care Claim Acknowledgement";
const std::string kTitle27S = "\t\t27S Health Care Claim Response Notification";
// Written with parentheses on purpose: with braces this would be a string of two characters, the
// one with code 87 and a dash.
const std::string kDashes(87, '-');

// Makes one interchange out of lists of segments, so that ready-made lists can be mixed with
// segments written in place. The segments are given without terminators; the ISA has its own and
// gets a line end alone.
std::string Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::string out = kISA + "\n";
  for (const auto& p : parts)
    for (const std::string& s : p) out += s + "~\n";
  return out;
}

// The five code tables; only the claim status ones have codes the reports look for.
std::vector<CodeTable> CodeTables() {
  // The unknown-code case relies on Z9 and 999 being absent here, so neither may be added. The
  // first two tables and the last need a row for a complete set, but no expected report shows
  // their texts.
  return {
      {kERAadjReasons, {"Code", "Description"}, {{"45", "Charge exceeds fee schedule"}}},
      {kERAMOAREMARKS, {"Code", "Description"}, {{"N130", "Consult plan benefits"}}},
      {kClaimStatusCategoryCodes,
       {"Code", "Description"},
       {{"A1", "Acknowledgement/Receipt"},
        {"A2", "Acknowledgement/Acceptance into adjudication system"},
        {"A7", "Acknowledgement/Rejected for Invalid Information"}}},
      {kClaimStatusCodes,
       {"Code", "Description"},
       {{"20", "Accepted for processing."},
        {"21", "Missing or invalid information."},
        {"562", "Entity's National Provider Identifier (NPI)."}}},
      {kEDICodeDescriptions, {"Code", "Description", "Category"}, {{"41", "Submitter", "Entity"}}},
  };
}

// Adds the code tables to the report fixture, so that a 277CA can be converted without any
// download. Tests that need a table to be missing drop it themselves.
class ClaimStatusView : public ReportView {
 protected:
  // The tables are stored first and the inbox is pointed at them afterwards, so they exist by the
  // time it looks.
  ClaimStatusView() {
    db::Connection c(gReportRoot);
    codetables::StoreTables(c, CodeTables(), false);
    inbox->PointCodeTables();
  }
  // Uses a connection of its own, closed on return, so the table is gone before the inbox next
  // looks for it.
  void DropTable(const std::string& table) {
    db::Connection c(gReportRoot);
    c.DropTable(table);
  }
  // The 277CA starts its report black; where the window text is black too (the offscreen
  // platform's), the loader's colour and the converter's are the same.
  std::string Colour() const {
    // Black is asked about first, because the fixture's names for colours could otherwise report
    // it as the window text on a platform where the two are equal.
    return inbox->reFile->TextColor() == reportcolor::Black ? "black" : Signal(inbox->reFile->TextColor());
  }
  // Converts the stored lines from a colour that no converter sets, so that every colour seen is
  // the converter's.
  void Convert(const std::string& stored, void (TfrmPostTransmit::*converter)()) {
    inbox->reFile->SetTextColor(QColor(0, 128, 0));
    inbox->reFile->SetText(stored);
    (inbox.get()->*converter)();
  }
};

// ---------------------------------------------------------------------------------------------
// 277CA

struct Public277 {
  const char* file;
  // The upper-case name that intake gives the file, needed to open it from the inbox.
  const char* stored;
  std::vector<std::string> report;
};

TEST_F(ClaimStatusView, thePublic277CAFilesTakenInShowTheirClaimsWithTheCodeTexts) {
  // The header shows 125.0 and the claim 125, so amounts are not brought to one form. The type of
  // bill shares the line of the billed amount and is left out altogether when there is none, as in
  // the first file.
  const std::vector<Public277> cases = {
      {"277CA_accepted__imsweb.txt", "277CA_ACCEPTED__IMSWEB.TXT",
       {"", kTitle277, "",
        " Date Time:\t03-11-11 : 10:08\t\tInterchange: 000014420\tBilled Amount: 125.0",
        " Sender:\tNYSDOH, (141797357)\t\t   Receiver: \tA NY MD GROUP, (ETIN)",
        " Batch ID:\t000000674\t\t\t\t837 Batch ID: 000000674", kDashes,
        " Provider: IMA OCTOR (1234567890)\t\t", kDashes,
        "  Patient:\tTPATIENT, THEBE\t\tMemberID:\tLL99999X\tAccount: 5781",
        "   Claim:\t\t\tDOS: 01-01-1001\t\t\t\tStatus: Accepted", "   Billed Amount: 125",
        "Status Category: A2 Acknowledgement/Acceptance into adjudication system",
        "Status Code: 20 Accepted for processing."}},
      // Its components are separated by "|"; its claim is accepted with a status of rejection.
      {"277CA_rejected__imsweb.txt", "277CA_REJECTED__IMSWEB.TXT",
       {"", kTitle277, "",
        " Date Time:\t03-11-11 : 05:12\t\tInterchange: 000001120\tBilled Amount: 199.14",
        " Sender:\tNYSDOH, (141797357)\t\t   Receiver: \tTEST, TEST(ETIN)",
        " Batch ID:\t11200001\t\t\t\t837 Batch ID: 11200001", kDashes,
        " Provider:  PROVLNAME (123456789)\t\t", kDashes,
        "  Patient:\tCLILNAME, CLIFNAME\t\tMemberID:\tXX99999X\tAccount: 3920394930203",
        "   Claim:\t\t\tDOS: 03-11-2009\t\t\t\tStatus: Accepted", "   Billed Amount: 199.14\t\tType of Bill: 731",
        "Status Category: A7 Acknowledgement/Rejected for Invalid Information",
        "Status Code: 562 Entity's National Provider Identifier (NPI)."}},
  };
  for (const Public277& c : cases) {
    SCOPED_TRACE(c.file);
    // Goes through intake, so the test also needs the file to be recognised as a 277CA; otherwise
    // another converter would make the report.
    inbox->AddFile(Waiting(c.file, fixtures::ReadAll(FixtureFile(c.file))), false, false, "");
    View(c.stored);
    EXPECT_EQ(Shown(), c.report);
    EXPECT_EQ(Colour(), "black");
    // The converter opens both lookup tables for the texts and has to close them again before it
    // returns.
    EXPECT_FALSE(inbox->tblClaimStatusCode.Active());
    EXPECT_FALSE(inbox->tblClaimStatusCatCode.Active());
  }
  EXPECT_TRUE(answers.Texts().empty());
}

// The acknowledgment of the fixtures up to its provider: a payer, a clearinghouse with batch
// BATCH7 and a batch status, a provider; then the claims given.
std::string Ack277(const std::string& batchStatus, std::initializer_list<std::vector<std::string>> claims) {
  // The batch status is the STC of the clearinghouse's level, and its amount becomes the one in
  // the header: STC*A1:20*20240307*WQ*150 gives "Billed Amount: 150". The claims' own amounts
  // stand in their blocks and are not added up.
  std::string out = Joined({{"GS*HN*S*R*20240307*0905*1*X*005010X214", "ST*277*0001*005010X214",
                             "BHT*0085*08*B1*20240307*0905*TH", "HL*1**20*1", "NM1*PR*2*PAYER*****PI*P1",
                             "TRN*1*T1", "HL*2*1*21*1", "NM1*41*2*CLEARING*****46*C1", "TRN*2*BATCH7",
                             batchStatus, "HL*3*2*19*1", "NM1*85*1*WELBY*MARCUS****XX*1234567893", "TRN*1*P1"}});
  // Levels 1 to 3 are the payer, the clearinghouse and the provider, so the first claim is
  // HL*4*3*PT and the second HL*5*3*PT, both below the provider.
  int level = 4;
  for (const auto& claim : claims) {
    out += "HL*" + std::to_string(level++) + "*3*PT~\n";
    for (const std::string& s : claim) out += s + "~\n";
  }
  // The SE closes the last claim, which has no further HL after it.
  return out + "SE*30*0001~\nGE*1*1~\nIEA*1*000000001~\n";
}

// The header down to the provider. The batch appears twice: the first can be replaced by the
// caller, for the partner that takes it from the file name, while the 837 Batch ID stays BATCH7
// from the TRN.
std::vector<std::string> Top277(const std::string& billed, const std::string& batch = "BATCH7") {
  return {"", kTitle277, "",
          " Date Time:\t03-07-24 : 09:05\t\tInterchange: 000000001\tBilled Amount: " + billed,
          " Sender:\tPAYER, (P1)\t\t   Receiver: \tCLEARING, (C1)",
          " Batch ID:\t" + batch + "\t\t\t\t837 Batch ID: BATCH7", kDashes,
          " Provider: MARCUS WELBY (1234567893)\t\t"};
}

// Has a segment for each field of a claim's block: name and member, account, status with codes and
// amount, claim number, type of bill and date of service. Other cases leave some of them out to
// see the fields empty.
const std::vector<std::string> kJane = {"NM1*QC*1*DOE*JANE****MI*M1", "TRN*2*ACC1", "STC*A2:20*20240307*WQ*100",
                                        "REF*D9*CLM1", "REF*BLT*131", "DTP*472*D8*20240301"};
// The block kJane gives. The D8 date 20240301 is shown as 03-01-2024, and A2:20 is looked up as
// category A2 and status code 20 in two different tables.
std::vector<std::string> JaneBlock(const std::string& status = "Accepted") {
  return {kDashes,
          "  Patient:\tDOE, JANE\t\tMemberID:\tM1\tAccount: ACC1",
          "   Claim:\tCLM1\t\tDOS: 03-01-2024\t\t\t\tStatus: " + status,
          "   Billed Amount: 100\t\tType of Bill: 131",
          "Status Category: A2 Acknowledgement/Acceptance into adjudication system",
          "Status Code: 20 Accepted for processing."};
}

// Where each tab of a line ends against where the text before it ends, the line laid out as the
// report view lays it out: in its font, with its tab stops.
std::vector<qreal> TabWidths(const ui::RichEdit& view, const std::string& line) {
  const QString text = QString::fromStdString(line);
  // Takes the font the view has at the moment of the call, so the font must be set before
  // measuring.
  QTextLayout layout(text, view.font());
  // The tab stops are part of the document's text option. Without this the layout would measure
  // with its own default stops and say nothing about the view.
  layout.setTextOption(view.document()->defaultTextOption());
  layout.beginLayout();
  QTextLine laid = layout.createLine();
  // Wide enough that the line cannot wrap. One line is created, so tabs that wrapped onto a second
  // would be measured wrongly.
  laid.setLineWidth(1e6);
  layout.endLayout();
  std::vector<qreal> widths;
  // A tab is one character of the text, so the distance between the cursor positions before and
  // after it is the gap it makes.
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == QLatin1Char('\t')) widths.push_back(laid.cursorToX(i + 1) - laid.cursorToX(i));
  return widths;
}

TEST_F(ClaimStatusView, everyTabOfTheReportKeepsItsFieldsApartAtEveryFontSize) {
  // The interchange and the billed amount of a clerk's report, whose header ran together
  // ("Interchange: 000000902Billed Amount: 3033") where a stop fell just after the number.
  std::string stored = Ack277("STC*A1:20*20240307*WQ*3033",
                              {{"NM1*QC*1*DOE*JANE****MI*M1", "TRN*2*ACC1", "STC*A2:20*20240307*WQ*3033",
                                "REF*D9*CLM1", "DTP*472*D8*20240301"}});
  // Finds the control number in the ISA, the first place where it stands between two asterisks;
  // the one in the IEA ends with "~" and does not match. The replacement has the same eleven
  // characters, so the fixed positions of the ISA do not move.
  stored.replace(stored.find("*000000001*"), 11, "*000000902*");
  // A tab stop can fall just behind a text at one size and well clear of it at another, so a
  // single size would prove little.
  for (int size = 6; size <= 16; ++size) {
    SCOPED_TRACE("font size " + std::to_string(size));
    // The font comes as the font dialog or the inbox settings give it.
    inbox->reFile->setFont(QFont("Courier New", size));
    Convert(stored, &TfrmPostTransmit::Convert277CA);
    // The fourth line is read next, so the report must be at least that long; an empty view would
    // also let the loop over the tabs pass without checking anything.
    ASSERT_GT(inbox->reFile->Count(), 4);
    EXPECT_EQ(inbox->reFile->Line(3),
              " Date Time:\t03-07-24 : 09:05\t\tInterchange: 000000902\tBilled Amount: 3033");
    // The least gap accepted is the width of one space in the current font. The small allowance of
    // 0.01 below is for rounding in the layout.
    const qreal character = QFontMetricsF(inbox->reFile->font()).horizontalAdvance(QLatin1Char(' '));
    for (int i = 0; i < inbox->reFile->Count(); ++i)
      for (qreal width : TabWidths(*inbox->reFile, inbox->reFile->Line(i)))
        EXPECT_GE(width, character - 0.01) << inbox->reFile->Line(i);
  }
}

struct Report277 {
  const char* name;
  std::string stored;
  std::vector<std::string> report;
  const char* colour;
};

// Runs the converter on acknowledgments that differ from the accepted one in a few segments, and
// compares the whole report, so a change in a shared line shows up in several cases.
TEST_F(ClaimStatusView, a277CABecomesItsReportInItsColour) {
  const std::string accepted = "STC*A1:20*20240307*WQ*150";
  // The status word follows the third element of the STC, not the category: WQ is Accepted even
  // with Z9, U is Rejected and XX is Unknown. One U, in the batch or in a claim, turns the report
  // red. In the expected reports, claims parted by an HL have an empty line between their blocks
  // and those parted by an SE have none. A D8 date is rewritten, while the RD8 range
  // 20240301-20240302 is shown as it stands.
  const std::vector<Report277> cases = {
      {"accepted claims stay black", Ack277(accepted, {kJane}), Concat({Top277("150"), JaneBlock()}), "black"},
      {"a claim rejected turns the whole report red",
       Ack277(accepted, {{"NM1*QC*1*DOE*JANE****MI*M1", "TRN*2*ACC1", "STC*A7:21:85*20240307*U*100",
                          "REF*D9*CLM1"}}),
       Concat({Top277("150"),
               {kDashes, "  Patient:\tDOE, JANE\t\tMemberID:\tM1\tAccount: ACC1",
                "   Claim:\tCLM1\t\tDOS: \t\t\t\tStatus: Rejected", "   Billed Amount: 100",
                "Status Category: A7 Acknowledgement/Rejected for Invalid Information",
                "Status Code: 21 Missing or invalid information."}}),
       "rejected (red)"},
      {"a batch rejected turns it red though its claims are accepted",
       Ack277("STC*A7:562:85*20240307*U*150", {kJane}), Concat({Top277("150"), JaneBlock()}), "rejected (red)"},
      {"codes the tables do not have, and an STC01 without status or entity code",
       Ack277(accepted, {{"NM1*QC*1*DOE*JANE****MI*M1", "STC*Z9:999:85*20240307*WQ*10", "SE*1*1",
                          "NM1*QC*1*ROE*RICH****MI*M2", "STC*A1*20240307*WQ*11", "SE*1*1",
                          "NM1*QC*1*POE*PAT****MI*M3", "STC*A1:20*20240307*XX*12"}}),
       Concat({Top277("150"),
               {kDashes, "  Patient:\tDOE, JANE\t\tMemberID:\tM1\tAccount: ", "   Claim:\t\t\tDOS: \t\t\t\tStatus: Accepted",
                "   Billed Amount: 10", "Status Category: Unknown - Z9", "Status Code: Unknown - 999", kDashes,
                "  Patient:\tROE, RICH\t\tMemberID:\tM2\tAccount: ", "   Claim:\t\t\tDOS: \t\t\t\tStatus: Accepted",
                "   Billed Amount: 11", "Status Category: A1 Acknowledgement/Receipt", "Status Code: Unknown - ",
                kDashes, "  Patient:\tPOE, PAT\t\tMemberID:\tM3\tAccount: ",
                "   Claim:\t\t\tDOS: \t\t\t\tStatus: Unknown", "   Billed Amount: 12",
                "Status Category: A1 Acknowledgement/Receipt", "Status Code: 20 Accepted for processing."}}),
       "black"},
      {"a service line's status, amount and message replace the claim's in its block",
       Ack277(accepted, {Concat({kJane, {"SVC*HC:99213*40*40****1", "STC*A7:21*20240307*U*40********LINE ONE BAD",
                                         "REF*FJ*1", "DTP*472*RD8*20240301-20240302"}})}),
       Concat({Top277("150"),
               {kDashes, "  Patient:\tDOE, JANE\t\tMemberID:\tM1\tAccount: ACC1",
                "   Claim:\tCLM1\t\tDOS: 20240301-20240302\t\t\t\tStatus: Rejected",
                "   Billed Amount: 40\t\tType of Bill: 131",
                "Status Category: A7 Acknowledgement/Rejected for Invalid Information",
                "Status Code: 21 Missing or invalid information.", "STC12 Message: LINE ONE BAD"}}),
       "rejected (red)"},
      {"a second claim without a type of bill, account or claim shows the first one's",
       Ack277(accepted, {kJane, {"NM1*QC*1*ROE*RICH****MI*M2", "STC*A2:20*20240307*WQ*70", "REF*BT*X"}}),
       Concat({Top277("150"), JaneBlock(), {""},
               {kDashes, "  Patient:\tROE, RICH\t\tMemberID:\tM2\tAccount: ACC1",
                "   Claim:\tCLM1\t\tDOS: 03-01-2024\t\t\t\tStatus: Accepted", "   Billed Amount: 70\t\tType of Bill: 131",
                "Status Category: A2 Acknowledgement/Acceptance into adjudication system",
                "Status Code: 20 Accepted for processing."}}),
       "black"},
  };
  for (const Report277& c : cases) {
    SCOPED_TRACE(c.name);
    // Convert starts from green, so "black" here means that the converter set black itself.
    Convert(c.stored, &TfrmPostTransmit::Convert277CA);
    EXPECT_EQ(Shown(), c.report);
    EXPECT_EQ(Colour(), c.colour);
  }
  // Unknown codes are shown in the report as "Unknown - 999" and must not raise a message.
  EXPECT_TRUE(answers.Texts().empty());
}

// With this partner the first Batch ID is the part of the name between its first and second dots.
// A name with a single dot has no such part and leaves the field empty, and "A.1.2.277CA" gives
// "1".
TEST_F(ClaimStatusView, TMHPsBatchIDIsTheMiddleOfTheFileName) {
  gPartner = "TMHP";
  const std::string stored = Ack277("STC*A1:20*20240307*WQ*150", {kJane});
  for (const auto& [name, batch] : std::vector<std::pair<std::string, std::string>>{
           {"A.12345.277CA", "12345"}, {"A.277CA", ""}, {"A.1.2.277CA", "1"}, {"A..277CA", ""}}) {
    SCOPED_TRACE(name);
    // The loader has to be used here, because the batch comes from the file's name, which the
    // converter cannot find in the text.
    Catalogued(name, "277CA", stored.c_str());
    View(name);
    EXPECT_EQ(Shown(), Concat({Top277("150", batch), JaneBlock()}));
  }
  // The same file under another partner goes back to BATCH7 from the TRN, so the name rule belongs
  // to the partner and not to the file.
  gPartner = "CLAIMMD";
  View("A.12345.277CA");
  EXPECT_EQ(Shown(), Concat({Top277("150"), JaneBlock()}));
}

// The update service is a local server with the complete set of tables. The inbox has to notice
// the missing table, call its hook, and then find the new table within the same view.
TEST_F(ClaimStatusView, aMissingCodeTableIsFetchedFromTheUpdateServiceFirst) {
  // Two directories: one where the program believes it is installed, one that the server hands
  // out.
  fixtures::TempDir program, site;
  os::ScopedExecutablePath exe{program.file("pavrin")};
  fixtures::HttpTestServer server{site.path().string()};
  // Written below the server's root, at the path where the update looks for the set.
  codetables::WriteSet(site.dir() + "updates5/data/", CodeTables());
  // A global that outlives the test, which is why the default is put back at the end.
  gUpdatePort = server.Port();
  os::Registry(registry.file()).WriteString(kUpdateHostKey, kUpdateHostValue, "127.0.0.1");
  Tfrm835View viewer;
  // The hook holds the viewer by reference, and the inbox belongs to the fixture and lives longer.
  // No 277CA may be viewed after this test's locals are gone.
  inbox->UpdateERASupport = [&] { viewer.UpdateERASupport(); };
  DropTable(kClaimStatusCodes);

  const std::string stored = Ack277("STC*A1:20*20240307*WQ*150", {kJane});
  Catalogued("A.277", "277CA", stored.c_str());
  View("A.277");

  // The report itself shows that the table is back: "20 Accepted for processing." can be read only
  // from the table dropped above.
  EXPECT_EQ(Shown(), Concat({Top277("150"), JaneBlock()}));
  // Shows that the table came from the server and was not simply still there.
  EXPECT_FALSE(server.Requests().empty());
  EXPECT_TRUE(answers.Texts().empty());
  gUpdatePort = kUpdatePortDefault;
}

// Unlike the 999, this report is all or nothing: when it fails, the lines already made give way to
// the file's own text, and one message tells the reason.
TEST_F(ClaimStatusView, whenTheReportCannotBeMadeTheFileIsShownAsReceivedWithWhy) {
  fixtures::TempDir program;
  os::ScopedExecutablePath exe{program.file("pavrin")};
  Tfrm835View viewer;
  // A port on which nothing listens, so the download fails at once and without leaving the
  // machine.
  gUpdatePort = fixtures::UnusedLoopbackPort();
  os::Registry(registry.file()).WriteString(kUpdateHostKey, kUpdateHostValue, "127.0.0.1");
  const std::string accepted = "STC*A1:20*20240307*WQ*150";
  struct Case {
    const char* what;
    // Runs after the tables have been restored and just before the conversion, so a case can take
    // away what it needs missing.
    std::function<void()> arrange;
    std::string stored;
    const char* why;  // a part of the message
    const char* colour;
  };
  // The first two cases fail over the tables, the others over segments that are too short. The
  // interchange cut to 80 characters ends before its thirteenth element, the control number.
  const std::vector<Case> cases = {
      {"a missing table and the update service stopped",
       [&] {
         DropTable(kClaimStatusCategoryCodes);
         inbox->UpdateERASupport = [&] { viewer.UpdateERASupport(); };
       },
       Ack277(accepted, {kJane}), "could not be downloaded", "black"},
      {"a missing table and no download to be had",
       [&] {
         DropTable(kClaimStatusCodes);
         inbox->UpdateERASupport = nullptr;
       },
       Ack277(accepted, {kJane}), "cannot be downloaded", "black"},
      {"a claim's reference without its value, after a rejection", [] {},
       Ack277(accepted, {{"NM1*QC*1*DOE*JANE****MI*M1", "STC*A7:21*20240307*U*100", "REF*D9"}}),
       "has no element 2", "rejected (red)"},
      {"a patient without the kind of name", [] {}, Ack277(accepted, {{"NM1"}}), "has no element 1", "black"},
      {"an interchange without its control number", [] {}, kISA.substr(0, 80) + "\n", "has no element 13", "black"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {  // the tables as a workstation has them
      // The inner block closes this connection before the case's own step opens another to drop a
      // table.
      db::Connection tables(gReportRoot);
      // Undoes the drop of the case before. Without it the later cases would fail over a missing
      // table instead of their short segments.
      codetables::StoreTables(tables, CodeTables(), false);
    }
    c.arrange();
    // The messages add up over the cases, so the new one is recognised by the count going up by
    // one.
    const std::size_t before = answers.Texts().size();
    // The converter is called directly and handles the failure itself; an exception let out here
    // would end the test.
    Convert(c.stored, &TfrmPostTransmit::Convert277CA);
    // Compared with the lines of the input, so neither the title nor a finished claim may remain
    // in the view.
    EXPECT_EQ(Shown(), LinesOf(c.stored));
    // The colour is not taken back with the report: a rejection read before the failure leaves the
    // file's text red.
    EXPECT_EQ(Colour(), c.colour);
    // An assertion, because the last message is read next and there must be one.
    ASSERT_EQ(answers.Texts().size(), before + 1);
    const std::string said = answers.Texts().back();
    EXPECT_TRUE(said.starts_with("The 277CA report is shown as it was received: ")) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    // The tables have to be closed on the way out of a failure too, not only after a finished
    // report.
    EXPECT_FALSE(inbox->tblClaimStatusCode.Active());
    EXPECT_FALSE(inbox->tblClaimStatusCatCode.Active());
  }
  gUpdatePort = kUpdatePortDefault;
}

// ---------------------------------------------------------------------------------------------
// 27S

// A response of two claims: the payer and the provider with its address, the header at the
// second level, then each claim's values before the level or trailer that shows them.
std::vector<std::string> Response27S() {
  // The first HL*n that is not level 1 brings out the header, so the address of the second claim,
  // 9 OTHER RD, comes too late to appear in it. HL*3 brings out the first claim and the SE the
  // second. The bare STC*X leaves the status and amount read just before it in place.
  return {"GS*HN*TMHP*SUB1*20240307*0905*1*X*005010X214", "ST*277*0001", "BHT*0085*08*20240307ABCDEFGHIJ*20240307*0905*TH",
          "HL*1**20*1", "NM1*PR*2*TMHP", "REF*XX*1234567893", "PRV*BI*ZZ*207Q00000X", "N3*100 MAIN ST*SUITE 2",
          "N4*AUSTIN*TX*78701", "HL*2*1*21*1",
          "NM1*QC*1*DOE*JANE****MI*M1", "TRN*2*TRACE1", "STC*PR001*20240307*WQ*12345", "REF*EA*CLM1", "REF*EJ*ACC1",
          "REF*1K*ICN1*000000000000000000000000", "DTP*150*D8*20240301", "HL*3*2*PT",
          "NM1*QC*1*ROE", "TRN*2*TRACE2", "STC*01601*20240307*U*5", "STC*X", "REF*EA*CLM2", "REF*1K*ICN2",
          "N3*9 OTHER RD", "DTP*150*D8*20240302", "SE*20*0001", "GE*1*1"};
}

// The two arguments are what the partner's rule makes of the BHT's third element,
// 20240307ABCDEFGHIJ: the date part and the rest for TMHP, or nothing and the whole for others.
// The amounts 12345 and 5 are in cents and appear as 123.45 and 0.05.
std::vector<std::string> Report27S(const std::string& batch, const std::string& fileID) {
  return {"", kTitle27S, "", "",
          " Date Time:\t03-07-24 : 09:05\t\tInterchange: 000000001", " Sender:\tTMHP\t\t   Receiver: SUB1",
          " Batch ID:\t" + batch + "\t\t\t     FileID: " + fileID, "",
          " Provider:\t1234567893\t\tTaxonomy:\t207Q00000X", "\t\t100 MAIN ST", "\tSUITE 2", "\t\tAUSTIN, TX 78701",
          "", "", kDashes, "   Patient:\tDOE, JANE\t\tMemberID:\tM1\tAccount:\tACC1",
          "     Claim:\tCLM1\t\tDOS: 03-01-2024\t\t      ICN:\tICN1",
          " Trace Num:\tTRACE1\tBilled Amount: 123.45\tStatus: Accepted",
          "",
          "",
          "",
          kDashes,
          "   Patient:\t\t\tMemberID:\tM1\tAccount:\tACC1",
          "     Claim:\tCLM2\t\tDOS: 03-02-2024\t\t      ICN:\tICN2",
          "Split ICN:\t",
          " Trace Num:\tTRACE2\tBilled Amount: 0.05\tStatus: Rejected, BILLING PROVIDER NPI/API TO TPI "
          "COMBINATION "
          "OR NPI/API INFORMATION IS INVALID"};
}

TEST_F(ClaimStatusView, a27SBecomesItsReportForTMHPAndOtherPartnersWithoutAColour) {
  // Cuts the ISA after its 105th character, so it has a component separator but no terminator, and
  // the converter must fall back on the line ends.
  std::string unterminated = kISA.substr(0, 105) + "\n";  // segments ended by the line alone
  for (const std::string& s : Response27S()) unterminated += s + "\n";
  struct Case {
    const char* partner;
    std::string stored;
    std::vector<std::string> report;
  };
  // The first two cases expect the same report, which shows that the way segments end makes no
  // difference. The third differs in the partner alone.
  const std::vector<Case> cases = {
      {"TMHP", Joined({Response27S()}), Report27S("20240307", "ABCDEFGHIJ")},
      {"TMHP", unterminated, Report27S("20240307", "ABCDEFGHIJ")},
      {"CLAIMMD", Joined({Response27S()}), Report27S("", "20240307ABCDEFGHIJ")},
  };
  for (const Case& c : cases) {
    // The cut ISA is one character short of the whole, so the test for the beginning tells the two
    // TMHP cases apart in the trace.
    SCOPED_TRACE(std::string(c.partner) + (c.stored.starts_with(kISA) ? " terminated" : " unterminated"));
    gPartner = c.partner;
    // Two starting colours are needed: with one, a converter that happened to set that very colour
    // would pass. The second claim is rejected, and even that must not turn the view red.
    for (const QColor& colour : {reportcolor::WindowText(), reportcolor::Rejected}) {
      inbox->reFile->SetTextColor(colour);
      inbox->reFile->SetText(c.stored);
      inbox->Convert27S();
      EXPECT_EQ(Shown(), c.report);
      EXPECT_EQ(inbox->reFile->TextColor(), colour);
    }
  }
}

TEST_F(ClaimStatusView, a27SSegmentShortOfAnElementEndsTheReportThroughTheLoader) {
  gPartner = "TMHP";
  // HL*3 brings out the first claim while its values are complete. The bare REF*EA after it has no
  // value to read and stops the report before HL*4.
  Catalogued("SHORT.27S", "27S", Joined({{"GS*HN*TMHP*SUB1*20240307", "TRN*2*T1", "STC*PR001*20240307*WQ*100",
                                          "HL*3*2*PT", "REF*EA", "HL*4*3*PT"}})
                                     .c_str());
  View("SHORT.27S");
  // As with the 999, the converter lets the failure out and the loader reports it, leaving the
  // lines made so far.
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"An Error Occured in viewing the file " + gReportDir + "SHORT.27S"});
  ASSERT_GE(Shown().size(), 2u);
  // The last line is that of the finished claim, with 100 cents shown as 1.00, so nothing was
  // added for the claim that failed.
  EXPECT_EQ(Shown().back(), " Trace Num:\tT1\tBilled Amount: 1.00\tStatus: Accepted");
}

// The function is static and works on its argument alone, so no fixture, view or database is
// needed.
TEST(Amount27S, isTheAmountInDollarsWhateverWayTheFileWritesIt) {
  // The thirty-digit amount does not fit a 64-bit integer and would lose digits in a double, so
  // the result has to be made from the text. Short amounts are filled with zeros, so "5" becomes
  // "0.05"; leading zeros go, and a zero amount loses its minus sign. An input with anything but
  // digits, one leading minus and one point comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      // Without a decimal point the last two digits are cents.
      {"12345", "123.45"}, {"12", "0.12"}, {"5", "0.05"}, {"0", "0.00"}, {"100", "1.00"},
      {"0012345", "123.45"}, {"-5", "-0.05"}, {"-12345", "-123.45"}, {"-0", "0.00"},
      {"123456789012345678901234567890", "1234567890123456789012345678.90"},
      // With one it is already in dollars: two decimals at least, never rounded.
      {"12.50", "12.50"}, {"12.5", "12.50"}, {"12.", "12.00"}, {".5", "0.50"}, {"12.505", "12.505"},
      {"-3.2", "-3.20"}, {"007.10", "7.10"}, {"-0.00", "0.00"},
      // Anything else is shown as the file has it.
      {"", ""}, {".", "."}, {"-", "-"}, {"1.2.3", "1.2.3"}, {"12A", "12A"}, {"1,234", "1,234"}, {"+5", "+5"},
      {" 5", " 5"}, {"--5", "--5"},
  };
  // The input is put in quotes in the failure text, so that the empty one and the one with a
  // leading space can be told apart.
  for (const auto& [in, out] : cases) EXPECT_EQ(TfrmPostTransmit::Amount27S(in), out) << '"' << in << '"';
}

}  // namespace
