// Acknowledgments that reject claims of a sent claim file: the claim map of the file, the batch
// step ('1' for the claims of a rejected interchange or transaction set) and the claim step ('3'
// for the claims an error points into), run one after the other as the inbox runs them, over a
// claim file the 837P builder wrote and intake took in, and acknowledgments taken in the same way.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fixtures/ReleasingAnswerer.h"
#include "inbox/AckFixture.h"
#include "platform/db/Table.h"

namespace {

using acktest::AckTest;
using acktest::Interchange;
using acktest::Rows;

// A functional group acknowledging the claim file of the control number: 997 or 999 segments.
Rows Group(const std::string& kind, const std::string& control, const Rows& body) {
  // The envelope agrees with itself: GS and GE both carry 777, and the ST and SE both name 0001.
  // Only the AK1 varies with the claim file. The 997 and the 999 differ in the GS version, which
  // ends in 0 or 1A1.
  Rows segments{"GS*FA*CLEARINGHOUSE*SUB001*20240202*0905*777*X*005010X23" + std::string(kind == "997" ? "0" : "1A1"),
                "ST*" + kind + "*0001", "AK1*HC*" + control + "*005010X222A1"};
  segments.insert(segments.end(), body.begin(), body.end());
  segments.push_back("AK9*R*2*2*1");
  // At this point size() counts the GS, which is outside the set, but not yet the SE, which is
  // inside it, so the two cancel out. With a body of two segments the list holds GS, ST, AK1, the
  // two and AK9, which is 6, and ST to SE is also 6. Adding a segment before the ST would break
  // this.
  segments.push_back("SE*" + std::to_string(segments.size()) + "*0001");
  segments.push_back("GE*1*777");
  return segments;
}
// Takes a by value, so the caller's rows stay as they were. It puts a TA1 in front of a group, or
// two groups into one interchange.
Rows Join(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::string Ak2(const std::string& set) { return "AK2*837*" + set + "*005010X222A1"; }
// The position counts segments within the set, with its ST as 1. The same number therefore means a
// different claim in another set, and the AK2 before it decides which.
std::string Ak3(int64_t position) { return "AK3*CLM*" + std::to_string(position) + "*2300*8"; }
std::string Ik3(int64_t position) { return "IK3*CLM*" + std::to_string(position) + "*2300*8"; }
std::string Ctx(const std::string& clm01) { return "CTX*CLM01:" + clm01; }
std::string Ta1(const std::string& control, const std::string& code) {
  return "TA1*" + control + "*240201*0000*" + code + "*" + (code == "A" ? "000" : "022");
}

// Each test acknowledges the sent claim file, which has claims A, B and C in set 0001 and D and E
// in set 0002. Process runs the two steps, and the tests then compare the five statuses as one
// string of digits. "22222" means that nothing was marked. EntryOf and SentMap build the expected
// map from positions looked up in the file, not from fixed numbers.
class AckRejections : public AckTest {
 protected:
  // Takes the acknowledgment in and runs the batch step, then the claim step, on it.
  void Process(const std::string& kind, const std::string& content) {
    // The counter gives each acknowledgment of a test its own name, and the steps work on the path
    // TakeIn returns.
    const std::string path = TakeIn("ACK" + std::to_string(++taken_) + "." + kind, content);
    // Every kind but "997" takes the other branch, which is how a file of kind "TA1" reaches the
    // 999 steps.
    if (kind == "997") {
      // The batch step comes first and the claim step refines its result. For a rejected set 0001
      // with an AK3 into B, the first accounts for the '1' of A and C and the second for the '3'
      // of B, giving "13122".
      module.Process997BatchRej(path);
      module.Process997ClaimRej(path);
    } else {
      module.Process999BatchRej(path);
      module.Process999ClaimRej(path);
    }
  }
  // The messages shown since the mark.
  Rows MessagesSince(std::size_t mark) const {
    const Rows all = answers.Texts();
    // The min keeps the start within the list if fewer messages are there than at the mark, so the
    // result is then empty.
    return Rows(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
  }
  std::string Missing(const std::string& control) const { return "Could not find " + gReportDir + control + ".837"; }
  static std::string NotAControlNumber(const std::string& value) {
    return "The acknowledgment names the sent claim file \"" + value +
           "\", which is not a control number (1 to 9 digits); no claim is marked for it.";
  }
  // The map entry text of a claim of the sent file: set, number, chart, its subscriber HL to the
  // line before the next one (or before SE), and the mark.
  std::string EntryOf(char name, const std::string& firstHL, const std::string& nextHL, bool marked = false) const {
    const std::string set = SetOf(name);
    // The last position is one before the next HL or the SE, so neighbouring claims never share a
    // line. A marked entry has "Y" where an unmarked one has a second "*": "0001*7*ABC*3*5*Y~"
    // against "0001*7*ABC*3*5**~".
    return set + "*" + Number(name) + "*" + Of(name).chart + "*" + std::to_string(PositionOf(sentFile, set, firstHL)) +
           "*" + std::to_string(PositionOf(sentFile, set, nextHL) - 1) + (marked ? "*Y~" : "**~");
  }
  Rows SentMap(char marked = 0) const {
    // HL numbers start again in each set, so "HL*2*1*22*" opens both A and D, and EntryOf has to
    // search within the claim's own set. The last claim of a set has no following HL and ends
    // before the SE. The default mark 0 equals no claim name, so it leaves all five entries
    // unmarked.
    return {EntryOf('A', "HL*2*1*22*", "HL*3*", marked == 'A'), EntryOf('B', "HL*3*1*22*", "HL*4*", marked == 'B'),
            EntryOf('C', "HL*4*1*22*", "SE*", marked == 'C'), EntryOf('D', "HL*2*1*22*", "HL*3*", marked == 'D'),
            EntryOf('E', "HL*3*1*22*", "SE*", marked == 'E')};
  }
  // A copy of the sent file under the next control number, the REF*EA segment of claim B left
  // out, taken in.
  std::string CopyWithoutRefEAOfB() {
    std::string copy;
    for (std::string line : Lines(sentFile)) {
      // Dropping this line moves every later segment of the set up by one, so positions for the
      // copy must be looked up in the copy and not in the sent file.
      if (line == "REF*EA*" + Number('B') + "~") continue;
      // The search starts from the front after each replacement and ends only because the new
      // number does not contain the old one. Nine characters replace nine, which keeps the fixed
      // width of the ISA.
      for (std::size_t at = line.find(kControl); at != std::string::npos; at = line.find(kControl))
        line.replace(at, 9, "603200006");
      copy += line + "\n";
    }
    return TakeIn("603200006.837", copy);
  }

 private:
  int taken_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The claim map

TEST_F(AckRejections, theMapOfTheSentFileHoldsEachClaimsSetNumberChartAndLines) {
  module.MapANSI837(sentFile);
  EXPECT_EQ(module.ANSIFileMap, SentMap());
  EXPECT_EQ(answers.Texts(), Rows{});
}

TEST_F(AckRejections, aClaimWithoutREFEACarriesTheNumberOfTheClaimBeforeItAndLinesCountAsTheFileHasThem) {
  const std::string copy = CopyWithoutRefEAOfB();
  module.MapANSI837(copy);
  // Positions come from the copy, where C begins one segment earlier than in the sent file.
  const auto at = [&](const std::string& prefix) { return std::to_string(PositionOf(copy, "0001", prefix)); };
  const auto before = [&](const std::string& prefix) { return std::to_string(PositionOf(copy, "0001", prefix) - 1); };
  // An assertion that stops the test, since the lines below index into the map.
  ASSERT_EQ(module.ANSIFileMap.size(), 5u);
  EXPECT_EQ(module.ANSIFileMap[0], "0001*" + Number('A') + "*SMITHJO0*" + at("HL*2*") + "*" + before("HL*3*") + "**~");
  // B's entry has its own chart, LEE, and its own lines, but the number of A, the last one read
  // before it.
  EXPECT_EQ(module.ANSIFileMap[1], "0001*" + Number('A') + "*LEE*" + at("HL*3*") + "*" + before("HL*4*") + "**~");
  EXPECT_EQ(module.ANSIFileMap[2], "0001*" + Number('C') + "*WONGAL00*" + at("HL*4*") + "*" + before("SE*") + "**~");
}

TEST_F(AckRejections, aMissingClaimFileIsSaidAndLeavesNoMapOfAnEarlierFile) {
  // A good map is made first, so that the empty map expected below shows it was cleared and not
  // merely never filled.
  module.MapANSI837(sentFile);
  module.MapANSI837(gReportDir + "603209999.837");
  EXPECT_EQ(answers.Texts(), Rows{Missing("603209999")});
  EXPECT_EQ(module.ANSIFileMap, Rows{});
}

TEST(ClaimMapReader, readsAnyBytesWithoutFailing) {
  const std::string isa =
      "ISA*00*          *00*          *ZZ*SUB001         *ZZ*CLAIMMD        *240201*0000*^*00501*603200005*1*T*:~";
  // Counted from the ST, the subscriber HL is segment 3 and the SE is segment 6, so the one claim
  // runs from 3 to 5. Its chart ABC is the part of CLM01 before the hyphen and its number 7 comes
  // from the REF*EA, hence "0001*7*ABC*3*5**~".
  const std::string claimFile = isa + "\rGS*HC*S*R*20240201*0000*1*X*005010X222A1~\nST*837*0001~\nHL*1**20*1~\n"
                                      "HL*2*1*22*0~\nCLM*ABC-7*1~\nREF*EA*7~\nSE*6*0001~\n";
  struct Case {
    const char* name;
    std::string text;
    Rows map;
  };
  // Two results are less obvious. A set without HL, CLM or REF still gives an entry at its SE,
  // with number and chart empty, first position 0 and last position 1, as in "9***0*1**~". The cut
  // file loses its SE and the line break before it, so its claim is still open when the text ends
  // and gives no entry.
  const Case cases[] = {
      {"nothing", "", {}},
      {"an ISA alone", isa, {}},
      {"three letters", "ISA", {}},
      {"not an 837 set", isa + "\nGS*HC~\nST*270*0001~\nHL*2*1*22~\nSE*2*0001~", {}},
      {"a claim file", claimFile, {"0001*7*ABC*3*5**~"}},
      {"ISA16 without a terminator", "ISA*" + std::string(100, 'x') + "*:\nGS~\nST*837*9\nSE*1*9", {"9***0*1**~"}},
      {"separators that are line breaks", "ISA\n\n\n", {}},
      {"a cut file", claimFile.substr(0, claimFile.size() - 12), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rows texts;
    for (const claimmap::Entry& entry : claimmap::MapClaimText(c.text)) texts.push_back(claimmap::EntryText(entry));
    EXPECT_EQ(texts, c.map);
  }
  // Bytes cut and changed at random from a claim file.
  std::mt19937 random(7);
  // The fixed seed makes every run try the same 3000 texts. Each is a prefix of the claim file,
  // from empty to whole, with up to five bytes overwritten. The check for empty text avoids a
  // remainder by zero. The limit of 1000 is loose, as the text has only a few hundred bytes; the
  // main point is that the reader returns.
  for (int i = 0; i < 3000; ++i) {
    std::string text = claimFile.substr(0, random() % (claimFile.size() + 1));
    for (int n = static_cast<int>(random() % 6); n > 0 && !text.empty(); --n)
      text[random() % text.size()] = static_cast<char>(random() % 256);
    for (const claimmap::Entry& entry : claimmap::MapClaimText(text)) EXPECT_LE(entry.firstPosition, 1000);
  }
}

// ---------------------------------------------------------------------------------------------
// Rejections, as the inbox runs them: the batch step, then the claim step, of each acknowledgment

TEST_F(AckRejections, setEachClaimsStatusAsTheAcknowledgmentsSay) {
  // Made before the table because the last case looks up positions in it. The other copy, one
  // folder up, gives the "../" case a file that could be found, so its "22222" shows that the name
  // itself is refused.
  const std::string other = CopyWithoutRefEAOfB();
  // The sent file again, one folder above the receiver data folder.
  os::CopyFile(sentFile, gReportRoot + kControl + ".837");
  // A segment of the billing provider, ahead of the first subscriber HL, so it lies in no claim's
  // range. The CTX cases use it to make sure that only the CTX can point to a claim.
  const int64_t beforeFirstClaim = PositionOf(sentFile, "0001", "NM1*85*");
  // A second position inside B's range, besides its CLM, for the case of two errors in one claim.
  const int64_t b2 = PositionOf(sentFile, "0001", "REF*EA*" + Number('B'));

  struct Case {
    std::string name;
    std::string kind;           // the processor: 997 or 999 (a TA1 file goes through the 999's)
    // The acknowledgments of a case run on the same module, so a case with two shows whether the
    // map of the first leaks into the second.
    std::vector<std::string> acks;  // taken in and processed in this order
    std::string statuses;       // "Claim Status 1" of A, B, C, D and E afterwards
    // Compared as a whole list over both steps, so a message repeated by the claim step would fail
    // the case.
    Rows messages;
  };
  const std::string sent = kControl;
  // In the last case B's entry pairs chart LEE with A's number, which fits no claim. B therefore
  // keeps '2', and A gets only the '1' of the rejected set although the AK3 into B carries its
  // number. C is marked '3' as usual, giving "12322".
  const std::vector<Case> cases = {
      {"a rejected set without AK3: each of its claims gets 1",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), "AK5*R*5"}))}, "11122", {}},
      {"an AK3 into the second claim (a chart of 3 characters) of a rejected set: it gets 3, the others 1",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(ClmPosition('B')), "AK5*R*5"}))}, "13122", {}},
      {"accepted with errors after an AK3: only the claim pointed at gets 3",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(ClmPosition('B')), "AK5*E*5"}))}, "23222", {}},
      {"accepted after AK3 lines: nothing",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(ClmPosition('B')), "AK5*A"}))}, "22222", {}},
      {"AK5*R without a further element rejects the set",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(ClmPosition('C')), "AK5*R"}))}, "11322", {}},
      {"an AK3 in the billing provider's segments marks no claim",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(beforeFirstClaim), "AK5*E*5"}))}, "22222", {}},
      {"two AK3 into one claim",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(ClmPosition('B')), Ak3(b2), "AK5*E*5"}))}, "23222",
       {}},
      {"the second set: positions restart at its ST, and its claims carry its own ST02",
       "997", {Interchange(Group("997", sent, {Ak2("0002"), Ak3(ClmPosition('D')), "AK5*R*5"}))}, "22231", {}},
      {"the first set's AK2 never marks a claim of the second at the same position",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(ClmPosition('D')), "AK5*E*5"}))}, "32222", {}},
      {"other separators",
       "997", {Interchange(Group("997", sent, {Ak2("0001"), Ak3(ClmPosition('B')), "AK5*R"}), '|', '>', '!')},
       "13122", {}},
      {"a group after an AK2 of another kind of set marks nothing",
       "997", {Interchange(Group("997", sent, {"AK2*270*0001", Ak3(ClmPosition('A')), "AK5*R*5"}))}, "22222", {}},
      {"a missing claim file after a mapped one in the same acknowledgment marks nothing and is said once",
       "997",
       {Interchange(Join(Group("997", sent, {Ak2("0001"), "AK5*A"}),
                         Group("997", "603209999", {Ak2("0001"), Ak3(ClmPosition('A')), "AK5*R*5"})))},
       "22222", {Missing("603209999")}},
      {"a missing claim file after one mapped by an earlier acknowledgment marks nothing",
       "997",
       {Interchange(Group("997", sent, {Ak2("0001"), "AK5*A"})),
        Interchange(Group("997", "603209999", {Ak2("0001"), Ak3(ClmPosition('A')), "AK5*R*5"}))},
       "22222", {Missing("603209999")}},
      {"a control number with a folder step is not looked for",
       "997", {Interchange(Group("997", "../" + sent, {Ak2("0001"), "AK5*R*5"}))}, "22222",
       {NotAControlNumber("../" + sent)}},
      {"a control number of 10 digits is not looked for",
       "999", {Interchange(Group("999", "6032000051", {Ak2("0001"), "IK5*R*5"}))}, "22222",
       {NotAControlNumber("6032000051")}},
      {"a rejecting TA1 alone: every claim of the interchange gets 1",
       "TA1", {Interchange({Ta1(sent, "R")})}, "11111", {}},
      {"an accepting TA1: nothing", "TA1", {Interchange({Ta1(sent, "A")})}, "22222", {}},
      {"a rejecting TA1 of a missing file, and one whose control number is not one",
       "TA1", {Interchange({Ta1("603209999", "R"), Ta1("60320000X", "R")})}, "22222",
       {Missing("603209999"), NotAControlNumber("60320000X")}},
      {"a rejecting TA1 in a 997", "997", {Interchange(Join({Ta1(sent, "R")}, Group("997", sent, {})))}, "11111", {}},
      {"a CTX names a claim (a chart of 3 characters) no position points into",
       "999",
       {Interchange(Group("999", sent, {Ak2("0001"), Ik3(beforeFirstClaim), Ctx(Clm01('B')), "IK5*R*5"}))}, "13122",
       {}},
      {"a CTX with a chart of 8 characters, accepted with errors",
       "999", {Interchange(Group("999", sent, {Ak2("0001"), Ik3(beforeFirstClaim), Ctx(Clm01('C')), "IK5*E"}))},
       "22322", {}},
      {"the CTX of an accepted set does not reach the next set",
       "999",
       {Interchange(Group("999", sent, {Ak2("0001"), Ik3(ClmPosition('A')), Ctx(Clm01('A')), "IK5*A", Ak2("0002"),
                                        Ik3(ClmPosition('D')), "IK5*R*5"}))},
       "22231", {}},
      {"every CTX of a rejected set",
       "999",
       {Interchange(Group("999", sent, {Ak2("0001"), Ik3(beforeFirstClaim), Ctx(Clm01('A')), Ik3(beforeFirstClaim),
                                        Ctx(Clm01('B')), "IK5*R*5"}))},
       "33122", {}},
      {"a CTX without a claim number, or naming no CLM01",
       "999",
       {Interchange(Group("999", sent, {Ak2("0001"), Ik3(beforeFirstClaim), Ctx("SMITHJO0-"), "CTX*SITUATIONAL TRIGGER*CLM",
                                        Ctx("LEE"), "IK5*E"}))},
       "22222", {}},
      {"IK5*R without a further element, other separators and a CTX",
       "999",
       {Interchange(Group("999", sent, {Ak2("0001"), Ik3(beforeFirstClaim), Ctx(Clm01('B')), "IK5*R"}), '|', '>',
                    '~')},
       "13122", {}},
      {"a claim without REF*EA: the number it carries is its chart's nowhere, so it is not marked",
       "997",
       {Interchange(Group("997", "603200006",
                          {Ak2("0001"), Ak3(ClmPosition('B', other)), Ak3(ClmPosition('C', other)), "AK5*R*5"}))},
       "12322", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture and one set of claims, so the statuses are put back and the
    // messages counted from a mark; otherwise a case would see the results of the one before.
    ResetStatuses();
    const std::size_t mark = answers.Texts().size();
    for (const std::string& ack : c.acks) Process(c.kind, ack);
    EXPECT_EQ(ClaimRows(), Expected(c.statuses));
    EXPECT_EQ(MessagesSince(mark), c.messages);
  }
}

TEST_F(AckRejections, theClaimStepOfA999AddsTheMapWithItsMarksToTheReportView) {
  inbox->reFile->Clear();
  // A heading stands in the view beforehand, so that the comparison shows the map is added after
  // it and does not replace it. The map is expected once, although two steps run.
  inbox->reFile->Add("\t\t\t999 Implementation Acknowledgment");
  Process("999", Interchange(Group("999", kControl, {Ak2("0001"), Ik3(ClmPosition('B')), "IK5*R*5"})));
  Rows view{"\t\t\t999 Implementation Acknowledgment"};
  for (const std::string& entry : SentMap('B')) view.push_back(entry);
  Rows shown;
  for (int i = 0; i < inbox->reFile->Count(); ++i) shown.push_back(inbox->reFile->Line(i));
  EXPECT_EQ(shown, view);
  EXPECT_EQ(ClaimRows(), Expected("13122"));
}

// ---------------------------------------------------------------------------------------------
// Claims another user holds, and writes that fail

TEST_F(AckRejections, aClaimAnotherUserHoldsIsTriedThreeTimesAndTheOthersAreStillMarked) {
  // 0 keeps the claim locked through both steps; 1 frees it once the first message has been
  // answered, so that the second try succeeds.
  for (const int releaseAfter : {0, 1}) {
    SCOPED_TRACE(releaseAfter ? "released after the first message" : "held throughout");
    ResetStatuses();
    fixtures::ReleasingAnswerer clerk;
    acktest::HeldClaim claim(practice.DictionaryPath(), Of('B').number);
    clerk.releaseAfter = releaseAfter;
    clerk.release = [&] { claim.Release(); };

    Process("997", Interchange(Group("997", kControl, {Ak2("0001"), Ak3(ClmPosition('B')), "AK5*R*5"})));

    const std::string locked = "Claim " + Number('B') + " Record locked. Another user is editing this claim. ";
    const std::string retry = locked + "Click OK to try again.", last = locked + "Claim Status not set.";
    if (releaseAfter) {
      // The batch step's second try gets through and the claim step finds B free, so there is one
      // message in all and B ends with '3'.
      EXPECT_EQ(clerk.Texts(), Rows{retry});
      EXPECT_EQ(ClaimRows(), Expected("13122"));
    } else {
      // Each step tries three times on its own: two offers to try again, then the final message. B
      // keeps '2' while A and C, on either side of it, still get '1'.
      EXPECT_EQ(clerk.Texts(), (Rows{retry, retry, last, retry, retry, last}));  // batch step, claim step
      EXPECT_EQ(ClaimRows(), Expected("12122"));
      claim.Release();
    }
  }
}

TEST_F(AckRejections, anyOtherDatabaseErrorEndsTheStepWithItsMessageAndTheMapIsStillShown) {
  // The trigger refuses only updates of B, so the failure falls in the middle of the set, after A.
  // Abort undoes the failing statement alone, which is why A keeps its '1'.
  const std::string trigger = "Create Trigger refuse_b Before Update On MWCLA When OLD.[Claim Number] = " + Number('B') +
                              " Begin Select Raise(Abort, 'the disk is full'); End";
  // Without the trigger no write would fail and the test would prove nothing, so it stops here if
  // the trigger cannot be made.
  ASSERT_EQ(sqlite3_exec(practice.Db().Handle(), trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  inbox->reFile->Clear();

  Process("999", Interchange(Group("999", kControl, {Ak2("0001"), Ik3(ClmPosition('B')), "IK5*R*5"})));

  // A was marked before B failed; C, after B, is not reached.
  EXPECT_EQ(ClaimRows(), Expected("12222"));
  const Rows messages = answers.Texts();
  // One message from each step: the error ends the step it occurs in, but the claim step still
  // runs after the batch step.
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& message : messages) EXPECT_NE(message.find("the disk is full"), std::string::npos) << message;
  // The view was cleared, so these five lines are the map alone. B's entry carries its mark even
  // though the status could not be written: the map shows what the acknowledgment points at, not
  // what was saved.
  EXPECT_EQ(inbox->reFile->Count(), 5);
  EXPECT_EQ(inbox->reFile->Line(1), SentMap('B')[1]);
}

TEST_F(AckRejections, anAcknowledgmentThatCannotBeFoundIsSaid) {
  // This name was never taken in, so no such file exists. Only the batch step is run, and it gives
  // the message once.
  module.Process997BatchRej(gReportDir + "GONE.997");
  EXPECT_EQ(answers.Texts(), Rows{"Could not find " + gReportDir + "GONE.997"});
  EXPECT_EQ(ClaimRows(), Expected("22222"));
}

}  // namespace
