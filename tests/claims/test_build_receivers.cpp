// Which EDI receivers' claims go into a file: the professional and institutional receiver rules,
// the partners that build for the current receiver only, THCIC, and the older program's
// receivers.
#include <gtest/gtest.h>

#include <set>

#include "fixtures/ClaimBuildFixture.h"
#include "platform/os/CommandLine.h"
#include "shell/PracticeUtilities.h"

namespace {

using fixtures::ClaimBuildTest;
using Codes = std::set<std::string>;

// The fixture's receiver (R, no "Extra 3") and one receiver of each kind, each with a claim.
class ReceiverSelection : public ClaimBuildTest {
 protected:
  ReceiverSelection() {
    AddClaim();
    plain = WithClaim({});
    ub04 = WithClaim({{"Extra 3", "UB04"}});
    ub92 = WithClaim({{"Extra 3", "ub92"}});
    single = WithClaim({{"Extra 3", "Single"}});
    emptyExtra3 = WithClaim({{"Extra 3", ""}});
    older = WithClaim({{"Program File", "OSTREL3.EXE"}});
    foreign = WithClaim({{"Program File", "OTHER.EXE"}});
  }

  std::string WithClaim(const fixtures::Columns& columns) {
    const std::string code = practice.AddReceiver(columns);
    AddClaim();
    return code;
  }

  // The receivers of the file the builder writes.
  Codes Built(ClaimBuilder& builder) {
    const std::string path = Build(builder);
    EXPECT_FALSE(path.empty()) << builder.errString;
    Codes codes;
    for (const auto& row : WorkRows("Providers")) codes.insert(Text(row, "EDIReceiver"));
    return codes;
  }

  // THCIC claims carry the patients' ethnicity and the subscribers' race.
  void THCICPatients() { practice.Db().Execute("Update MWPAT Set Ethnicity = 'N', Race = 'White'"); }

  void SetCurrentExtra3(const std::string& value) {
    practice.Db().Execute("Update MWECR Set [Extra 3] = '" + value + "' Where Code = '" + receiver + "'");
  }

  std::string plain, ub04, ub92, single, emptyExtra3, older, foreign;
};

TEST_F(ReceiverSelection, professionalFilesTakeEveryReceiverButTheInstitutionalAndSingleOnes) {
  EXPECT_EQ(Built(*frm837p), (Codes{receiver, plain, emptyExtra3, older}));
}

TEST_F(ReceiverSelection, theOlderProgramsReceiversOnlyWithTheirOption) {
  frm837->cbInclude4010Claims->setChecked(false);
  EXPECT_EQ(Built(*frm837p), (Codes{receiver, plain, emptyExtra3}));
  frm837->cbTHCIC->setChecked(true);
  THCICPatients();
  EXPECT_EQ(Built(*frm837i), (Codes{receiver, plain, ub04, ub92, single, emptyExtra3}));
}

// "Update v3 receivers to V4" gives the older programs' receivers to this program: their claims
// are then built like those of any receiver of this program, without the 4010 option.
TEST_F(ReceiverSelection, receiversConvertedFromTheOlderProgramsAreBuiltByThisOne) {
  // The program as it is installed here: its file is "pavrin", without an extension, so the
  // fixture's receivers (of "PAVRIN.EXE") are not its own.
  os::ScopedExecutablePath installed{"/opt/quorvane/bin/pavrin"};
  frm837p->FormCreate();
  const std::string v3 = WithClaim({{"Program File", "OSTREL.EXE"}});
  UpdateV3ReceiversToV4(module);
  frm837->cbInclude4010Claims->setChecked(false);
  EXPECT_EQ(Built(*frm837p), (Codes{older, v3}));
}

TEST_F(ReceiverSelection, tmhpAndP2PLinkBuildTheCurrentReceiverAlone) {
  for (const char* partner : {"TMHP", "P2PLINK"}) {
    SCOPED_TRACE(partner);
    gPartner = partner;
    EXPECT_EQ(Built(*frm837p), Codes{receiver});
    EXPECT_EQ(Built(*frm837i), Codes{receiver});
  }
}

TEST_F(ReceiverSelection, aCurrentReceiverMarkedSingleInAnyLetterCaseBuildsAlone) {
  for (const char* mark : {"SINGLE", "single", "Single"}) {
    SCOPED_TRACE(mark);
    SetCurrentExtra3(mark);
    EXPECT_EQ(Built(*frm837p), Codes{receiver});
    EXPECT_EQ(Built(*frm837i), Codes{receiver});
  }
}

TEST_F(ReceiverSelection, institutionalFilesTakeTheUB04AndUB92Receivers) {
  EXPECT_EQ(Built(*frm837i), (Codes{ub04, ub92}));
}

TEST_F(ReceiverSelection, institutionalFilesWithTHCICTakeEveryReceiverOfTheProgram) {
  frm837->cbTHCIC->setChecked(true);
  THCICPatients();
  EXPECT_EQ(Built(*frm837i), (Codes{receiver, plain, ub04, ub92, single, emptyExtra3, older}));
}

TEST_F(ReceiverSelection, theInstitutionalRuleFollowsThePartnerThatIsPassed) {
  // gPartner says nothing to the 837I builder: the caller's partner code decides.
  gPartner = "ZIRMED";
  const std::string path = frm837i->BuildAnsiFile({}, "TMHP", "P", false, false);
  ASSERT_FALSE(path.empty()) << frm837i->errString;
  Codes codes;
  for (const auto& row : WorkRows("Providers")) codes.insert(Text(row, "EDIReceiver"));
  EXPECT_EQ(codes, Codes{receiver});
}

TEST_F(ReceiverSelection, aReceiverCodeWithAnApostropheIsSelectedLikeAnyOther) {
  practice.Db().Execute("Update MWCLA Set [EMC Receiver 1] = 'O''NEIL' Where [EMC Receiver 1] = '" +
                        receiver + "'");
  practice.Db().Execute("Update MWECR Set Code = 'O''NEIL' Where Code = '" + receiver + "'");
  gReceiverCode = "O'NEIL";
  gPartner = "TMHP";
  EXPECT_EQ(Built(*frm837p), Codes{"O'NEIL"});
}

}  // namespace
