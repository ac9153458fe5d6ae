// The 835 reader on hand-written files: the service lines with their dates and charge entry
// numbers, and the rows of the segment tables (REF, PER, QTY, AMT, DTM, MOA, LQ).
#include <gtest/gtest.h>

#include "test_eob_reader_fixture.h"

using eobtest::Fields;
using eobtest::Grid;

// Reads hand-written 835 files through the EOB preparation and compares columns of the resulting
// working tables, as text, with literal rows. Some tests read a file as it stands; others swap one
// line of office-visits.835 per case and read each variant under a new EOB id. The tables are tied
// together by ID2100, the claim, and ID2110, the line within its claim, with 0 for a segment
// outside them. Columns() returns rows in the order they were written, so the expected grids also
// fix the order in which the reader writes.
class EobReaderLinesTest : public eobtest::HandMadeTest {};

TEST_F(EobReaderLinesTest, serviceLinesHoldProcedureAmountsUnitsAndTheirClaim) {
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  // Fields() joins its items with "|", so this already joined pair can stand as one item inside
  // the longer rows below.
  const std::string posting = Fields({"Status=Can not be posted", "PostingReason="});
  // WorkingRows() leaves out a column that is null but writes an empty one as "Name=". So
  // "RevenueCode=" says the element was sent empty, while a missing Quantity1 says the segment
  // ended before it. ID2110 starts again at 1 with the second claim, so a line is identified only
  // by both numbers together.
  EXPECT_EQ(WorkingRows("ERA2110"),
            (std::vector<std::string>{
                Fields({"ID2100=1", "ID2110=1", posting, "DateFrom=2/12/2024", "DateTo=2/12/2024",
                        "ProcedureCode=99214", "Mod1=25", "ChargeAmount=200", "AllowedAmount=150",
                        "PaymentAmount=120", "AmountToApply=120", "Apply=False", "ProcedureQual=HC",
                        "Quantity=1", "RevenueCode=", "Charge_EntryNumber=1001"}),
                Fields({"ID2100=1", "ID2110=2", posting, "DateFrom=2/12/2024", "DateTo=2/12/2024",
                        "ProcedureCode=36415", "ChargeAmount=20", "AllowedAmount=12.4", "PaymentAmount=12.4",
                        "AmountToApply=12.4", "Apply=False", "ProcedureQual=HC", "Quantity=1",
                        "RevenueCode=", "Charge_EntryNumber=1002"}),
                Fields({"ID2100=2",
                        "ID2110=1",
                        posting,
                        "DateFrom=2/15/2024",
                        "DateTo=2/16/2024",
                        "ProcedureCode=71046",
                        "Mod1=26",
                        "Mod2=RT",
                        "ChargeAmount=300",
                        "AllowedAmount=260",
                        "PaymentAmount=260",
                        "AmountToApply=260",
                        "Apply=False",
                        "Mod3=",
                        "Mod4=",
                        "Description=CHEST XRAY 2 VIEWS",
                        "ProcedureQual=HC",
                        "Quantity=2",
                        "ProcedureCode1=71048",
                        "ProcedureQual1=HC",
                        "RevenueCode=0320",
                        "Quantity1=3",
                        "Charge_EntryNumber=1003"})}));
}

// Amounts that are empty or no decimal with a period are 0; units are rounded to whole units
// (halves away from zero) and are 0 when empty, absent, no number or beyond an integer's range.
TEST_F(EobReaderLinesTest, amountsAndUnitsOfAServiceLine) {
  struct Case {
    const char* svc;
    // Both kinds of missing value are told apart here: "" is an element sent empty, "null" one the
    // segment does not reach.
    std::vector<std::string>
        want;  // ChargeAmount, PaymentAmount, AmountToApply, Quantity, RevenueCode, Quantity1
  };
  // The pairs to watch are those that a different conversion would change. "20,00" gives 0, not 20
  // or 2000, and "1.24E1" gives 0, not 12.4, because neither a comma nor an exponent is accepted.
  // 2.5 units become 3, where rounding halves to even would give 2, and -1.5 becomes -2.
  // 99999999999 exceeds 2147483647 and gives 0 instead of a wrapped number. The second quantity
  // differs from the first when absent: Quantity is then 0, but Quantity1 stays null and is 0 only
  // when sent empty or as no number.
  const Case cases[] = {
      {"SVC*HC:36415**12.40**1", {"0", "12.4", "12.4", "1", "", "null"}},
      {"SVC*HC:36415*20,00*12.40**1", {"0", "12.4", "12.4", "1", "", "null"}},
      {"SVC*HC:36415*20.00*1.24E1**1", {"20", "0", "0", "1", "", "null"}},
      {"SVC*HC:36415*20.00*-12.40**-1", {"20", "-12.4", "-12.4", "-1", "", "null"}},
      {"SVC*HC:36415*20.00*12.40**1.5", {"20", "12.4", "12.4", "2", "", "null"}},
      {"SVC*HC:36415*20.00*12.40**2.5", {"20", "12.4", "12.4", "3", "", "null"}},
      {"SVC*HC:36415*20.00*12.40**0.49", {"20", "12.4", "12.4", "0", "", "null"}},
      {"SVC*HC:36415*20.00*12.40**-1.5", {"20", "12.4", "12.4", "-2", "", "null"}},
      {"SVC*HC:36415*20.00*12.40**ONE", {"20", "12.4", "12.4", "0", "", "null"}},
      {"SVC*HC:36415*20.00*12.40**99999999999", {"20", "12.4", "12.4", "0", "", "null"}},
      {"SVC*HC:36415*20.00*12.40", {"20", "12.4", "12.4", "0", "null", "null"}},
      {"SVC*HC:36415*20.00*12.40*0300*1**", {"20", "12.4", "12.4", "1", "0300", "0"}},
      {"SVC*HC:36415*20.00*12.40**1**2.5", {"20", "12.4", "12.4", "1", "", "3"}},
      {"SVC*HC:36415*20.00*12.40**1**TWO", {"20", "12.4", "12.4", "1", "", "0"}},
  };
  // Raised before each reading, so that every case gets a working folder of its own. A folder that
  // already holds the tables is not read again, and a reused id would return the rows of the case
  // before.
  int64_t id = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(ReadOfficeVisitsWith("SVC*HC:36415*20.00*12.40**1", c.svc, ++id)) << c.svc;
    const Grid got = Columns(
        "ERA2110", {"ChargeAmount", "PaymentAmount", "AmountToApply", "Quantity", "RevenueCode", "Quantity1"},
        id);
    // The file has three service lines and the replaced one is the second, hence index 1 below.
    // The count is asserted first because indexing a shorter grid would be undefined.
    ASSERT_EQ(got.size(), 3u) << c.svc;
    EXPECT_EQ(got[1], c.want) << c.svc;
  }
}

// The adjudicated procedure (SVC01) and the submitted one (SVC06, only when not empty) in their
// parts: qualifier, code, four modifiers and description, each as far as the composite goes.
TEST_F(EobReaderLinesTest, procedureCompositesInTheirParts) {
  struct Case {
    const char* svc;
    Grid want;  // adjudicated parts, then submitted parts
  };
  // The second case sends a submitted procedure with an empty qualifier: SVC06 as a whole is
  // ":36416", not empty, so its parts are stored, the qualifier as "" and the parts past the code
  // as null. In the third case SVC06 itself is empty, so all seven submitted columns stay null,
  // the qualifier included.
  const Case cases[] = {
      {"SVC*HC:36415:90:91:QW:XU:VENIPUNCTURE*20.00*12.40**1*HC:36416:90:91:QW:XS:CAPILLARY*1",
       {{"HC", "36415", "90", "91", "QW", "XU", "VENIPUNCTURE"},
        {"HC", "36416", "90", "91", "QW", "XS", "CAPILLARY"}}},
      {"SVC*HC:36415:90*20.00*12.40**1*:36416",
       {{"HC", "36415", "90", "null", "null", "null", "null"},
        {"", "36416", "null", "null", "null", "null", "null"}}},
      {"SVC*NU:0300*20.00*12.40**1*",
       {{"NU", "0300", "null", "null", "null", "null", "null"},
        {"null", "null", "null", "null", "null", "null", "null"}}},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(ReadOfficeVisitsWith("SVC*HC:36415*20.00*12.40**1", c.svc, ++id)) << c.svc;
    const Grid adjudicated = Columns(
        "ERA2110", {"ProcedureQual", "ProcedureCode", "Mod1", "Mod2", "Mod3", "Mod4", "Description"}, id);
    // The submitted columns are the adjudicated names with a 1 added, so Mod11 is the first
    // submitted modifier and Mod41 the fourth, in the same order as the grid above.
    const Grid submitted =
        Columns("ERA2110",
                {"ProcedureQual1", "ProcedureCode1", "Mod11", "Mod21", "Mod31", "Mod41", "Description1"}, id);
    ASSERT_EQ(adjudicated.size(), 3u) << c.svc;
    // Both rows are put into one grid so that a failure prints the adjudicated and the submitted
    // parts side by side.
    EXPECT_EQ((Grid{adjudicated[1], submitted[1]}), c.want) << c.svc;
  }
}

// A line without dates of its own takes the latest service or statement dates read: the zero
// date before any, the claim's statement period, the previous line's or the previous claim's
// last dates. The claim's statement period comes from its own DTM*232/233 (or 150/151) only.
TEST_F(EobReaderLinesTest, serviceDatesAndTheDatesCarriedToLinesWithout) {
  ASSERT_TRUE(Read("service-dates.835", "000000701"));
  EXPECT_EQ(Columns("ERA2110", {"ID2100", "ID2110", "ProcedureCode", "DateFrom", "DateTo"}),
            (Grid{{"1", "1", "99213", "12/30/1899", "12/30/1899"},
                  {"1", "2", "90471", "3/4/2024", "3/4/2024"},
                  {"1", "3", "90715", "3/4/2024", "3/4/2024"},
                  {"2", "1", "97110", "3/5/2024", "3/7/2024"},
                  {"2", "2", "97140", "3/5/2024", "3/7/2024"},
                  {"2", "3", "97530", "3/6/2024", "3/7/2024"},
                  {"3", "1", "97110", "3/6/2024", "3/7/2024"},
                  {"3", "2", "97140", "3/6/2024", "3/7/2024"},
                  {"4", "1", "99211", "3/11/2024", "3/12/2024"}}));
  // Carried dates reach the lines but not the claim: claim 3 stays null although its lines have
  // dates. Nor does a line's DTM*150 touch its claim, so claim 2 still starts on 3/5 after its
  // third line's 3/6.
  EXPECT_EQ(Columns("ERA2100", {"ID2100", "StatementPeriodStart", "StatementPeriodEnd"}),
            (Grid{{"1", "null", "null"},
                  {"2", "3/5/2024", "3/7/2024"},
                  {"3", "null", "null"},
                  {"4", "3/11/2024", "3/12/2024"}}));
  // Only dates that were sent become rows. Claim 3 and the lines that took over earlier dates have
  // none here.
  EXPECT_EQ(Columns("DTM", {"ID2100", "ID2110", "Qualifier", "IT"}), (Grid{{"1", "2", "472", "3/4/2024"},
                                                                           {"2", "0", "232", "3/5/2024"},
                                                                           {"2", "0", "233", "3/7/2024"},
                                                                           {"2", "3", "150", "3/6/2024"},
                                                                           {"4", "0", "150", "3/11/2024"},
                                                                           {"4", "0", "151", "3/12/2024"}}));
}

// REF*6R names the practice's charge only when it is a whole number of 32 bits without "LX#";
// the REF row keeps the value as sent.
TEST_F(EobReaderLinesTest, theChargeEntryNumberOfALineComesFromItsRef6R) {
  ASSERT_TRUE(Read("charge-entry-numbers.835", "000000801"));
  EXPECT_EQ(Columns("ERA2110", {"ID2110", "ProcedureCode", "Charge_EntryNumber"}),
            (Grid{{"1", "99213", "12345"},
                  {"2", "81002", "0"},
                  {"3", "85025", "0"},
                  {"4", "80053", "0"},
                  {"5", "36415", "0"},
                  {"6", "87880", "2147483647"}}));
  EXPECT_EQ(Columns("REF", {"Loop", "ID2100", "ID2110", "Qualifier", "IT"}),
            (Grid{{"2110", "1", "1", "6R", "12345"},
                  {"2110", "1", "2", "6R", "LX#0002"},
                  {"2110", "1", "3", "6R", "A7731B"},
                  {"2110", "1", "4", "6R", "2147483648"},
                  {"2110", "1", "6", "6R", "2147483647"}}));
}

// Every REF is a row with the loop it stood in and its claim and line (0 outside them); the
// payer's REF*2U is also the header's second ID.
TEST_F(EobReaderLinesTest, refRowsCarryTheirLoopClaimAndLine) {
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  EXPECT_EQ(Columns("REF", {"Loop", "ID2100", "ID2110", "Qualifier", "IT"}),
            (Grid{{"1000", "0", "0", "EV", "GOODCLINIC01"},
                  {"1000A", "0", "0", "2U", "ACME01"},
                  {"1000B", "0", "0", "TJ", "741852963"},
                  {"2000", "0", "0", "F2", "BATCH0302"},
                  {"2100", "1", "0", "1L", "GRP778899"},
                  {"2100", "1", "0", "EA", "MRN004512"},
                  {"2110", "1", "1", "6R", "1001"},
                  {"2110", "1", "2", "6R", "1002"},
                  {"2110", "2", "1", "6R", "1003"}}));
  // One row, since the header is written once for the EOB; the REF*EV read before the payer does
  // not end up in this column.
  EXPECT_EQ(Columns("ERA1000", {"PayerSecondID"}), (Grid{{"ACME01"}}));
}

// PER, QTY, AMT and DTM rows with their loop or claim and line; AMT*B6 of a line is also the
// line's allowed amount.
TEST_F(EobReaderLinesTest, contactQuantityAmountAndDateRows) {
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  // The qualifier and number pairs are filled from the left, and pairs the segment does not reach
  // stay null.
  EXPECT_EQ(
      Columns("PER", {"Loop", "ID2100", "FunctionCode", "Name", "Qualifier1", "Number1", "Qualifier2",
                      "Number2", "Qualifier3", "Number3"}),
      (Grid{{"1000A", "0", "CX", "PROVIDER SERVICES", "TE", "8005551212", "EX", "4410", "null", "null"},
            {"1000A", "0", "BL", "EDI SUPPORT", "TE", "8005551313", "EM", "EDI@ACME.EXAMPLE", "null", "null"},
            {"2100", "1", "CX", "CLAIM OFFICE", "TE", "8005551414", "null", "null", "null", "null"}}));
  // The line's quantity keeps its fraction, 0.5, unlike the units of an SVC, which are rounded to
  // whole ones.
  EXPECT_EQ(Columns("QTY", {"ID2100", "ID2110", "Qualifier", "IT"}),
            (Grid{{"1", "0", "CA", "1"}, {"1", "2", "ZK", "0.5"}}));
  EXPECT_EQ(Columns("AMT", {"ID2100", "ID2110", "Qualifier", "IT"}), (Grid{{"1", "0", "AU", "220"},
                                                                           {"1", "1", "B6", "150"},
                                                                           {"1", "2", "B6", "12.4"},
                                                                           {"2", "1", "B6", "260"}}));
  // The same three values as the B6 rows above, matched by claim and line. The claim's AMT*AU of
  // 220 goes to no line.
  EXPECT_EQ(Columns("ERA2110", {"ID2100", "ID2110", "AllowedAmount"}),
            (Grid{{"1", "1", "150"}, {"1", "2", "12.4"}, {"2", "1", "260"}}));
  // Claim 2 has no date row for its line, only its own 232 and 233; that line's service dates of
  // 2/15 and 2/16 are therefore the claim's.
  EXPECT_EQ(Columns("DTM", {"ID2100", "ID2110", "Qualifier", "IT"}), (Grid{{"0", "0", "405", "3/2/2024"},
                                                                           {"1", "0", "232", "2/12/2024"},
                                                                           {"1", "0", "233", "2/12/2024"},
                                                                           {"1", "0", "050", "2/20/2024"},
                                                                           {"1", "1", "472", "2/12/2024"},
                                                                           {"1", "2", "472", "2/12/2024"},
                                                                           {"2", "0", "232", "2/15/2024"},
                                                                           {"2", "0", "233", "2/16/2024"}}));
}

// The claim's MOA and the lines' LQ remarks, each LQ with the remark's text and the EOB's carrier.
TEST_F(EobReaderLinesTest, outpatientAdjudicationAndRemarkRows) {
  ASSERT_TRUE(Read("office-visits.835", "000000101"));
  // The two leading elements are sent empty and read as 0, while the elements after N130 are
  // absent and stay null, the last two amounts included.
  EXPECT_EQ(Columns("MOA", {"ID2100", "ReimbursementRate", "HCPCSPayableAmount", "RemarkCode1", "RemarkCode2",
                            "RemarkCode3", "RemarkCode4", "RemarkCode5", "ESRDPaymentAmount",
                            "NonpayableProfessionalComponent"}),
            (Grid{{"1", "0", "0", "MA01", "N130", "null", "null", "null", "null", "null"}}));
  // The remark's text is found for a code under either qualifier, HE or RX. The carrier in
  // InsuranceCode is the one ReadText() passes to the preparation.
  EXPECT_EQ(
      Columns("LQ", {"InsuranceCode", "ID2100", "ID2110", "Qualifier", "RemarkCode", "Description"}),
      (Grid{{"ACME1", "1", "1", "HE", "N130",
             "Consult the plan's benefit documents for restrictions on this service."},
            {"ACME1", "2", "1", "RX", "M15",
             "Separately billed services or tests have been bundled as they are part of another service."}}));
}

// The segment tables' values where a segment's value is empty, absent or no number: the
// defaults that keep the reading going (amounts and quantities 0, dates null).
TEST_F(EobReaderLinesTest, segmentValuesAndTheirDefaults) {
  struct Case {
    const char* old;
    const char* now;
    // Named per case because one changed segment can show in two tables: the emptied DTM*405 is
    // checked in both DTM and ERA1000.
    const char* table;
    std::vector<std::string> columns;
    std::vector<std::string> want;  // the table's first row
  };
  const std::vector<std::string> segment = {"ID2100", "ID2110", "Qualifier", "IT"};
  const std::vector<std::string> moa = {
      "ReimbursementRate", "HCPCSPayableAmount", "RemarkCode1",
      "RemarkCode2",       "RemarkCode3",        "RemarkCode4",
      "RemarkCode5",       "ESRDPaymentAmount",  "NonpayableProfessionalComponent"};
  // Empty values fall back to a default, but text that is no number does so only for MOA, where
  // "80%" and "$12" give 0. In an AMT or QTY such text stops the whole reading, so it cannot be a
  // case here. An emptied DTM*472 makes the line's dates null; it does not fall back to the
  // claim's 2/12/2024. Remark codes sent empty stay "", while amounts sent empty become 0.
  const Case cases[] = {
      {"AMT*AU*220.00", "AMT*AU*", "AMT", segment, {"1", "0", "AU", "0"}},
      {"AMT*AU*220.00", "AMT*AU", "AMT", segment, {"1", "0", "AU", "0"}},
      {"AMT*AU*220.00", "AMT*AU*-0.01", "AMT", segment, {"1", "0", "AU", "-0.01"}},
      {"AMT*B6*150.00", "AMT*B6*", "ERA2110", {"ID2110", "AllowedAmount"}, {"1", "0"}},
      {"QTY*CA*1", "QTY*CA*", "QTY", segment, {"1", "0", "CA", "0"}},
      {"QTY*CA*1", "QTY*CA*-2.25", "QTY", segment, {"1", "0", "CA", "-2.25"}},
      {"DTM*405*20240302", "DTM*405*", "DTM", segment, {"0", "0", "405", "null"}},
      {"DTM*405*20240302", "DTM*405*", "ERA1000", {"ProductionDate"}, {"null"}},
      {"DTM*472*20240212", "DTM*472*", "ERA2110", {"ID2110", "DateFrom", "DateTo"}, {"1", "null", "null"}},
      {"MOA***MA01*N130",
       "MOA*0.8*12.5",
       "MOA",
       moa,
       {"0.8", "12.5", "null", "null", "null", "null", "null", "null", "null"}},
      {"MOA***MA01*N130",
       "MOA*80%*$12*MA01",
       "MOA",
       moa,
       {"0", "0", "MA01", "null", "null", "null", "null", "null", "null"}},
      {"MOA***MA01*N130",
       "MOA***MA01*N130*M15*N381*MA130*45.50*7.25",
       "MOA",
       moa,
       {"0", "0", "MA01", "N130", "M15", "N381", "MA130", "45.5", "7.25"}},
      {"MOA***MA01*N130", "MOA***MA01******X*", "MOA", moa, {"0", "0", "MA01", "", "", "", "", "0", "0"}},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(ReadOfficeVisitsWith(c.old, c.now, ++id)) << c.now;
    const Grid got = Columns(c.table, c.columns, id);
    ASSERT_FALSE(got.empty()) << c.now;
    // Only the first row is compared, so a new case must change the segment that produces its
    // table's first row.
    EXPECT_EQ(got[0], c.want) << c.now << " " << c.table;
  }
}
