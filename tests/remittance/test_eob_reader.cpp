// The 835 reader: an EOB read into its working tables, all of it or nothing.
#include <gtest/gtest.h>

#include "ReaderFixture.h"

using eobtest::Interchange;
using eobtest::SetSpec;
using eobtest::Text;

class EobReaderTest : public eobtest::ReaderTest {};

TEST_F(EobReaderTest, smoke) {
  Store("A.835", Text(Interchange("000000001", {SetSpec{}})));
  ASSERT_TRUE(Prepare("A.835"));
  std::cout << eobtest::Listing(Folder());
  for (auto& r : SetupRows("APADJS")) std::cout << r << "\n";
  for (auto& t : answers.Texts()) std::cout << "MSG " << t << "\n";
}
