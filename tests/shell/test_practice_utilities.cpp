// The main window's utilities on the practice data and the program's settings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/Practice.h"
#include "fixtures/ScopedEnv.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/os/Registry.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeUtilities.h"

namespace {

using Rows = std::map<std::string, std::vector<std::string>>;

// Runs the utilities that change a practice's carriers, receivers and provider ID rules, or the
// program's own registry settings, with scripted replies in place of a clerk. A test queues its
// answers before the call, and the answerer hands them out and records what was shown, so both the
// questions and the resulting data can be checked. Practice tests read whole tables back through a
// second connection, which also exposes changes to rows that should have stayed. The registry and
// online support tests need no practice and stand on their own.
class PracticeUtilities : public ::testing::Test {
 protected:
  PracticeUtilities() { module.connMedisoftPM.SetConnectPath(practice.DictionaryPath()); }

  // The columns of every row of a table, keyed by keyColumn.
  Rows Read(const std::string& table, const std::string& keyColumn, const std::vector<std::string>& columns) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select * From " + table);
    q.Open();
    Rows rows;
    for (; !q.Eof(); q.Next()) {
      // Values are appended under the key, so two rows with the same key would run together in one
      // entry; the key column has to be unique. A null reads as an empty text here and cannot be
      // told from one.
      std::vector<std::string>& row = rows[q.FieldByName(keyColumn).AsString()];
      for (const std::string& c : columns) row.push_back(q.FieldByName(c).AsString());
    }
    return rows;
  }

  // Built before the module and destroyed after it, so the database outlasts the module's
  // connections.
  fixtures::Practice practice;
  TfrmPracticeManagement module;
  ui::ScriptedAnswerer answers;
};

const char* const kPPN = "FY FPPN22";

// Covers both questions and the partner check. The first answer decides whether anything is
// written, the second whether values already present are replaced.
TEST_F(PracticeUtilities, ppnIsAddedToTheCarriersOfAvailityReceiversAsTheClerkChooses) {
  struct Case {
    const char* name;
    const char* partner;
    std::vector<ui::Button> answers;
    std::vector<std::string> expected;  // "EMC Extra 2" of carriers EMPTY, NULL, OWN afterwards
    // Also the length to which the list of possible questions is cut: 0 leaves none, 1 only the
    // first, 2 both.
    size_t questions;
    std::string said;  // what the status bar is given
  };
  const Case cases[] = {
      {"overwrite",
       "AVAILITY",
       {ui::Button::Yes, ui::Button::Yes},
       {kPPN, kPPN, kPPN},
       2,
       "\"FY FPPN22\" was put in Insurance Extra 2 of 3 insurance carriers."},
      {"only empty values",
       "AVAILITY",
       {ui::Button::Yes, ui::Button::No},
       {kPPN, kPPN, "PI 12345"},
       2,
       "\"FY FPPN22\" was put in Insurance Extra 2 of 2 insurance carriers that had no value there."},
      {"declined", "AVAILITY", {ui::Button::No}, {"", "", "PI 12345"}, 1, ""},
      {"another partner",
       "GENERIC",
       {},
       {"", "", "PI 12345"},
       0,
       "Update Insurance for PPN is for AVAILITY receivers only: nothing was changed."},
  };
  practice.AddCarrier({{"Code", "EMPTY"}});
  // The code is the plain text "NULL"; the null itself is put in the carrier's extra value at the
  // start of each case.
  practice.AddCarrier({{"Code", "NULL"}});
  practice.AddCarrier({{"Code", "OWN"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back all three starting values, since the overwriting case has replaced "PI 12345" and
    // the others depend on it.
    practice.Db().Execute(
        "Update MWINS Set \"EMC Extra 2\" = '' Where Code = 'EMPTY';"
        "Update MWINS Set \"EMC Extra 2\" = Null Where Code = 'NULL';"
        "Update MWINS Set \"EMC Extra 2\" = 'PI 12345' Where Code = 'OWN'");
    // A new answerer for each case receives the questions while it exists, in place of the
    // fixture's, so texts and unused answers belong to this case alone.
    ui::ScriptedAnswerer scripted;
    for (ui::Button b : c.answers) scripted.Answer(b);

    // The count in the message follows the choice: 3 when overwriting, 2 when the carrier with its
    // own value is passed over. Declining gives an empty text.
    EXPECT_EQ(UpdateInsuranceForPPN(module, c.partner), c.said);

    std::vector<std::string> questions{"Add \"FY FPPN22\" to Insurance Extra 2?",
                                       "Do you wish to overwrite existing values?"};
    questions.resize(c.questions);
    EXPECT_EQ(scripted.Texts(), questions);
    // No answer may be left over, which shows that every scripted question was really asked.
    EXPECT_EQ(scripted.Pending(), 0u);
    const Rows extra = Read("MWINS", "Code", {"EMC Extra 2"});
    EXPECT_EQ(extra.at("EMPTY")[0], c.expected[0]);
    EXPECT_EQ(extra.at("NULL")[0], c.expected[1]);
    EXPECT_EQ(extra.at("OWN")[0], c.expected[2]);
  }
}

// The two older program files are replaced, while an unrelated one and the current one stay. The
// second run finds nothing more to replace, so the update can be repeated without harm.
TEST_F(PracticeUtilities, olderReceiversAreServedByThisProgramAndASecondRunChangesNothing) {
  const std::pair<const char*, const char*> receivers[] = {
      {"V3", "OSTREL.EXE"}, {"V3B", "OSTREL3.EXE"}, {"OTH", "OTHER.EXE"}, {"NEW", "PAVRIN.EXE"}};
  for (const auto& receiver : receivers) practice.AddReceiver({{"Code", receiver.first}, {"Program File", receiver.second}});
  // The new name is asked for at run time, because the running program is the test itself and its
  // file name is not fixed here.
  const Rows expected = {{"V3", {RunningProgramFile()}},
                         {"V3B", {RunningProgramFile()}},
                         {"OTH", {"OTHER.EXE"}},
                         {"NEW", {"PAVRIN.EXE"}}};
  UpdateV3ReceiversToV4(module);
  EXPECT_EQ(Read("MWECR", "Code", {"Program File"}), expected);
  UpdateV3ReceiversToV4(module);
  EXPECT_EQ(Read("MWECR", "Code", {"Program File"}), expected);
  // The update works silently: no question and no closing message.
  EXPECT_TRUE(answers.AllShown().empty());
}

// Supplies rules that differ in ID type but not in qualifiers, so only the type can explain which
// of them change.
class G2Qualifiers : public PracticeUtilities {
 protected:
  G2Qualifiers() {
    practice.AddProvider();
    // One rule of each ID type with G2 in every slot, and one practice rule with other qualifiers.
    for (int type : {1, 2, 3, 4})
      ids[type] = practice.AddEdiRule({{"ID Type", type},
                                       {"Legacy Qualifier 1", "G2"},
                                       {"Legacy Qualifier 2", "G2"},
                                       {"Legacy Qualifier 3", "G2"}});
    // This rule has a type that is converted, but none of its values is exactly "G2". The
    // lower-case "g2" must survive, so the match depends on letter case.
    other = practice.AddEdiRule(
        {{"ID Type", 1}, {"Legacy Qualifier 1", "1B"}, {"Legacy Qualifier 2", "g2"}, {"Legacy Qualifier 3", ""}});
  }
  Rows Qualifiers() {
    return Read("MWEDI_ID", "ID", {"Legacy Qualifier 1", "Legacy Qualifier 2", "Legacy Qualifier 3"});
  }
  // Maps each ID type, 1 to 4, to the number of its rule, which is the key used when the
  // qualifiers are read back.
  std::map<int, int64_t> ids;
  int64_t other = 0;
};

// Types 1 and 2 change in all three slots, types 3 and 4 in none. A fix that looked at the
// qualifier alone would alter all four.
TEST_F(G2Qualifiers, becomeG5InProviderAndPracticeRulesOnly) {
  FixG2Qualifiers(module);

  const std::vector<std::string> g5{"G5", "G5", "G5"}, g2{"G2", "G2", "G2"};
  const Rows expected = {{std::to_string(ids[1]), g5},
                         {std::to_string(ids[2]), g5},
                         {std::to_string(ids[3]), g2},  // facility
                         {std::to_string(ids[4]), g2},  // referring provider
                         {std::to_string(other), {"1B", "g2", ""}}};
  EXPECT_EQ(Qualifiers(), expected);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Update complete."});
  // The fix works over a separate utility connection. It is closed again afterwards but keeps the
  // path of the practice it was used on.
  EXPECT_FALSE(module.connMedisoftPMMU.IsConnected());
  EXPECT_EQ(module.connMedisoftPMMU.ConnectPath, practice.DictionaryPath());
}

// A fix that cannot get the write lock must throw, leave every rule as it was and still close its
// connection.
TEST_F(G2Qualifiers, aFailedFixChangesNoRuleAndLetsGoOfTheUtilityConnection) {
  const Rows before = Qualifiers();
  // Another workstation holds the practice database for writing.
  db::Connection other(practice.DictionaryPath());
  // The open transaction keeps the lock until the rollback below. Inside this test the name
  // "other" means this connection and hides the fixture's rule number.
  other.BeginTransaction();
  // Shortens the wait for the lock to 50 milliseconds, so the expected failure comes quickly.
  module.connMedisoftPMMU.BusyTimeoutMs = 50;

  EXPECT_THROW(FixG2Qualifiers(module), db::DbError);

  other.Rollback();
  EXPECT_EQ(Qualifiers(), before);
  EXPECT_FALSE(module.connMedisoftPMMU.IsConnected());
  // The completion message must not appear after a failure.
  EXPECT_TRUE(answers.Texts().empty());
}

// One carrier has no date given and the other has a later one. Agreeing sets the same date and
// code set for both, so existing values are replaced too.
TEST_F(PracticeUtilities, icd10DatesAreSetForEveryCarrierOnlyWhenTheClerkAgrees) {
  practice.AddCarrier({{"Code", "C9"}, {"Diagnosis Code Set", "2"}});
  practice.AddCarrier({{"Code", "C1"}, {"Diagnosis Code Set", "1"}, {"ICD 10 Effective Date", db::Date(2016, 1, 1)}});
  const Rows before = Read("MWINS", "Code", {"ICD 10 Effective Date", "Diagnosis Code Set"});

  // Queued before the call, because the utility asks its question and needs the reply while it
  // runs.
  answers.Answer(ui::Button::No);
  SetICD10EffectiveDates(module);
  EXPECT_EQ(Read("MWINS", "Code", {"ICD 10 Effective Date", "Diagnosis Code Set"}), before);

  answers.Answer(ui::Button::Yes);
  SetICD10EffectiveDates(module);
  db::Query q(&practice.Db());
  q.SQL.Add("Select * From MWINS");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    SCOPED_TRACE(q.FieldByName("Code").AsString());
    EXPECT_EQ(q.FieldByName("ICD 10 Effective Date").AsDate(), db::Date(2015, 10, 1));
    EXPECT_EQ(q.FieldByName("Diagnosis Code Set").AsString(), "3");
  }
  // The text appears twice, once for each run, and nothing is shown after the update.
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>(
                2, "Would you like to change your ICD 10 effective date to Oct 1, 2015 for all your insurances?"));
  EXPECT_EQ(answers.AllShown()[0].type, ui::DlgType::Information);
}

TEST(RemoveGridSettings, forgetsTheStoredLayoutsOfTheThreeGridWindowsInAnyLetterCase) {
  ScopedRegistry reg;
  ui::ScriptedAnswerer answers;
  os::Registry r;
  // The inbox and the 835 viewer keep a layout as a value of their window's key, the auto-posting
  // window as keys below its "GridSettings".
  auto store = [&r] {
    r.WriteString("Software\\Quorvane\\frmPostTransmit", "GridSettings", "inbox layout");
    // Written in different letter case from the names checked below, so the removal has to find
    // key and value regardless of case.
    r.WriteString("Software\\Quorvane\\FRM835VIEW", "gridsettings", "viewer layout");
    r.WriteString("Software\\Quorvane\\frm835Autopost\\GridSettings\\Level1", "GridSettings", "claims");
    r.WriteString("Software\\Quorvane\\frm835Autopost\\GridSettings\\Level2", "GridSettings", "lines");
  };
  store();
  // This value and the next two are neighbours that must survive: one in the parent key, one
  // beside a stored layout, and one in a "GridSettings" key of a window that is not among the
  // three.
  r.WriteString("Software\\Quorvane", "Modem", "USB");
  r.WriteString("Software\\Quorvane\\frmPostTransmit", "Font", "Courier New");
  r.WriteString("Software\\Quorvane\\frmOther\\GridSettings", "Col0", "80");

  answers.Answer(ui::Button::No);
  RemoveGridSettings();
  EXPECT_EQ(r.ReadString("Software\\Quorvane\\frmPostTransmit", "GridSettings"), "inbox layout");
  EXPECT_TRUE(r.KeyExists("Software\\Quorvane\\frm835Autopost\\GridSettings\\Level1"));

  answers.Answer(ui::Button::Yes);
  RemoveGridSettings();
  EXPECT_FALSE(r.ValueExists("Software\\Quorvane\\frmPostTransmit", "GridSettings"));
  EXPECT_FALSE(r.ValueExists("Software\\Quorvane\\frm835View", "GridSettings"));
  // The whole key must be gone, including both levels below it, and not just the values they held.
  EXPECT_FALSE(r.KeyExists("Software\\Quorvane\\frm835Autopost\\GridSettings"));
  // Everything else stays.
  EXPECT_EQ(r.ReadString("Software\\Quorvane", "Modem"), "USB");
  EXPECT_EQ(r.ReadString("Software\\Quorvane\\frmPostTransmit", "Font"), "Courier New");
  EXPECT_EQ(r.ReadString("Software\\Quorvane\\frmOther\\GridSettings", "Col0"), "80");

  const std::string question = "Are you sure you want to remove custom grid settings for all windows?";
  // The question comes with each run, but the restart notice follows only the run that was
  // confirmed.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{question, question,
                                                       "Restart the program to finish reseting default grid settings."}));
  EXPECT_EQ(answers.AllShown()[0].type, ui::DlgType::Confirmation);
}

// Goes through the outcomes in turn: no address configured, browser started, browser failed. The
// messages add up over the test, so each step is judged by their number or by the last one.
TEST(OnlineSupport, opensTheConfiguredAddressOrSaysWhatIsMissing) {
  ScopedRegistry reg;
  ui::ScriptedAnswerer answers;
  std::vector<std::string> opened;
  bool browserStarts = true;
  // Stands in for starting a browser: it records the address and reports the flag. The flag is
  // captured by reference, so changing it later makes the same function fail.
  auto open = [&opened, &browserStarts](const std::string& url) {
    opened.push_back(url);
    return browserStarts;
  };

  OpenOnlineSupport(open);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("\"Online Support\" of the registry key Software\\Quorvane"), std::string::npos);

  os::Registry().WriteString("Software\\Quorvane", "Online Support", "https://help.example.test/quorvane");
  OpenOnlineSupport(open);
  EXPECT_EQ(opened, std::vector<std::string>{"https://help.example.test/quorvane"});
  // Still the one message from the first step, so a successful start says nothing.
  EXPECT_EQ(answers.Texts().size(), 1u);

  browserStarts = false;
  OpenOnlineSupport(open);
  EXPECT_EQ(answers.Texts().back(),
            "The web browser could not be started to open https://help.example.test/quorvane.");
}

}  // namespace
