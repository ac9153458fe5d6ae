// Reading an 835 held one segment per line into the catalogue values of its transaction sets.
#include <gtest/gtest.h>

#include "EobTestSupport.h"
#include "remittance/EobCatalogue.h"

using eobs::Eob;
using eobs::FileReading;
using eobs::ReadTransactionSets;
using eobtest::Segments;
using eobtest::SetSpec;
using eobtest::Text;

namespace {

// A payment date the reader can't use comes out as this day. None of the dates written in the
// cases below is 1 March 2024, so a fallback can't be mistaken for a date that was read.
const db::Date kToday(2024, 3, 1);

// Fixes the separators and the day of reading. Cases that need other separators, or text that is
// cut or laid out by hand, call ReadTransactionSets themselves.
FileReading Read(const Segments& segments) { return ReadTransactionSets(Text(segments), '*', '~', kToday); }

// Turns an absent value into "null", so that a string comparison keeps it apart from a value that
// is present but empty, which stays "".
std::string Opt(const std::optional<std::string>& v) { return v ? *v : "null"; }

}  // namespace

TEST(EobReading, eachTransactionSetIsOneEobWithOnlyItsOwnValues) {
  SetSpec a{.st02 = "0001", .amount = "10.00", .check = "CHKA", .payer = "PAYER A", .payee = "PAYEE A"};
  SetSpec b{.st02 = "0002", .amount = "20.50", .check = "CHKB", .payer = "PAYER B", .payee = "PAYEE B"};
  SetSpec c{.st02 = "0003", .amount = "0", .check = "CHKC", .payer = "PAYER C", .payee = "PAYEE C"};
  const FileReading r = Read(eobtest::Interchange("000000101", {a, b, c}));

  ASSERT_EQ(r.eobs.size(), 3u);
  EXPECT_TRUE(r.unclosed.empty());
  // Amounts are compared in the form ToString gives, without trailing zeros: 10.00 becomes "10"
  // and 20.50 becomes "20.5".
  const std::vector<std::vector<std::string>> want = {
      {"000000101", "0001", "10", "CHKA", "PAYER A", "PAYEE A"},
      {"000000101", "0002", "20.5", "CHKB", "PAYER B", "PAYEE B"},
      {"000000101", "0003", "0", "CHKC", "PAYER C", "PAYEE C"},
  };
  for (size_t i = 0; i < want.size(); ++i) {
    const Eob& e = r.eobs[i];
    // The parentheses around the vector are needed: without them the preprocessor would take the
    // commas within the braces as separators of macro arguments. The amount is dereferenced
    // unchecked, which needs a payment segment in each set.
    EXPECT_EQ((std::vector<std::string>{Opt(e.interchangeControl), e.transactionSetControl,
                                        e.paymentAmount->ToString(), Opt(e.checkEftNumber), Opt(e.payerName),
                                        Opt(e.payeeName)}),
              want[i]);
  }
}

TEST(EobReading, eachSetTakesTheControlNumberOfTheInterchangeHoldingIt) {
  // Set number 0001 occurs in both interchanges, so the set control number alone doesn't tell two
  // EOBs apart. The second interchange has two sets, which shows that its number holds for more
  // than the first set after the header.
  const FileReading r = Read(eobtest::Join({
      eobtest::Interchange("000000001", {SetSpec{.st02 = "0001"}}),
      eobtest::Interchange("000000002", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}}),
  }));
  ASSERT_EQ(r.eobs.size(), 3u);
  EXPECT_EQ(Opt(r.eobs[0].interchangeControl), "000000001");
  EXPECT_EQ(Opt(r.eobs[1].interchangeControl), "000000002");
  EXPECT_EQ(Opt(r.eobs[2].interchangeControl), "000000002");
}

TEST(EobReading, aFileWithoutInterchangeHeaderHasNoInterchangeControl) {
  const FileReading r = Read(eobtest::Set(SetSpec{}));
  ASSERT_EQ(r.eobs.size(), 1u);
  EXPECT_FALSE(r.eobs[0].interchangeControl);
}

// The payment segment: amount, date and the optional originating company elements.
TEST(EobReading, paymentSegmentValues) {
  // For bpr10 and bpr11, "null" means the segment ended before the element and "" that the element
  // was there but empty. A missing method or credit flag gives "" instead, as the shortest segment
  // shows.
  struct Case {
    const char* bpr;
    const char* amount;
    db::Date date;
    const char* method;
    const char* credit;
    const char* bpr10;
    const char* bpr11;
  };
  // The date is the sixteenth element: the twelve separators after CHK in the short rows skip
  // elements 5 to 15. The bad dates fail in different ways: 20240230 has no such day, 20002316 has
  // month 23, and the others have seven digits, nine or none. An amount too large to hold gives 0,
  // as unreadable text does.
  const Case cases[] = {
      {"BPR*I*1922.86*C*CHK************20110108", "1922.86", {2011, 1, 8}, "CHK", "C", "", ""},
      {"BPR*I*45.75*C*ACH*CCP*01*111*DA*33*1234567890**01*111*DA*22*20100101",
       "45.75",
       {2010, 1, 1},
       "ACH",
       "C",
       "1234567890",
       ""},
      {"BPR*I*349.99*C*ACH*CCP*01*124384877*DA*1234567890*1234567890*000088888*01*071*DA*218*20210204",
       "349.99",
       {2021, 2, 4},
       "ACH",
       "C",
       "1234567890",
       "000088888"},
      {"BPR*H*-6173.5*C*NON************20110726", "-6173.5", {2011, 7, 26}, "NON", "C", "", ""},
      {"BPR*H*0*D*NON************20041028", "0", {2004, 10, 28}, "NON", "D", "", ""},
      // Dates that are no CCYYMMDD day give the day of reading.
      {"BPR*I*5.00*C*CHK************20240230", "5", kToday, "CHK", "C", "", ""},
      {"BPR*I*5.00*C*CHK************20002316", "5", kToday, "CHK", "C", "", ""},
      {"BPR*I*5.00*C*CHK************2024011", "5", kToday, "CHK", "C", "", ""},
      {"BPR*I*5.00*C*CHK************202401150", "5", kToday, "CHK", "C", "", ""},
      {"BPR*I*5.00*C*CHK************", "5", kToday, "CHK", "C", "", ""},
      {"BPR*I*5.00*C*CHK", "5", kToday, "CHK", "C", "null", "null"},
      {"BPR*I*5.00", "5", kToday, "", "", "null", "null"},
      // Amounts that are no number give 0; X12's period is the decimal mark.
      {"BPR*I**C*CHK************20240115", "0", {2024, 1, 15}, "CHK", "C", "", ""},
      {"BPR*I*12,50*C*CHK************20240115", "0", {2024, 1, 15}, "CHK", "C", "", ""},
      {"BPR*I*$12*C*CHK************20240115", "0", {2024, 1, 15}, "CHK", "C", "", ""},
      {"BPR*I*99999999999999999999999*C*CHK************20240115", "0", {2024, 1, 15}, "CHK", "C", "", ""},
      {"BPR*I*.5*C*CHK************20240115", "0.5", {2024, 1, 15}, "CHK", "C", "", ""},
  };
  for (const Case& c : cases) {
    // The smallest set that can be read: the payment segment between the ST that opens the set and
    // the SE that closes it.
    const FileReading r = Read({"ST*835*0001", c.bpr, "SE*3*0001"});
    // The assertion ends the test when no EOB came back, since the lines below index the first one
    // without a check.
    ASSERT_EQ(r.eobs.size(), 1u) << c.bpr;
    const Eob& e = r.eobs[0];
    EXPECT_EQ(e.paymentAmount->ToString(), c.amount) << c.bpr;
    EXPECT_EQ(*e.paymentDate, c.date) << c.bpr;
    EXPECT_EQ(Opt(e.paymentMethod), c.method) << c.bpr;
    EXPECT_EQ(Opt(e.creditDebit), c.credit) << c.bpr;
    EXPECT_EQ(Opt(e.bpr10), c.bpr10) << c.bpr;
    EXPECT_EQ(Opt(e.bpr11), c.bpr11) << c.bpr;
  }
}

// The trace, payer and payee segments; what a set lacks stays null.
TEST(EobReading, traceAndPartyValues) {
  // Nine values are compared at once, in the order the comment on want gives, so a value that
  // lands in the wrong field fails the case.
  struct Case {
    std::vector<std::string> segments;  // between ST and SE
    std::vector<std::string> want;  // check, trn03, trn04, payer, payerId, payer2nd, payee, payeeId, payee2nd
  };
  // A segment that is present sets its main values even when the elements are missing: TRN*1 gives
  // an empty check number, and N1*PR an empty name and ID. TRN03 and TRN04 differ, staying null
  // until the element is there. N1*PR2 and REF*2UX begin like real qualifiers, so matching on a
  // prefix would fail here.
  const Case cases[] = {
      {{"TRN*1*0012524965*1559123456*000088888", "N1*PR*ACME*XV*87726", "REF*2U*31048",
        "N1*PE*CLINIC*XX*1669499414", "REF*TJ*204881619"},
       {"0012524965", "1559123456", "000088888", "ACME", "87726", "31048", "CLINIC", "1669499414",
        "204881619"}},
      // No REF*2U and no N1*PE: their values stay null; TRN without TRN03/04 leaves them null.
      {{"TRN*1*77", "N1*PR*ACME*XV*1"}, {"77", "null", "null", "ACME", "1", "null", "null", "null", "null"}},
      // An N1*PR with three elements has an empty PayerID; N1*PE without N104 an empty PayeeID.
      {{"N1*PR*ACME", "N1*PE*CLINIC*XX"}, {"null", "null", "null", "ACME", "", "null", "CLINIC", "", "null"}},
      // Segments that are there but lack the element give empty values.
      {{"TRN*1", "N1*PR", "REF*2U"}, {"", "null", "null", "", "", "", "null", "null", "null"}},
      // A later segment of the same kind replaces the earlier value.
      {{"TRN*1*FIRST", "TRN*1*SECOND", "N1*PR*OLD*XV*1", "N1*PR*NEW*XV*2", "REF*TJ*1", "REF*TJ*2"},
       {"SECOND", "null", "null", "NEW", "2", "null", "null", "null", "2"}},
      // Other qualifiers are not the payer or payee.
      {{"N1*PR*ACME*XV*1", "N1*PR2*X", "N1*QC*PATIENT", "REF*EV*123", "REF*2UX*9"},
       {"null", "null", "null", "ACME", "1", "null", "null", "null", "null"}},
  };
  for (const Case& c : cases) {
    Segments segs{"ST*835*0001"};
    segs.insert(segs.end(), c.segments.begin(), c.segments.end());
    // The count in SE is 9 whatever the case holds, and none of the sets has nine segments. The
    // cases therefore depend on the reader accepting a set whose count is wrong.
    segs.push_back("SE*9*0001");
    const FileReading r = Read(segs);
    ASSERT_EQ(r.eobs.size(), 1u) << c.segments[0];
    const Eob& e = r.eobs[0];
    EXPECT_EQ((std::vector<std::string>{Opt(e.checkEftNumber), Opt(e.trn03), Opt(e.trn04), Opt(e.payerName),
                                        Opt(e.payerId), Opt(e.payerSecondId), Opt(e.payeeName),
                                        Opt(e.payeeId), Opt(e.payeeSecondId)}),
              c.want)
        << c.segments[0];
  }
}

TEST(EobReading, aSetWithoutPaymentSegmentHasNoAmountOrDate) {
  // No payment segment leaves the date null, unlike a payment segment with an unusable date, which
  // gives the day of reading.
  const FileReading r = Read({"ST*835*0001", "TRN*1*X", "SE*3*0001"});
  ASSERT_EQ(r.eobs.size(), 1u);
  EXPECT_FALSE(r.eobs[0].paymentAmount);
  EXPECT_FALSE(r.eobs[0].paymentDate);
}

TEST(EobReading, valuesOfOneSetDoNotCarryIntoTheNext) {
  // The first set fills the amount, the payer's second ID and the payee, and the second has only a
  // trace segment. A value left over from the first would show up in the second.
  const FileReading r = Read({"ST*835*0001", "BPR*I*5*C*CHK************20240101", "REF*2U*99",
                              "N1*PE*CLINIC*XX*1", "SE*5*0001", "ST*835*0002", "TRN*1*ONLY", "SE*3*0002"});
  ASSERT_EQ(r.eobs.size(), 2u);
  EXPECT_FALSE(r.eobs[1].paymentAmount);
  EXPECT_FALSE(r.eobs[1].payerSecondId);
  EXPECT_FALSE(r.eobs[1].payeeName);
  EXPECT_EQ(Opt(r.eobs[1].checkEftNumber), "ONLY");
}

TEST(EobReading, segmentsOutsideATransactionSetAreNotRead) {
  // The SE before any ST and the second SE for 0001 have no open set to close. They must add
  // neither an EOB nor an entry in unclosed.
  const FileReading r = Read({"BPR*I*999*C*CHK", "N1*PR*STRAY", "SE*1*0000", "ST*835*0001", "TRN*1*IN",
                              "SE*3*0001", "TRN*1*AFTER", "SE*1*0001"});
  ASSERT_EQ(r.eobs.size(), 1u);
  EXPECT_FALSE(r.eobs[0].paymentAmount);
  EXPECT_FALSE(r.eobs[0].payerName);
  EXPECT_EQ(Opt(r.eobs[0].checkEftNumber), "IN");
  EXPECT_TRUE(r.unclosed.empty());
}

// A set that ends without its SE (a truncated file, a damaged one) is reported, not read as an EOB.
TEST(EobReading, setsWithoutTheirEndAreReportedAndNotRead) {
  // The second ST arrives while 0001 is still open. That set is dropped and its number reported,
  // and its trace value A must not reach 0002.
  const FileReading midFile = Read({"ST*835*0001", "TRN*1*A", "ST*835*0002", "TRN*1*B", "SE*3*0002"});
  ASSERT_EQ(midFile.eobs.size(), 1u);
  EXPECT_EQ(midFile.eobs[0].transactionSetControl, "0002");
  EXPECT_EQ(Opt(midFile.eobs[0].checkEftNumber), "B");
  EXPECT_EQ(midFile.unclosed, (std::vector<std::string>{"0001"}));

  Segments whole = eobtest::Interchange("000000007", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}});
  const std::string text = Text(whole);
  // Cuts the file inside the second set, before its claim and its SE. If the marker weren't in the
  // text, find would give npos, substr would keep everything, and the count of one EOB below would
  // fail.
  const std::string truncated = text.substr(0, text.find("CLP*PC0002"));
  const FileReading cut = ReadTransactionSets(truncated, '*', '~', kToday);
  ASSERT_EQ(cut.eobs.size(), 1u);
  EXPECT_EQ(cut.unclosed, (std::vector<std::string>{"0002"}));

  // Empty input is no error: it gives no EOB and nothing unclosed.
  EXPECT_TRUE(ReadTransactionSets("", '*', '~', kToday).eobs.empty());
  EXPECT_TRUE(ReadTransactionSets("", '*', '~', kToday).unclosed.empty());
}

// Line ends and separators: what the inbox's rewriting and the ISA give.
TEST(EobReading, lineEndsTerminatorsAndSeparators) {
  // A terminator of '\0' means the segments have none and end at the line end alone.
  struct Case {
    const char* name;
    std::string text;
    char fDel, sEnd;
    const char* payer;
  };
  // Lines divide the segments, and the terminator is then removed wherever it stands: AC~ME reads
  // as ACME, and N~1 still counts as N1. With no terminator set, a ~ is data and stays in ACME~CO.
  // In the same way * is data once | separates the elements.
  const Case cases[] = {
      {"LF", "ST*835*0001~\nN1*PR*ACME~\nSE*3*0001~\n", '*', '~', "ACME"},
      {"CR LF", "ST*835*0001~\r\nN1*PR*ACME~\r\nSE*3*0001~\r\n", '*', '~', "ACME"},
      {"CR", "ST*835*0001~\rN1*PR*ACME~\rSE*3*0001~\r", '*', '~', "ACME"},
      {"no last line end", "ST*835*0001~\nN1*PR*ACME~\nSE*3*0001~", '*', '~', "ACME"},
      {"empty lines", "\n\nST*835*0001~\n\nN1*PR*ACME~\n\nSE*3*0001~\n\n", '*', '~', "ACME"},
      {"no terminator", "ST*835*0001\nN1*PR*ACME~CO\nSE*3*0001\n", '*', '\0', "ACME~CO"},
      {"every terminator removed", "ST*835*0001~\nN1*PR*AC~ME~\nSE*3*0001~\n", '*', '~', "ACME"},
      {"other separators", "ST|835|0001'\nN1|PR|A*B'\nSE|3|0001'\n", '|', '\'', "A*B"},
      {"terminator inside the segment ID", "ST*835*0001~\nN~1*PR*ACME~\nSE*3*0001~\n", '*', '~', "ACME"},
  };
  for (const Case& c : cases) {
    const FileReading r = ReadTransactionSets(c.text, c.fDel, c.sEnd, kToday);
    ASSERT_EQ(r.eobs.size(), 1u) << c.name;
    EXPECT_EQ(r.eobs[0].transactionSetControl, "0001") << c.name;
    EXPECT_EQ(Opt(r.eobs[0].payerName), c.payer) << c.name;
  }
}

TEST(EobReading, aHugeElementIsReadWhole) {
  // Five million characters in one element would expose any fixed buffer or length limit in the
  // reader. Comparing sizes keeps a failure from printing the whole value.
  const std::string huge(5'000'000, 'X');
  const FileReading r = Read({"ST*835*0001", "N1*PR*" + huge, "SE*3*0001"});
  ASSERT_EQ(r.eobs.size(), 1u);
  EXPECT_EQ(r.eobs[0].payerName->size(), huge.size());
}
