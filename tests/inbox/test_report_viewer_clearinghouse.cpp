// The clearinghouses' own reports: the batch report (EBR), the batch and claim report (IBR), the
// claim status report (DPR), the PRACTICEINSIGHT response (RSP) and the CAREVU claim export,
// each viewed from the inbox and converted on small hand-written reports beside the full report
// and colour; the customer ID their headers carry; records too short or oddly quoted.
#include <stdexcept>

#include "ReportViewFixture.h"

namespace {

using namespace reportviewtest;

// Separator rows are compared character by character, so their lengths count: 90 dashes open a
// claim in the EBR and IBR and an account in the RSP, 87 dashes close a claim in the DPR, and 94
// stars head an IBR batch.
const std::string kDashes90(90, '-');
const std::string kDashes87(87, '-');
const std::string kStars94(94, '*');

// The count must not be negative, since the cast would turn it into a huge length.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A line end follows the last line too, so a file built here closes with a newline, and the
// expected saved export does as well.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A report converted on its own: the partner set, the view holding the file, the converter run.
struct ConvertCase {
  // Shown in the failure trace, so it says which case of the table broke.
  const char* name;
  const char* partner;
  std::string file;
  std::vector<std::string> report;
  // The name that Colour() gives for the text colour, not a colour value.
  const char* colour;
};

class ClearinghouseReport : public ReportView {
 protected:
  // Runs one converter over a table of cases on the same inbox, so partner, colour and text are
  // set anew for each case before the call. The converter comes as a pointer to a member, and the
  // ->* operator needs the plain pointer from get().
  void Convert(void (TfrmPostTransmit::*converter)(), const std::vector<ConvertCase>& cases) {
    for (const ConvertCase& c : cases) {
      SCOPED_TRACE(c.name);
      gPartner = c.partner;
      // Without this reset, the red left by a rejected case would still be there when the next
      // case expects the window text colour.
      inbox->reFile->SetTextColor(reportcolor::WindowText());
      inbox->reFile->SetText(c.file);
      (inbox.get()->*converter)();
      EXPECT_EQ(Shown(), c.report);
      EXPECT_EQ(Colour(), c.colour);
    }
    // Checked once after the whole table: none of the conversions may have put up a message.
    EXPECT_TRUE(answers.Texts().empty());
  }
  // Holds the export as the CAREVU conversion last saved it, so read it only after
  // ConvertCAREVUCSV has run. The path is joined without a separator, so gWorkDir has to end in
  // one.
  std::string TempCsv() const { return fixtures::ReadAll(gWorkDir + "Other/tmpcsv.csv"); }
};

// ---------------------------------------------------------------------------------------------
// Batch report (EBR)

const std::string kEbrHeader = "1|20240307|0905|X|B123|FCN9|CUST42|F77|claims.837|";
// Counting the record type as field 1, the lines take date and time from fields 2 and 3, the batch
// ID from 5, the control number from 6, the customer from 7, the file ID from 8 and the file name
// from 9. Field 4 is not shown.
const std::vector<std::string> kEbrHeaderLines = {
    "", "Batch Received:    20240307 : 0905",
    "Availity Batch ID: B123   Availity File ID: F77   File Control Number: FCN9",
    "Customer ID : CUST42\tOriginal File Name : claims.837"};

// The report opens with an empty line of its own, before the one that starts the batch header. A
// patient name is filled to 38 characters (9 + 29 for "DOE, JOHN"), while a provider is followed
// by 32 blanks whatever its length. "NA" reads as empty, which is why the first claim shows its
// Availity ID and no payer number. Lines without a bar and records of an unknown type leave
// nothing in the report.
TEST_F(ClearinghouseReport, anEbrBecomesItsReportRedOnlyWhenAClaimHasAnError) {
  // 80 + 5 characters make exactly 85, so the first piece must end with "12345" and the second
  // must start at "the rest". A cut one character off would show in both lines.
  const std::string longMessage = std::string(80, 'x') + "12345" + "the rest";
  Convert(&TfrmPostTransmit::ConvertEBR,
          {
              {"accepted claims with a comment keep the window text", "AVAILITY",
               Lines({kEbrHeader, "2|BLUE CROSS BLUE SHIELD|3|2|||||60054|",
                      "3|DOE, JOHN|20240301|X|PCN1|125|DR SMITH|OID1|NA|AV9|", "3c|C1|INFO|X| A short note|",
                      "", "free text", "9|unknown|record|"}),
               Concat({{""},
                       kEbrHeaderLines,
                       {"", "Payer: 60054 BLUE CROSS BLUE   Total Claims Received: 3  Claims Accepted: 2",
                        kDashes90, " Patient:  DOE, JOHN" + Blanks(29) + "    PCN: PCN1   Amount: 125.00",
                        " Provider: DR SMITH" + Blanks(32) + "DOS: 20240301", " Other ID: OID1  Availity: AV9",
                        " MSG: C1 Type: INFO X", "   A short note"}}),
               "window text"},
              {"an error turns the report red; its message in pieces of 85 characters", "AVAILITY",
               Lines({"3|ROE, JANE|20240302||PCN2|5.5|DR WHO|OID2|PAYERCN||",
                      "3e|R|E1|23|" + longMessage + "|2010BA|NM1|NM109|", "3e|W|E2|||||", "3c|C2|WARN|Y|cut off"}),
               {"", kDashes90, " Patient:  ROE, JANE" + Blanks(29) + "    PCN: PCN2   Amount: 5.50",
                " Provider: DR WHO" + Blanks(32) + "DOS: 20240302", " Other ID: OID2  Payer CN: PAYERCN",
                " RMSG: R E123", "  " + longMessage.substr(0, 85), "  the rest",
                "  Loop: 2010BA     Segment: NM1     Element: NM109", " RMSG: W E2",
                "  Loop:      Segment:      Element: ",
                // the text after the last "|" is no field: the message is missing
                " MSG: C2 Type: WARN Y"},
               "rejected (red)"},
              {"short records read their missing fields as empty", "AVAILITY", Lines({"1|", "2", "3|", "3e"}),
               {"", "", "Batch Received:     : ", "Availity Batch ID:    Availity File ID:    File Control Number: ",
                "Customer ID : \tOriginal File Name : ", kDashes90, " Patient:  " + Blanks(38) + "    PCN:    Amount: 0.00",
                " Provider: " + Blanks(32) + "DOS: ", " Other ID: "},
               "window text"},
          });
}

// ---------------------------------------------------------------------------------------------
// Batch and claim report (IBR)

const std::string kIbrHeader = "1|20240307|0905|X|B55|FCN7|10|1500.00|9|1400.00|1|100.00|Note line|CUST9|X|orig.837|";
// The customer is field 14 here and the file name field 16, unlike the EBR's 7 and 9. Counts and
// amounts are shown as they came. The IBR report adds no empty line of its own in front, so these
// lines are the whole report of a lone header.
const std::vector<std::string> kIbrHeaderLines = {"",
                                                  kStars94,
                                                  "Batch Received:    20240307 : 0905",
                                                  "Availity Batch ID: B55   File Control Number: FCN7",
                                                  "Customer ID : CUST9\tOriginal File Name : orig.837",
                                                  "   Total Claims Received: 10\tTotal Amount Received: 1500.00",
                                                  "   Claims Accepted: 9\t\tAccepted Amount: 1400.00",
                                                  "   Claims Rejected: 1\t\tRejected Amount: 100.00",
                                                  "Note line"};

// An IBR claim of the status, with its three lines.
std::string IbrClaim(const std::string& status) {
  // The status is field 12 and the last one. Its closing bar matters, because text after the last
  // bar is not read as a field in these reports.
  return "3|DOE, JOHN|20240301||PCN1|125|DR SMITH|OID1||TRACE1||" + status + "|";
}
std::vector<std::string> IbrClaimLines(const std::string& statusText) {
  // The name is filled to 34 characters (9 + 25), and a longer one is cut there. The date 20240301
  // is turned into 03-01-2024 and the amount 125 gets its two decimals. Without a trace number the
  // second line ends right after the claim ID, tabs included.
  return {kDashes90, " Patient:  DOE, JOHN" + Blanks(25) + "\tPCN: PCN1\tStatus: " + statusText,
          " Other Claim ID: OID1\t\t\tAvaility Trace: TRACE1", " Provider: DR SMITH\t\t\tDOS: 03-01-2024\tAmount: 125.00"};
}

// A payer's accepted and rejected lines appear only when the record has those counts: the third
// ACME record has no accepted count and goes straight from the received line to the rejected one,
// and the fourth has no counts at all and keeps only its payer line. A header without a note
// leaves the note line out instead of showing it empty.
TEST_F(ClearinghouseReport, anIbrShowsItsBatchPayersAndClaimsRedForARejectedClaim) {
  // The payer name is filled to 15 characters, 4 + 11 for ACME.
  const std::string payer = "Payer: ACME" + Blanks(11);
  Convert(&TfrmPostTransmit::ConvertIBR,
          {
              {"the batch and payer summaries, a claim with a warning", "AVAILITY",
               Lines({kIbrHeader, "2|ACME|5|4|500.00|400.00|1|100.00|60054|",
                      "2|ACME|5|5|500.00|500.00|||60054|", "2|ACME|5||500.00||5|500.00|60054|",
                      "2|ACME|||||||60054|", IbrClaim("W"), "", "no bar", "9|other|"}),
               Concat({kIbrHeaderLines,
                       {"", payer, "   Total Claims Received: 5\tTotal Amount Received: 500.00",
                        "   Claims Accepted: 4\t\tAccepted Amount: 400.00",
                        "   Claims Rejected: 1\t\tRejected Amount: 100.00",
                        // no rejected count: the payer ID ends the last line
                        "", payer, "   Total Claims Received: 5\tTotal Amount Received: 500.00",
                        "   Claims Accepted: 5\t\tAccepted Amount: 500.00\t\t\tPayer ID: 60054",
                        "", payer, "   Total Claims Received: 5\tTotal Amount Received: 500.00",
                        "   Claims Rejected: 5\t\tRejected Amount: 500.00",
                        "", payer + "\t\t\tPayer ID: 60054"},
                       IbrClaimLines("Warning")}),
               "window text"},
              {"a claim without a trace, a long patient name cut", "AVAILITY",
               Lines({"3|" + std::string(40, 'N') + "|20240301|||||OID1||||I|"}),
               {kDashes90, " Patient:  " + std::string(34, 'N') + "\tPCN: \tStatus: Informational", " Other Claim ID: OID1",
                " Provider: \t\t\tDOS: 03-01-2024\tAmount: 0.00"},
               "window text"},
              {"a header without a note line", "AVAILITY", Lines({"1|20240307|0905|||||||||||C|"}),
               {"", kStars94, "Batch Received:    20240307 : 0905", "Availity Batch ID:    File Control Number: ",
                "Customer ID : C\tOriginal File Name : ", "   Total Claims Received: \tTotal Amount Received: ",
                "   Claims Accepted: \t\tAccepted Amount: ", "   Claims Rejected: \t\tRejected Amount: "},
               "window text"},
          });
}

// Two separate rules turn an IBR red: a claim with status R, tried here under AVAILITY, and an
// error record marked R, which counts under CLAIMMD but not under AVAILITY. Each case holds a
// single record, so the colour can come from that record alone.
TEST_F(ClearinghouseReport, anIbrClaimsStatusAndAnErrorMarkedRejectedColourTheReportByPartner) {
  const std::string error = "3e|R|E1|23|Some message|2300|CLM|CLM05|";
  // Loop, segment and element stand on the same line as the error code and before the message. The
  // EBR puts them on a line of their own after the message, so the two layouts can't share
  // expected lines.
  const std::vector<std::string> errorLines = {" RMSG: R E123  Loop: 2300     Segment: CLM     Element: CLM05",
                                               "  Some message"};
  std::vector<ConvertCase> cases = {
      {"an error marked R under CLAIMMD is red", "CLAIMMD", Lines({error}), errorLines, "rejected (red)"},
      {"an error marked R under AVAILITY is not", "AVAILITY", Lines({error}), errorLines, "window text"},
      {"an error marked W under CLAIMMD is not", "CLAIMMD", Lines({"3e|W|E1||msg||||"}),
       {" RMSG: W E1  Loop:      Segment:      Element: ", "  msg"}, "window text"},
  };
  struct Status {
    const char* code;
    const char* text;
    const char* colour;
  };
  // X stands for a code without a text, and NA is read as empty; both leave the status blank and
  // the colour as it was. The code doubles as the case name, which is fine for the stored pointer
  // because string literals live as long as the program.
  for (const Status& s : {Status{"A", "Accepted", "window text"}, Status{"R", "REJECTED", "rejected (red)"},
                          Status{"W", "Warning", "window text"}, Status{"I", "Informational", "window text"},
                          Status{"X", "", "window text"}, Status{"NA", "", "window text"}})
    cases.push_back({s.code, "AVAILITY", Lines({IbrClaim(s.code)}), IbrClaimLines(s.text), s.colour});
  Convert(&TfrmPostTransmit::ConvertIBR, cases);
}

// ---------------------------------------------------------------------------------------------
// Claim status report (DPR)

const std::string kDprHeader = "DPR|20240307|B77|FCN3|CUST5|X|orig.837|";
// The file name is field 7, so this header has just enough fields to get its customer line. The
// empty last line belongs to the header and appears even when the customer line does not.
const std::vector<std::string> kDprHeaderLines = {"",
                                                  "Date Received: \t\t03-07-2024",
                                                  "Availity Batch ID: \tB77\tFile Control Number: \tFCN3",
                                                  "Customer ID : CUST5\tOriginal File Name : orig.837",
                                                  ""};

// A complete claim record of 16 fields, with its charges, status and messages.
std::string DprClaim(const std::string& charges, const std::string& status, const std::string& messages) {
  // Charges are field 8, messages field 10 and status field 12, and the four names after it are
  // optional for the converter. No newline is added: Lines() supplies it in the tables, and the
  // tests that set this text directly show that a last line without one is read too.
  return "CST|AV1|CLM1|x|x|DOE, JOHN|20240301|" + charges + "|20240305|" + messages + "|x|" + status +
         "|PCN77|BILLPROV|RENDPROV|PAYERX|";
}
std::vector<std::string> DprClaimLines(const std::string& charges, const std::string& status,
                                       const std::vector<std::string>& messages) {
  // Charges must be passed as the report shows them, with decimals and any leading blank, and each
  // message with the blank put before it. The payer, last in the record, is shown beside the
  // billing provider and ahead of the rendering one.
  return Concat({{"Claim Number: \tCLM1\tTotal Charges: \t" + charges + "\t\tStatus: " + status,
                  "Patient Name: \tDOE, JOHN\tAvaility: AV1", "Date of Service:  03-01-2024\t\tProcess Date: \t03-05-2024",
                  "Payer Claim ID: PCN77", "Billing Provider: BILLPROV\t\tPayer: PAYERX", "Rendering Provider: RENDPROV"},
                 messages,
                 {kDashes87}});
}

// A line that is neither header nor claim is shown from after its last bar: "MSG|free text at the
// end" gives the text, "XYZ|a|b|" gives an empty line, and "CST" without a bar is shown whole
// instead of being taken for a claim. A claim with too few fields is still written out, below the
// line giving its field count, with the status Unknown, and that alone makes the report red under
// AVAILITY.
TEST_F(ClearinghouseReport, aDprShowsItsHeaderClaimsAndFreeLinesRedWhenAClaimIsRejected) {
  Convert(&TfrmPostTransmit::ConvertDPR,
          {
              {"an accepted claim, free lines after their last bar", "AVAILITY",
               Lines({kDprHeader, DprClaim("125", "ACC", "Line one\\nLine two"), "MSG|free text at the end",
                      "XYZ|a|b|", "", "CST"}),
               Concat({{""},
                       kDprHeaderLines,
                       DprClaimLines("125.00", "ACC", {" Line one", " Line two"}),
                       {"free text at the end", "", "", "CST"}}),
               "window text"},
              {"a rejected claim is red", "CLAIMMD", Lines({DprClaim("5.5", "REJ", "Denied")}),
               Concat({{""}, DprClaimLines("5.50", "REJ", {" Denied"})}), "rejected (red)"},
              {"a header of six fields or fewer has no customer line", "AVAILITY",
               Lines({"DPR|20240307|B77|FCN3|CUST5|X|", "DPR|20240307|NA|"}),
               {"", "", "Date Received: \t\t03-07-2024", "Availity Batch ID: \tB77\tFile Control Number: \tFCN3", "",
                "", "Date Received: \t\t03-07-2024", "Availity Batch ID: \t\tFile Control Number: \t", ""},
               "window text"},
              {"a claim of fewer than 12 fields is red and reads its missing fields as empty", "AVAILITY",
               Lines({"CST|AV1|CLM1|x|x|DOE|20240301|5.5|20240305|Msg|x|", "CST|"}),
               {"",
                "Bad format in DPR file. There are only 11 elements in this DPR segment. Should be 11 or more.",
                "Claim Number: \tCLM1\tTotal Charges: \t5.50\t\tStatus: Unknown", "Patient Name: \tDOE\tAvaility: AV1",
                "Date of Service:  03-01-2024\t\tProcess Date: \t03-05-2024", "Payer Claim ID: ",
                "Billing Provider: \t\tPayer: ", "Rendering Provider: ", " Msg", kDashes87,
                "Bad format in DPR file. There are only 1 elements in this DPR segment. Should be 11 or more.",
                "Claim Number: \t\tTotal Charges: \t.00\t\tStatus: Unknown", "Patient Name: \t\tAvaility: ",
                "Date of Service:  --\t\tProcess Date: \t--", "Payer Claim ID: ", "Billing Provider: \t\tPayer: ",
                "Rendering Provider: ", " ", kDashes87},
               "rejected (red)"},
              {"a claim of exactly 12 fields shows its status", "AVAILITY",
               Lines({"CST|AV1|CLM1|x|x|DOE|20240301|12.50|20240305|Msg|x|ACC|"}),
               {"", "Claim Number: \tCLM1\tTotal Charges: \t 12.50\t\tStatus: ACC", "Patient Name: \tDOE\tAvaility: AV1",
                "Date of Service:  03-01-2024\t\tProcess Date: \t03-05-2024", "Payer Claim ID: ",
                "Billing Provider: \t\tPayer: ", "Rendering Provider: ", " Msg", kDashes87},
               "window text"},
          });
}

TEST_F(ClearinghouseReport, dprChargesGetTwoDecimalsAndFiveCharactersGetABlankInFront) {
  // The decimals come first and the length is looked at afterwards: "12" becomes "12.00", which is
  // 5 characters, and so gets the blank, while "5.00" has 4 and "125.00" has 6 and get none. Three
  // decimals are kept as they are, and so is "5.", which has its point already. Empty charges and
  // "NA" both end as ".00".
  const std::pair<const char*, const char*> cases[] = {
      {"125", "125.00"},   {"5.5", "5.50"},       {"12.50", " 12.50"}, {"12.5", " 12.50"}, {"5", "5.00"},     {"12", " 12.00"},
      {"1234.5", "1234.50"}, {"12.505", "12.505"}, {"", ".00"},         {"NA", ".00"},     {"5.", "5."},
  };
  for (const auto& [charges, shown] : cases) {
    SCOPED_TRACE(charges);
    inbox->reFile->SetText(DprClaim(charges, "ACC", "m"));
    inbox->ConvertDPR();
    EXPECT_EQ(Shown(), Concat({{""}, DprClaimLines(shown, "ACC", {" m"})}));
  }
}

// The piece after the last break is shown even when it is empty, so a claim has at least one
// message line: "" gives a single blank, and "One" followed by a break gives " One" and then a
// blank line.
TEST_F(ClearinghouseReport, dprMessagesEndAtEachBackslashAndTheCharacterAfterIt) {
  // In these literals a doubled backslash is one backslash in the record, so "One\\nTwo" holds a
  // backslash and the letter n, not a line end. Which character follows makes no difference: n and
  // t both break the line and are both dropped.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {" "}},
      {"One", {" One"}},
      {"One\\nTwo\\tThree", {" One", " Two", " Three"}},
      {"\\nOne", {" ", " One"}},
      {"One\\", {" One", " "}},           // a last backslash has no character after it
      {"One\\\\Two", {" One", " Two"}},  // the second backslash is the one skipped
      {"One\\n", {" One", " "}},
  };
  for (const auto& [messages, lines] : cases) {
    SCOPED_TRACE(messages);
    inbox->reFile->SetText(DprClaim("1.00", "ACC", messages));
    inbox->ConvertDPR();
    EXPECT_EQ(Shown(), Concat({{""}, DprClaimLines("1.00", "ACC", lines)}));
  }
}

// ---------------------------------------------------------------------------------------------
// The customer ID of the report headers

TEST_F(ClearinghouseReport, aReportHeaderReplacesOrClearsTheCustomerIDAndOtherRecordsKeepIt) {
  struct Case {
    const char* name;
    void (TfrmPostTransmit::*convert)();
    std::string file;
    const char* customerID;
  };
  // The customer ID is read from field 7 of an EBR header, field 14 of an IBR header and field 5
  // of a DPR header, the last only when that header has seven fields. A header that qualifies but
  // has the field empty, missing or "NA" clears the ID. CUSTX sits in records that must not be
  // used, so it would give away a converter reading the wrong one.
  const Case cases[] = {
      {"EBR header", &TfrmPostTransmit::ConvertEBR, kEbrHeader, "CUST42"},
      {"EBR header without one", &TfrmPostTransmit::ConvertEBR, "1|20240307|0905|X|B|F|NA|F77|n|", ""},
      {"EBR without a header", &TfrmPostTransmit::ConvertEBR, "2|P|1|1||||||CUSTX|\n3|CUSTX|\n", "OLD"},
      {"IBR header", &TfrmPostTransmit::ConvertIBR, kIbrHeader, "CUST9"},
      {"IBR header without one", &TfrmPostTransmit::ConvertIBR, "1|20240307|", ""},
      {"DPR header of seven fields", &TfrmPostTransmit::ConvertDPR, kDprHeader, "CUST5"},
      {"DPR header of seven fields without one", &TfrmPostTransmit::ConvertDPR, "DPR|1|2|3||5|6|", ""},
      {"DPR header of six fields", &TfrmPostTransmit::ConvertDPR, "DPR|1|2|3|CUSTX|5|", "OLD"},
      {"the last header wins", &TfrmPostTransmit::ConvertEBR, kEbrHeader + "\n1|a|b|c|d|e|LAST|", "LAST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A known value before each conversion tells an ID that was cleared, now empty, from one that
    // was never touched, still OLD.
    gAvailityCustID = "OLD";
    inbox->reFile->SetText(c.file);
    (inbox.get()->*c.convert)();
    EXPECT_EQ(gAvailityCustID, c.customerID);
  }
}

// ---------------------------------------------------------------------------------------------
// PRACTICEINSIGHT response (RSP)

TEST_F(ClearinghouseReport, anRspGroupsTheAcknowledgmentsOfOneAccountUnderOneHeader) {
  // Fields are parted by stars, and text after the last star does count as a field. Only the
  // previous account is remembered, so ACCT1 gets a second header once ACCT2 has come between, and
  // the records are not sorted. That memory starts out empty, so a first record with an empty
  // account gets no header. Records other than ACK are left out, and a REJECTED status does not
  // colour the report.
  Convert(&TfrmPostTransmit::ConvertRSPpi,
          {
              {"three for one account, then another, then the first again", "PRACTICEINSIGHT",
               Lines({"HDR*PI*20240307", "ACK*PI100*CLM1*ACCT1*x*ACCEPTED*x*x*Claim accepted",
                      "ACK*PI101*CLM1*ACCT1*x*WARNING*x*x*Check address",
                      "ACK*PI102*CLM1*ACCT1*x*REJECTED*x*x*Missing DOB", "ACK*PI200*CLM2*ACCT2*x*ACCEPTED*x*x*OK",
                      "ACK*PI300*CLM3*ACCT1*x*ACCEPTED*x*x*Again", "TRL*5", "", "OTHER*1*2*3*4*5*6*7*8"}),
               {kDashes90, " Patient Account:  ACCT1\tClaim Number: CLM1\tPI Claim Number: PI100",
                "\tACCEPTED  Claim accepted", "\tWARNING  Check address", "\tREJECTED  Missing DOB", kDashes90,
                " Patient Account:  ACCT2\tClaim Number: CLM2\tPI Claim Number: PI200", "\tACCEPTED  OK", kDashes90,
                " Patient Account:  ACCT1\tClaim Number: CLM3\tPI Claim Number: PI300", "\tACCEPTED  Again"},
               "window text"},
              {"short acknowledgments: raw under 8 fields, an empty message at 8", "PRACTICEINSIGHT",
               Lines({"ACK*SHORT*x*ACCT9*x*y*z", "ACK*1*2*ACCT3*4*5*6*7", "ACK*NA*2*ACCT3*4*NA*6*7*NA*more"}),
               {"ACK*SHORT*x*ACCT9*x*y*z", kDashes90, " Patient Account:  ACCT3\tClaim Number: 2\tPI Claim Number: 1",
                "\t5  ", "\t  "},
               "window text"},
              {"an account that is empty at the start is the last account already", "PRACTICEINSIGHT",
               Lines({"ACK*PI1*C1*NA*x*ACCEPTED*x*x*first", "ACK*PI2*C2*A2*x*ACCEPTED*x*x*second"}),
               {"\tACCEPTED  first", kDashes90, " Patient Account:  A2\tClaim Number: C2\tPI Claim Number: PI2",
                "\tACCEPTED  second"},
               "window text"},
          });
}

// ---------------------------------------------------------------------------------------------
// CAREVU claim export

const std::vector<std::string> kSummaryHeader = {
    Blanks(28) + "Submission Summary", std::string(74, '='),
    Blanks(16) + "---Submitted---      ---Rejected---       ---Accepted---",
    "Payer ID      Count       Amount   Count       Amount   Count       Amount", std::string(74, '=')};

// The summary line of a payer: its ID in 9 characters, the count right-aligned in 5.
std::string PayerLine(const std::string& payerIn9, const std::string& countIn5) { return "  " + payerIn9 + countIn5; }

// The conversion turns a quoted export into tab-separated text, saves it, loads its lines into a
// table and counts the claims of each payer. Each step is checked by its own result: the saved
// file, the summary in the view and the messages. Only the submitted count is filled in, so
// amounts and statuses in the file do not change the summary.
TEST_F(ClearinghouseReport, aClaimExportShowsTheClaimsOfEachPayerInPayerOrder) {
  gPartner = "CAREVU";
  struct Case {
    const char* name;
    std::string file;
    std::string saved;  // the export as it is saved for the import
    std::vector<std::string> payers;
    // The messages this one case must raise, in order; an empty list means it must stay silent.
    std::vector<std::string> said;
  };
  // The payers are mixed and PAYB comes first, so the expected PAYA, PAYB order and the counts 5
  // and 3 come out only if the claims are put in payer order before they are counted.
  const std::string plain = Lines({"OrigCHClaimID\tPayerID\tClm Amt\tStatus", "C5\tPAYB\t10.00\tA", "C1\tPAYA\t1.00\tA",
                                   "C2\tPAYA\t2.00\tR", "C6\tPAYB\t20.00\tA", "C3\tPAYA\t3.00\tA", "C7\tPAYB\t30.00\tR",
                                   "C4\tPAYA\t4.00\tA", "C0\tPAYA\t5.00\tA"});
  // The empty amount of C3 must survive as an empty last value: its saved line ends in a tab and
  // still has three values, so the claim is counted. The 12-character payer ID stays whole in the
  // saved file and is cut to 9 characters only in the summary.
  const std::string quoted =
      Lines({"\"OrigCHClaimID\",\"PayerID\",\"Clm Amt\"", "\"C1\",\"LONGPAYERID1\",\"1.00\"", "\"C2\",\"PAYX\",\"2.00\"",
             "\"C3\",\"PAYX\",\"\"", "\"C4\",\"LONGPAYERID1\",\"4.00\""});
  // Raised once for an export, however many lines were left out: the case with three odd lines
  // expects it a single time.
  const std::string missingCount = "Record Count failed double check";
  // A line is loaded only if it has as many values as the header, but the saved file keeps the
  // lines that are left out. A quoted header over plain lines is not enough to have the quotes
  // removed; without a tab it is one value against the two of its claim line, so nothing loads.
  // "NA" is an ordinary payer ID here, not an empty one as in the other reports, and an empty ID
  // sorts first.
  const std::vector<Case> cases = {
      {"plain, five claims for one payer and three for another", plain, plain,
       {PayerLine("PAYA     ", "    5"), PayerLine("PAYB     ", "    3")}, {}},
      {"quoted, several payers, a long payer ID cut", quoted,
       Lines({"OrigCHClaimID\tPayerID\tClm Amt", "C1\tLONGPAYERID1\t1.00", "C2\tPAYX\t2.00", "C3\tPAYX\t",
              "C4\tLONGPAYERID1\t4.00"}),
       {PayerLine("LONGPAYER", "    2"), PayerLine("PAYX     ", "    2")}, {}},
      {"a quoted last field without its closing quote loses its last character",
       Lines({"\"OrigCHClaimID\",\"PayerID\"", "\"C1\",\"PAYA\"", "\"C2\",\"PAYA"}),
       Lines({"OrigCHClaimID\tPayerID", "C1\tPAYA", "C2\tPAY"}),
       {PayerLine("PAY      ", "    1"), PayerLine("PAYA     ", "    1")}, {}},
      {"a line of another number of values is left out and the clerk told",
       Lines({"OrigCHClaimID\tPayerID", "C1\tPAYA", "C2", "C3\tPAYA\textra", "\"", "C4\tPAYB"}),
       Lines({"OrigCHClaimID\tPayerID", "C1\tPAYA", "C2", "C3\tPAYA\textra", "\"", "C4\tPAYB"}),
       {PayerLine("PAYA     ", "    1"), PayerLine("PAYB     ", "    1")}, {missingCount}},
      {"odd quoting: a line of one quote becomes empty and is left out",
       Lines({"\"OrigCHClaimID\",\"PayerID\"", "\"C1\",\"PAYA\"", "\""}),
       Lines({"OrigCHClaimID\tPayerID", "C1\tPAYA", ""}), {PayerLine("PAYA     ", "    1")}, {missingCount}},
      {"a quoted header over plain lines is saved unchanged and loads nothing",
       Lines({"\"OrigCHClaimID\",\"PayerID\"", "C1\tPAYA"}), Lines({"\"OrigCHClaimID\",\"PayerID\"", "C1\tPAYA"}),
       {}, {missingCount}},
      {"claims without a payer count under an empty ID", Lines({"OrigCHClaimID\tPayerID", "C1\t", "C2\tNA"}),
       Lines({"OrigCHClaimID\tPayerID", "C1\t", "C2\tNA"}),
       {PayerLine(Blanks(9), "    1"), PayerLine("NA       ", "    1")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorded messages pile up over the cases, so the count has to be taken before the
    // conversion to tell this case's messages from the earlier ones.
    const std::size_t before = answers.Texts().size();
    inbox->reFile->SetTextColor(reportcolor::WindowText());
    inbox->reFile->SetText(c.file);
    inbox->ConvertCAREVUCSV();
    EXPECT_EQ(TempCsv(), c.saved);
    EXPECT_EQ(Shown(), Concat({kSummaryHeader, c.payers}));
    EXPECT_EQ(Colour(), "window text");
    // One named copy, so that both iterators below belong to the same vector.
    const std::vector<std::string> texts = answers.Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()), c.said);
  }
}

// The second export is smaller and shares no claim or payer with the first, so a row or line left
// over from the first would show in the summary, the record count or the saved file.
TEST_F(ClearinghouseReport, aSecondExportReplacesTheFirstInTheTableAndTheSavedFile) {
  inbox->reFile->SetText(Lines({"OrigCHClaimID\tPayerID", "C1\tPAYA", "C2\tPAYB"}));
  inbox->ConvertCAREVUCSV();
  inbox->reFile->SetText(Lines({"OrigCHClaimID\tPayerID", "C9\tPAYC"}));
  inbox->ConvertCAREVUCSV();
  EXPECT_EQ(Shown(), Concat({kSummaryHeader, {PayerLine("PAYC     ", "    1")}}));
  EXPECT_EQ(inbox->dxMemData1.RecordCount(), 1);
  EXPECT_EQ(TempCsv(), Lines({"OrigCHClaimID\tPayerID", "C9\tPAYC"}));
}

// With no claim line the conversion throws before it touches the view, in both the tab-separated
// and the quoted form. Called directly, the exception reaches the caller; opened from the inbox,
// it ends as a message, as the last test shows.
TEST_F(ClearinghouseReport, anExportOfItsHeaderAloneStopsWithTheViewAsItCame) {
  for (const std::string& header : {std::string("OrigCHClaimID\tPayerID"), std::string("\"OrigCHClaimID\",\"PayerID\"")}) {
    SCOPED_TRACE(header);
    inbox->reFile->SetText(header + "\n");
    EXPECT_THROW(inbox->ConvertCAREVUCSV(), std::runtime_error);
    EXPECT_EQ(Shown(), std::vector<std::string>{header});
  }
}

// ---------------------------------------------------------------------------------------------
// Through the inbox: each report catalogued, focused and shown

TEST_F(ClearinghouseReport, eachReportIsShownConvertedFromTheInbox) {
  // No converter is named in these cases: viewing the file has to find the right one from the
  // partner and the kind of file. The content repeats the small records from above, so a failure
  // only here points to that choice rather than to a converter.
  struct Case {
    const char* partner;
    const char* name;
    const char* ext;
    std::string content;
    std::vector<std::string> report;
    const char* colour;
  };
  const std::vector<Case> cases = {
      {"AVAILITY", "BATCH.EBR", "EBR", Lines({kEbrHeader, "3e|R|E1|23|msg|L|S|E|"}),
       Concat({{""}, kEbrHeaderLines, {" RMSG: R E123", "  msg", "  Loop: L     Segment: S     Element: E"}}),
       "rejected (red)"},
      {"CLAIMMD", "BATCH.IBR", "IBR", Lines({kIbrHeader}), kIbrHeaderLines, "window text"},
      {"AVAILITY", "STATUS.DPR", "DPR", Lines({kDprHeader, DprClaim("12.50", "REJ", "No")}),
       Concat({{""}, kDprHeaderLines, DprClaimLines(" 12.50", "REJ", {" No"})}), "rejected (red)"},
      {"PRACTICEINSIGHT", "RESPONSE.INS", "INS", Lines({"ACK*P1*C1*A1*x*ACCEPTED*x*x*ok"}),
       {kDashes90, " Patient Account:  A1\tClaim Number: C1\tPI Claim Number: P1", "\tACCEPTED  ok"}, "window text"},
      {"CAREVU", "EXPORT.TXT", "TXT", Lines({"\"OrigCHClaimID\",\"PayerID\"", "\"C1\",\"PAYA\""}),
       Concat({kSummaryHeader, {PayerLine("PAYA     ", "    1")}}), "window text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPartner = c.partner;
    Catalogued(c.name, c.ext, c.content.c_str());
    View(c.name);
    EXPECT_EQ(Shown(), c.report);
    EXPECT_EQ(Colour(), c.colour);
    EXPECT_EQ(Caption(), std::string("Post Transmit... ") + c.name);
  }
  EXPECT_TRUE(answers.Texts().empty());
  // The cases run in order on one inbox: the EBR sets CUST42, the IBR CUST9 and the DPR CUST5, and
  // the two reports after it leave the ID alone. Reordering the cases or adding one with a header
  // changes the value expected here.
  EXPECT_EQ(gAvailityCustID, "CUST5");
}

// The loader's exception does not leave the viewer: the clerk gets one message with the full path,
// while the raw text stays in view and the caption still names the file.
TEST_F(ClearinghouseReport, anExportOfOneLineEndsWithTheLoadersMessageFromTheInbox) {
  gPartner = "CAREVU";
  Catalogued("ONE.CSV", "CSV", "OrigCHClaimID\tPayerID\n");
  View("ONE.CSV");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"An Error Occured in viewing the file " + gReportDir + "ONE.CSV"});
  EXPECT_EQ(Shown(), std::vector<std::string>{"OrigCHClaimID\tPayerID"});
  EXPECT_EQ(Caption(), "Post Transmit... ONE.CSV");
}

}  // namespace
