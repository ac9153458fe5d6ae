// Stored 835 files that once made the 835 reader go wrong, each read by the EOB preparation as
// the viewer reads it. An input the reader's fuzz target finds goes into tests/fixtures/x12/835/,
// with its test here.
#include <gtest/gtest.h>

#include "ReaderFixture.h"

using eobtest::Join;
using eobtest::Segments;
using eobtest::SetSpec;
using eobtest::Text;

namespace {

class EobReaderFoundTest : public eobtest::ReaderTest {};

// What follows the EOB's set in its file is no part of it, even when it repeats the set's
// control numbers: ST02 is unique only within its functional group, so a second group of the
// interchange may hold another check under the same ST02.
TEST_F(EobReaderFoundTest, theEobEndsWithTheSeOfItsSet) {
  SetSpec second;
  second.amount = "999.00";
  second.check = "CHK0002";
  second.payer = "OTHER PAYER";
  const Segments alone = Join({eobtest::Envelope("000000001"), eobtest::Set(SetSpec{}), eobtest::Trailer("000000001", 1)});
  Store("ALONE.835", Text(alone));
  ASSERT_TRUE(Prepare("ALONE.835", "0001", "000000001", "ACME1", 1)) << answers.Texts().front();
  const std::string expected = eobtest::Listing(Folder(1));

  struct Case {
    const char* what;
    Segments after;  // what the file holds after the EOB's set, before its trailer
  };
  const Case cases[] = {
      {"a second functional group with a set of the same ST02",
       Join({{"GE*1*1", "GS*HP*PAYERSENDER*CLINICRECV*20240301*1200*2*X*005010X221A1"}, eobtest::Set(second)})},
      {"segments between the set's SE and the group's end",
       {"LX*2", "CLP*STRAY*1*10*10*0*12*STRAY", "SVC*HC:99213*10*10", "CAS*CO*45*0", "PLB*123*20241231*WO:X*5"}},
      {"a damaged interchange after the set's own",
       {"GE*1*1", "IEA*1*000000001", "ISA*00*TOO SHORT*00", "GS*HP*X*Y*20240301*1200*2*X*005010X221A1"}},
  };
  int64_t id = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "CASE" + std::to_string(id) + ".835";
    Store(name, Text(Join({eobtest::Envelope("000000001"), eobtest::Set(SetSpec{}), c.after,
                           eobtest::Trailer("000000001", 2)})));
    ASSERT_TRUE(Prepare(name, "0001", "000000001", "ACME1", id)) << answers.Texts().front();
    EXPECT_EQ(eobtest::Listing(Folder(id)), expected);
    ++id;
  }
}

}  // namespace
