// The 835 reader on hand-written files: which transaction set of a file is read, however the file
// is laid out, and the EOB header and claim rows it makes of it.
#include <gtest/gtest.h>

#include "test_eob_reader_fixture.h"

using eobtest::Fields;
using eobtest::Grid;

// The suite adds nothing of its own; reading a file into an EOB's working folder and listing its
// rows come from the base. Without an id, readings and listings concern EOB 1, so a test that
// reads more than once gives the later readings ids of their own.
class EobReaderTest : public eobtest::HandMadeTest {};

// Both interchanges hold a set 0001: the interchange control number tells them apart, and
// nothing of the other interchange (its PLB, its payee REF) reaches the working tables.
TEST_F(EobReaderTest, readsTheSetOfTheChosenInterchangeOnly) {
  struct Case {
    const char* isa13;
    // One expected list for each working table. An empty list demands that the table has no row
    // for this set; it does not skip the check.
    Grid header, claims, refs, plb;
  };
  // In the first interchange the claim pays 80 and the check 81.05. The difference is the PLB
  // amount, which is subtracted from the claim payments: 80 - (-1.05) = 81.05. The second
  // interchange has no adjustment, so claim and check both show 55.25.
  const Case cases[] = {
      {"000000301",
       {{"81.05", "CK1001", "3/11/2024"}},
       {{"1", "GC24101", "80"}},
       {{"1000B", "TJ", "741852963"}},
       {{"1234567893", "12/31/2024", "L6", "", "-1.05"}}},
      {"000000302", {{"55.25", "CK1002", "3/12/2024"}}, {{"1", "GC24201", "55.25"}}, {}, {}},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    // Both readings ask for set 0001 and differ only in the interchange number. The id goes up
    // before it is used, so they land in the working tables of EOB 1 and EOB 2. A failed reading
    // ends the test, since the comparisons after it would have no rows to judge.
    ASSERT_TRUE(Read("two-interchanges.835", c.isa13, "0001", ++id)) << c.isa13;
    EXPECT_EQ(Columns("ERA1000", {"PaymentAmount", "CheckEFTNumber", "PaymentDate"}, id), c.header)
        << c.isa13;
    EXPECT_EQ(Columns("ERA2100", {"ID2100", "PatientControl", "TotalPaymentAmount"}, id), c.claims)
        << c.isa13;
    EXPECT_EQ(Columns("REF", {"Loop", "Qualifier", "IT"}, id), c.refs) << c.isa13;
    EXPECT_EQ(Columns("PLB",
                      {"ReferenceID", "FiscalPeriod", "AdjustmentReasonCode", "ProviderAdjustmentID",
                       "AdjustmentAmount"},
                      id),
              c.plb)
        << c.isa13;
  }
}

// The second of three checks: its claims are numbered from 1, and neither the first set's dates
// nor its PLB or REF rows carry over into it.
TEST_F(EobReaderTest, readsTheChosenSetOfSeveralWithItsClaimsNumberedFromOne) {
  ASSERT_TRUE(Read("three-checks.835", "000000401", "0002"));
  // The check's 207.5 is the sum of the two service line payments expected below, 120 and 87.5, so
  // a claim taken from a neighbouring set would also break this balance.
  EXPECT_EQ(Columns("ERA1000", {"PaymentAmount", "CheckEFTNumber", "PaymentDate"}),
            (Grid{{"207.5", "CK2002", "3/15/2024"}}));
  EXPECT_EQ(Columns("ERA2100", {"ID2100", "PatientControl", "ClaimStatus", "PatientFirstName"}),
            (Grid{{"1", "GC24303", "1", "MARCO"}, {"2", "GC24304", "2", "ELENA"}}));
  // A service line without a date holds 12/30/1899, the zero day of the date type, and not null.
  // The first line has no date, as the DTM rows below show, while the second takes both DateFrom
  // and DateTo from its single 472 date, 3/8/2024.
  EXPECT_EQ(Columns("ERA2110", {"ID2100", "ID2110", "ProcedureCode", "DateFrom", "DateTo", "PaymentAmount"}),
            (Grid{{"1", "1", "99214", "12/30/1899", "12/30/1899", "120"},
                  {"2", "1", "99213", "3/8/2024", "3/8/2024", "87.5"}}));
  EXPECT_EQ(Columns("CAS2110", {"ID2100", "ID2110", "GroupCode", "ReasonCode", "AdjustmentAmount"}),
            (Grid{{"1", "1", "CO", "45", "40"}, {"2", "1", "CO", "45", "22.5"}}));
  EXPECT_EQ(Columns("DTM", {"ID2100", "ID2110", "Qualifier", "IT"}), (Grid{{"2", "1", "472", "3/8/2024"}}));
  EXPECT_EQ(Columns("REF", {"Loop", "Qualifier", "IT"}), (Grid{{"1000B", "TJ", "741852963"}}));
  EXPECT_TRUE(WorkingRows("PLB").empty());
}

// The same EOB written one segment per line, all on one line, without segment terminators (an
// ISA of 105 characters: the line feed ends each segment) and with other separators: every
// working table gets the same rows.
TEST_F(EobReaderTest, theLayoutOfTheFileDoesNotChangeWhatIsRead) {
  // This reading is the yardstick for the three other layouts. The values themselves are pinned by
  // the tests of the header row and of the claim rows, which read this same file.
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  const std::string onePerLine = eobtest::Listing(Folder());
  // EOB 1 holds the yardstick, so the other layouts are read as EOBs 2, 3 and 4.
  int64_t id = 1;
  for (const char* file : {"office-visits-one-line.835", "office-visits-no-terminators.835",
                           "office-visits-other-separators.835"}) {
    ASSERT_TRUE(Read(file, "000000101", "0001", ++id)) << file;
    // The whole folder is compared as one text. The listing must therefore hold nothing that
    // depends on the EOB's number, or the folders of two EOBs could not be equal.
    EXPECT_EQ(eobtest::Listing(Folder(id)), onePerLine) << file;
  }
  // None of the four readings may put a message before the clerk; an unusual layout is no reason
  // for a warning.
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(EobReaderTest, theHeaderRowHoldsPaymentTraceAndBothParties) {
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  // One row is expected and compared in full, so a column that the reader newly fills fails here
  // too. Amounts lose their trailing zeros, 392.40 becoming 392.4, while numbers kept as text hold
  // their leading ones, as 0012524965 and 000012345 show.
  EXPECT_EQ(WorkingRows("ERA1000"),
            (std::vector<std::string>{Fields({"PaymentDate=3/5/2024",
                                              "PayerName=ACME INSURANCE",
                                              "PaymentAmount=392.4",
                                              "InsuranceCode=ACME1",
                                              "PayerID=62308",
                                              "CreditDebit=C",
                                              "PaymentMethod=ACH",
                                              "CheckEFTNumber=0012524965",
                                              "ProductionDate=3/2/2024",
                                              "PayerAddress1=PO BOX 2940",
                                              "PayerAddress2=CLAIMS DEPARTMENT",
                                              "PayerCity=AUSTIN",
                                              "PayerState=TX",
                                              "PayerZip=787682940",
                                              "PayeeName=GOOD CLINIC PA",
                                              "PayeeID=1234567893",
                                              "PayeeIDQual=XX",
                                              "PayeeAddress1=100 MEDICAL PARKWAY",
                                              "PayeeAddress2=SUITE 200",
                                              "PayeeCity=ROUND ROCK",
                                              "PayeeState=TX",
                                              "PayeeZip=78665",
                                              "PayerSecondID=ACME01",
                                              "BPR10=1512345678",
                                              "BPR11=000012345",
                                              "TRN03=1512345678",
                                              "TRN04=000012345",
                                              "RDM_Code=EM",
                                              "RDM_Name=GOOD CLINIC BILLING",
                                              "RDM_Number=BILLING@GOODCLINIC.EXAMPLE"})}));
}

// The payment segment's values, each with its default: a date that is no calendar day is null,
// an amount that is no decimal with a period is 0, elements past the segment's end stay null
// (the payment method is empty then).
TEST_F(EobReaderTest, paymentValuesOfTheHeader) {
  // The payment segment of the office visits file, which is exchanged for the text of each case.
  // The rest of the file stays the same, so a difference in the header row comes from this segment
  // alone.
  const std::string bpr =
      "BPR*I*392.40*C*ACH*CCP*01*111000025*DA*0012345678*1512345678*000012345*01*121000248*DA*9876543210*"
      "20240305";
  // The amounts probe what counts as a decimal: an empty element, the comma in 392,40 and the
  // exponent in 3.924E2 all give 0, while 1234567.8912 keeps its four decimals. Of the dates,
  // 20240230 names a day that February does not have, and 2024035 is one digit short.
  struct Case {
    const char* bpr;
    std::vector<std::string> want;  // PaymentAmount, CreditDebit, PaymentMethod, PaymentDate, BPR10, BPR11
  };
  // Asterisks count the elements: CHK is the fourth, so twelve asterisks after it lead to the
  // sixteenth, the payment date. With eleven the segment ends at the fifteenth: the date is null,
  // but BPR10 and BPR11 are present and blank, hence empty. Segments that stop before the tenth
  // element give null for both.
  const Case cases[] = {
      {"BPR*I*392.40*C*CHK************20240230", {"392.4", "C", "CHK", "null", "", ""}},
      {"BPR*I*392.40*C*CHK************2024035", {"392.4", "C", "CHK", "null", "", ""}},
      {"BPR*I*392.40*C*CHK***********", {"392.4", "C", "CHK", "null", "", ""}},
      {"BPR*I*392.40*C", {"392.4", "C", "", "null", "null", "null"}},
      {"BPR*I*392.40", {"392.4", "null", "", "null", "null", "null"}},
      {"BPR*H**C*NON************20240305", {"0", "C", "NON", "3/5/2024", "", ""}},
      {"BPR*I*392,40*C*CHK************20240305", {"0", "C", "CHK", "3/5/2024", "", ""}},
      {"BPR*I*3.924E2*C*CHK************20240305", {"0", "C", "CHK", "3/5/2024", "", ""}},
      {"BPR*I*1234567.8912*C*CHK************20240305", {"1234567.8912", "C", "CHK", "3/5/2024", "", ""}},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    // An unusable date or amount does not make the reading fail. It still reports success, and
    // only the value concerned falls back to its default.
    ASSERT_TRUE(ReadOfficeVisitsWith(bpr, c.bpr, ++id)) << c.bpr;
    const Grid got = Columns(
        "ERA1000", {"PaymentAmount", "CreditDebit", "PaymentMethod", "PaymentDate", "BPR10", "BPR11"}, id);
    // Wrapping the wanted values in a Grid also demands that the header table holds exactly one
    // row.
    EXPECT_EQ(got, Grid{c.want}) << c.bpr;
  }
}

// The header row is written when the payee's loop ends: an EOB without claims has it too, one
// without a payee has none.
TEST_F(EobReaderTest, anEobWithoutClaimsHasItsHeaderAndAnEobWithoutPayeeHasNone) {
  ASSERT_TRUE(Read("provider-adjustments.835", "000000901"));
  // The payment, its trace number, the production date and the payee all stand ahead of the first
  // claim in a transaction set, so the header can be complete without one.
  EXPECT_EQ(
      Columns("ERA1000", {"PaymentAmount", "PaymentMethod", "CheckEFTNumber", "ProductionDate", "PayeeName"}),
      (Grid{{"0", "NON", "0000318822", "3/24/2024", "GOOD CLINIC PA"}}));
  EXPECT_TRUE(WorkingRows("ERA2100").empty());

  // Read as EOB 2, so the empty header table expected next cannot be confused with the row just
  // written for EOB 1.
  ASSERT_TRUE(Read("no-payee.835", "000001001", "0001", 2));
  EXPECT_TRUE(WorkingRows("ERA1000", 2).empty());
  // Claims do not depend on the header row: the claim, its service line and the payer's REF are
  // stored although ERA1000 is empty. Code that uses these tables cannot take it for granted that
  // a claim has a header.
  EXPECT_EQ(Columns("ERA2100", {"ID2100", "PatientControl", "TotalPaymentAmount"}, 2),
            (Grid{{"1", "GC24701", "70"}}));
  EXPECT_EQ(Columns("ERA2110", {"ID2100", "ID2110", "ProcedureCode", "DateFrom"}, 2),
            (Grid{{"1", "1", "99213", "3/19/2024"}}));
  // A row read ahead of the first claim has ID2100 0, which keeps it apart from the rows of
  // claims, whose numbers begin at 1.
  EXPECT_EQ(Columns("REF", {"Loop", "ID2100", "Qualifier", "IT"}, 2), (Grid{{"1000A", "0", "2U", "ACME01"}}));
}

// Each PLB adjustment is a row: the identifier's second component is the provider's reference
// (empty without one), a missing amount is 0, an empty fiscal period is null.
TEST_F(EobReaderTest, providerAdjustmentsAreOneRowEach) {
  ASSERT_TRUE(Read("provider-adjustments.835", "000000901"));
  // The signs are stored as sent, and the amounts cancel out: 120 - 2.13 - 117.87 + 0 + 0 = 0, in
  // keeping with this EOB's payment of 0. A PLB segment has one fiscal period for all its
  // adjustments, so the row with the null period comes from another segment than the four dated
  // ones.
  EXPECT_EQ(Columns("PLB", {"ReferenceID", "FiscalPeriod", "AdjustmentReasonCode", "ProviderAdjustmentID",
                            "AdjustmentAmount"}),
            (Grid{{"1234567893", "12/31/2024", "WO", "GC23117ICN2023120512345", "120"},
                  {"1234567893", "12/31/2024", "L6", "", "-2.13"},
                  {"1234567893", "12/31/2024", "FB", "FWDBAL0311", "-117.87"},
                  {"1234567893", "12/31/2024", "CS", "", "0"},
                  {"1234567893", "null", "72", "ADVANCE9", "0"}}));
}

TEST_F(EobReaderTest, claimRowsHoldTheClaimItsPatientInsuredAndProvider) {
  // Reading alone leaves a claim at "Can not be posted" with an empty posting reason, and its
  // flags at False. The two payments, 132.4 and 260, add up to the 392.4 of the header row.
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  // A column without a value is left out of the row's text, while an empty one is listed with
  // nothing after the equals sign. The first claim so names no insured at all. In the second, the
  // corrected insured goes to the columns ending in C and does not overwrite the first report: J
  // stays beside JAMES, and the ID ending in 100 beside the one ending in 199.
  EXPECT_EQ(WorkingRows("ERA2100"),
            (std::vector<std::string>{Fields({"ID2100=1",
                                              "PatientControl=GC24001",
                                              "Status=Can not be posted",
                                              "PostingReason=",
                                              "ClaimStatusDescription=Processed as Primary",
                                              "TotalChargeAmount=220",
                                              "TotalPaymentAmount=132.4",
                                              "PatientResponsibility=30",
                                              "PatientLastName=DOE",
                                              "PatientFirstName=JANE",
                                              "PatientMiddleName=A",
                                              "PatientIDQual=MI",
                                              "PatientID=XJH123456789",
                                              "PayerClaimControl=2024030112345",
                                              "ClaimStatus=1",
                                              "ClaimIndicatorCode=12",
                                              "ProviderLastName=NGUYEN",
                                              "ProviderFirstName=LINDA",
                                              "ProviderIDQual=XX",
                                              "ProviderID=1316245894",
                                              "CasePrintStatement=False",
                                              "ClmSeq=0",
                                              "Medisoft_ClaimNumber=0",
                                              "StatementPeriodStart=2/12/2024",
                                              "StatementPeriodEnd=2/12/2024",
                                              "StatusChangedByUser=False",
                                              "ChallengeClaim=False"}),
                                      Fields({"ID2100=2",
                                              "PatientControl=GC24002",
                                              "Status=Can not be posted",
                                              "PostingReason=",
                                              "ClaimStatusDescription=Processed as Primary",
                                              "TotalChargeAmount=300",
                                              "TotalPaymentAmount=260",
                                              "PatientResponsibility=0",
                                              "PatientLastName=SMITH",
                                              "PatientFirstName=TOMMY",
                                              "PatientMiddleName=",
                                              "PatientIDQual=MI",
                                              "PatientID=XJH555000111",
                                              "PayerClaimControl=2024030112346",
                                              "ClaimStatus=1",
                                              "ClaimIndicatorCode=12",
                                              "InsuredLastName=SMITH",
                                              "InsuredFirstName=ROBERT",
                                              "InsuredMiddleName=J",
                                              "InsuredIDQual=MI",
                                              "InsuredID=XJH555000100",
                                              "InsuredLastNameC=SMITH",
                                              "InsuredFirstNameC=ROBERT",
                                              "InsuredMiddleNameC=JAMES",
                                              "InsuredIDC=XJH555000199",
                                              "ProviderLastName=ROUND ROCK RADIOLOGY",
                                              "ProviderFirstName=",
                                              "ProviderIDQual=XX",
                                              "ProviderID=1902837465",
                                              "CasePrintStatement=False",
                                              "ClmSeq=0",
                                              "Medisoft_ClaimNumber=0",
                                              "StatementPeriodStart=2/15/2024",
                                              "StatementPeriodEnd=2/16/2024",
                                              "StatusChangedByUser=False",
                                              "ChallengeClaim=False"})}));
}

// The crossover carrier, the corrected priority payer and the other subscriber: the other
// subscriber's name is NM103, with ", " and NM104 when the segment reaches NM104.
TEST_F(EobReaderTest, claimRowsHoldTheOtherPayersAndTheOtherSubscriber) {
  // The two claims complement each other: the first has a crossover carrier and no priority payer,
  // the second the reverse. The columns of the absent party must stay null, so a value carried
  // over from one claim to the next would show.
  ASSERT_TRUE(Read("crossover-claim.835", "000000601"));
  // Null and empty tell how far a name segment went. The first patient's segment gives neither
  // middle name nor ID, so these are null. The second patient's middle name is blank but an ID
  // follows it, so it is empty.
  EXPECT_EQ(Columns("ERA2100", {"ID2100",
                                "ClaimStatus",
                                "ClaimStatusDescription",
                                "ClaimIndicatorCode",
                                "PatientLastName",
                                "PatientFirstName",
                                "PatientMiddleName",
                                "PatientIDQual",
                                "PatientID",
                                "InsuredLastName",
                                "InsuredFirstName",
                                "InsuredMiddleName",
                                "InsuredIDQual",
                                "InsuredID",
                                "ProviderLastName",
                                "ProviderFirstName",
                                "ProviderIDQual",
                                "ProviderID",
                                "CrossOverCarrierName",
                                "CrossOverCarrierIDQual",
                                "CrossOverCarrierID",
                                "PriorityPayerName",
                                "PriorityPayerIDQual",
                                "PriorityPayerID",
                                "Other_Subscriber_Name",
                                "Other_Subscriber_IDQ",
                                "Other_Subscriber_ID"}),
            (Grid{{"1",
                   "19",
                   "Processed as Primary and Forwarded",
                   "MB",
                   "HARRIS",
                   "OLIVIA",
                   "null",
                   "null",
                   "null",
                   "HARRIS",
                   "PETER",
                   "M",
                   "MI",
                   "1EG4TE5MK73",
                   "PATEL",
                   "RAJ",
                   "XX",
                   "1497758544",
                   "SILVER SHIELD MEDIGAP",
                   "PI",
                   "SSM0042",
                   "null",
                   "null",
                   "null",
                   "HARRIS",
                   "null",
                   "null"},
                  {"2",
                   "4",
                   "Denied",
                   "12",
                   "YOUNG",
                   "BRIAN",
                   "",
                   "MI",
                   "XJH121212121",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "null",
                   "BLUE RIVER HEALTH",
                   "PI",
                   "BRH778",
                   "YOUNG, SARAH",
                   "MI",
                   "BRH5550001"}}));
}

// A reversal (status 22) takes back the earlier payment with negative amounts; the corrected
// claim that follows it is a claim of its own, which names the original claim in REF*F8.
TEST_F(EobReaderTest, aReversalAndItsCorrectedClaim) {
  ASSERT_TRUE(Read("reversal-and-correction.835", "000000202"));
  // The check pays only the difference between the two claims: 165 paid anew less the 120 taken
  // back makes 45.
  EXPECT_EQ(Columns("ERA1000", {"PaymentAmount", "CheckEFTNumber"}), (Grid{{"45", "CK99001877"}}));
  // Both claims have the patient control number GC23117, so it cannot serve as a key; ID2100 and
  // the payer's claim number tell them apart. The original reference of the second, 2023120512345,
  // equals the payer's number of the first and so ties the correction to the reversal.
  EXPECT_EQ(Columns("ERA2100", {"ID2100", "PatientControl", "ClaimStatus", "ClaimStatusDescription",
                                "TotalChargeAmount", "TotalPaymentAmount", "PatientResponsibility",
                                "PayerClaimControl", "PayerOriginalReferenceNumber"}),
            (Grid{{"1", "GC23117", "22", "Reversal of Prev Payment", "-200", "-120", "-30", "2023120512345",
                   "null"},
                  {"2", "GC23117", "1", "Processed as Primary", "200", "165", "30", "2024010898766",
                   "2023120512345"}}));
  // The reversal keeps its negative signs down to a quantity of -1, and AmountToApply starts out
  // equal to the payment, -120 and 165. The allowed 195 of the corrected line is the 165 paid plus
  // the 30 left to the patient. Both lines lead to the same charge entry, 874.
  EXPECT_EQ(
      Columns("ERA2110",
              {"ID2100", "ID2110", "ProcedureCode", "Mod1", "ChargeAmount", "PaymentAmount", "AmountToApply",
               "AllowedAmount", "Quantity", "ProcedureCode1", "DateFrom", "Charge_EntryNumber"}),
      (Grid{{"1", "1", "99214", "null", "-200", "-120", "-120", "null", "-1", "null", "11/20/2023", "874"},
            {"2", "1", "99214", "25", "200", "165", "165", "195", "1", "99214", "11/20/2023", "874"}}));
  // Payment and adjustments make up the charge of each line, which is a quick check when these
  // numbers are changed: -120 - 50 - 30 = -200 and 165 + 5 + 30 = 200.
  EXPECT_EQ(Columns("CAS2110",
                    {"ID2100", "ID2110", "GroupCode", "ReasonCode", "AdjustmentAmount", "AmountToApply"}),
            (Grid{{"1", "1", "CO", "45", "-50", "-50"},
                  {"1", "1", "PR", "3", "-30", "-30"},
                  {"2", "1", "CO", "45", "5", "5"},
                  {"2", "1", "PR", "3", "30", "30"}}));
  // The adjustments of this file stand under service lines and belong in CAS2110, so the table for
  // adjustments of a whole claim has to stay empty.
  EXPECT_TRUE(WorkingRows("CAS2100").empty());
}

// The status code's text: the known codes' texts, none for another whole number, "Unknown" for
// an empty code (whose status is then "1") or one that is no whole number.
TEST_F(EobReaderTest, theClaimStatusAndItsText) {
  ASSERT_TRUE(Read("claim-status-codes.835", "000000501"));
  // A code is stored as written but looked up as a number: 01 stays 01 and still gets the text of
  // 1. The first row shows status 1 with "Unknown", so the text cannot be worked out again from
  // the stored status. The 7 is a whole number without a text and gives null, unlike Q.
  EXPECT_EQ(Columns("ERA2100", {"PatientControl", "ClaimStatus", "ClaimStatusDescription"}),
            (Grid{{"GC24500", "1", "Unknown"},
                  {"GC24501", "1", "Processed as Primary"},
                  {"GC24502", "2", "Processed as Secondary"},
                  {"GC24503", "3", "Processed as Tertiary"},
                  {"GC24504", "4", "Denied"},
                  {"GC24505", "5", "Pended"},
                  {"GC24506", "7", "null"},
                  {"GC24507", "10", "Received not in Process"},
                  {"GC24508", "13", "Suspended"},
                  {"GC24509", "15", "Suspended Investigation wf"},
                  {"GC24510", "16", "Suspended return wm"},
                  {"GC24511", "17", "Suspended review pending"},
                  {"GC24512", "19", "Processed as Primary and Forwarded"},
                  {"GC24513", "20", "Processed as Secondary and Forwarded"},
                  {"GC24514", "21", "Processed as Tertiary and Forwarded"},
                  {"GC24515", "22", "Reversal of Prev Payment"},
                  {"GC24516", "23", "Not Our Claim Forwarded"},
                  {"GC24517", "25", "Predetermination Pricing"},
                  {"GC24518", "27", "Reviewed Not Advised"},
                  {"GC24519", "01", "Processed as Primary"},
                  {"GC24520", "Q", "Unknown"}}));
}

// The claim's amounts are 0 when empty (the patient's share also when absent); the filing
// indicator and the payer's claim number stay null when the segment ends before them.
TEST_F(EobReaderTest, claimAmountsAndTheirDefaults) {
  // The first claim's segment in the office visits file, exchanged in the same way as the payment
  // segment above. Charge, payment and the patient's share are its third to fifth elements, the
  // filing indicator the sixth and the payer's claim number the seventh.
  const std::string clp = "CLP*GC24001*1*220.00*132.40*30.00*12*2024030112345*11*1";
  struct Case {
    const char* clp;
    std::vector<std::string>
        want;  // TotalCharge, TotalPayment, PatientResponsibility, indicator, payer's number
  };
  // The third and fourth cases differ only in the closing asterisk: with it the patient's share is
  // present and blank, without it absent, and both give 0. The last case shows which spellings
  // still count as a decimal: +220 is read as 220, -0.5 keeps its sign and .25 becomes 0.25.
  const Case cases[] = {
      {"CLP*GC24001*1**132.40*30.00*12*2024030112345", {"0", "132.4", "30", "12", "2024030112345"}},
      {"CLP*GC24001*1*220.00**30.00*12", {"220", "0", "30", "12", "null"}},
      {"CLP*GC24001*1*220.00*132.40*", {"220", "132.4", "0", "null", "null"}},
      {"CLP*GC24001*1*220.00*132.40", {"220", "132.4", "0", "null", "null"}},
      {"CLP*GC24001*1*+220*-0.5*.25", {"220", "-0.5", "0.25", "null", "null"}},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    // Each variant is read as an EOB of its own, so a default seen in one cannot be a value left
    // by the variant before it.
    ASSERT_TRUE(ReadOfficeVisitsWith(clp, c.clp, ++id)) << c.clp;
    const Grid got = Columns("ERA2100",
                             {"TotalChargeAmount", "TotalPaymentAmount", "PatientResponsibility",
                              "ClaimIndicatorCode", "PayerClaimControl"},
                             id);
    // This has to stop the test on failure, because the next line takes the first row. Two rows
    // also show that a shortened segment loses neither its own claim nor the one after it.
    ASSERT_EQ(got.size(), 2u) << c.clp;
    // Only the first claim's segment was exchanged, so only the first row is compared with the
    // case.
    EXPECT_EQ(got[0], c.want) << c.clp;
  }
}
