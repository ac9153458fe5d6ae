// What a build reads of the practice: one view of it, taken as the build begins and read without
// the practice's write lock. Another program writes meanwhile without waiting, and what it writes
// goes into the next build, never into part of this one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fixtures/ClaimBuildFixture.h"

namespace {

using fixtures::ClaimBuildTest;

// Runs an action once, as the build's first group (loop 2010AA) begins.
class BuilderWithAction : public Tfrm837p {
 public:
  std::function<void()> atFirstGroup;
  void Build2010AA(const std::string& id, bool diagnostic) override {
    if (atFirstGroup) {
      const auto act = std::move(atFirstGroup);
      atFirstGroup = nullptr;
      act();
    }
    Tfrm837p::Build2010AA(id, diagnostic);
  }
};

class PracticeView : public ClaimBuildTest {
 protected:
  // The subscriber names of a claim file (NM103 of NM1*IL).
  static std::vector<std::string> Subscribers(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& s : SegmentsWith(path, "NM1"))
      if (Elements(s)[1] == "IL") names.push_back(Elements(s)[3]);
    return names;
  }
};

TEST_F(PracticeView, anotherProgramWritesDuringABuildThatKeepsTheViewItBeganWith) {
  // Two groups: the claims of the second are read after the first group is written.
  AddClaim({}, {{"Last Name", "First"}});
  practice.AddProvider();
  practice.AddEdiRule();
  AddClaim({}, {{"Last Name", "Second"}});

  BuilderWithAction b;
  bool written = false;
  b.atFirstGroup = [&] {
    // The other program, with a short wait for locks: the build holds none.
    db::Connection other(practice.DictionaryPath());
    other.BusyTimeoutMs = 100;
    db::Query rename(&other);
    rename.SQL.Add(
        "Update MWPAT Set [Last Name] = 'Changed' Where [Chart Number] In"
        " (Select [Chart Number] From MWCLA Where Provider <> :first)");
    rename.ParamByName("first").SetString(b.qryBillingProvider.FieldByName("Provider").AsString());
    EXPECT_EQ(rename.ExecSQL(), 1);
    written = true;
  };
  const std::string path = Build(b);
  ASSERT_FALSE(path.empty()) << b.errString;
  EXPECT_TRUE(written);
  auto names = Subscribers(path);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "SECOND"}));

  // The next build reads the practice as it is now.
  const std::string next = Build(b);
  ASSERT_FALSE(next.empty()) << b.errString;
  names = Subscribers(next);
  EXPECT_EQ(std::count(names.begin(), names.end(), "CHANGED"), 1);
}

}  // namespace
