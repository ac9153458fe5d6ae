// Finding the practice, the EDI receiver and the receiver's account at start-up.
#include <filesystem>

#include "fixtures/PgTestServer.h"
#include "platform/db/Query.h"
#include "platform/db/RemoteServer.h"
#include "platform/medisoft/Schema.h"
#include "platform/os/Files.h"
#include "test_practice_start.h"

namespace {

const std::string kMedisoftMessage =
    "This program must be executed from within the Medisoft environment. Datapath: ";
const std::string kPartnerMessage =
    "A clearinghouse partner must be specified in the Extra 1 of the Medisoft EDI receiver";

}  // namespace

TEST_F(PracticeStart, commandLineGivesReceiverPracticeFolderAndDictionary) {
  practice.AddReceiver({{"FilePath", "/claims/out"}});  // R1
  // Neither the registry's practice and receiver nor the picker may be used.
  SetCurrentPractice("/elsewhere/practice");
  RememberReceiver(practice.DictionaryPath(), "R2");

  for (const std::string& folder : {PracticeFolderArg(), practice.DataDir()}) {
    SCOPED_TRACE(folder);
    Restart({"R1", folder});
    EXPECT_EQ(gReceiverCode, "R1");
    EXPECT_EQ(gDataDir, practice.DataDir());
    EXPECT_EQ(gDataPath, practice.DataDir() + "MWDDF.ADD");
    EXPECT_EQ(gRootDataPath, root.dir());
    EXPECT_TRUE(pickedOn.empty());
    EXPECT_FALSE(ui::Terminated());
    EXPECT_TRUE(answers.Texts().empty());

    EXPECT_EQ(gDataVersion, medisoft::kDataVersionNumber);
    EXPECT_EQ(gPartner, "ZIRMED");
    EXPECT_EQ(gSubmitterID, "SUB001");
    EXPECT_EQ(gSubmitterPassword, "secret");
    EXPECT_EQ(gFTPAddress, "127.0.0.1");
    EXPECT_EQ(gTransmissionMode, "Test");
    EXPECT_EQ(gReceiverFilePath, "/claims/out");
    EXPECT_EQ(gAvailityCustID, "");
    EXPECT_FALSE(gNoPartner);
    // The receiver row stays open for the other windows.
    EXPECT_EQ(module->qryEDIRec.FieldByName("Name").AsString(), "Test Clearinghouse");

    EXPECT_EQ(gReportDir, root.dir() + "Quorvane/ZIRMED_SUB001/");
    EXPECT_TRUE(os::DirectoryExists(gReportDir + "Archive/"));
  }
}

TEST_F(PracticeStart, oneArgumentIsIgnoredAndTheRegistryNamesTheReceiver) {
  practice.AddReceiver();  // R1
  practice.AddReceiver();  // R2
  SetCurrentPractice(PracticeFolderArg());
  RememberReceiver(practice.DictionaryPath(), "R2");

  Start({"R1"});
  EXPECT_EQ(gReceiverCode, "R2");
  EXPECT_EQ(gDataDir, practice.DataDir());
  EXPECT_EQ(gDataPath, practice.DictionaryPath());
  EXPECT_TRUE(pickedOn.empty());

  Restart();
  EXPECT_EQ(gReceiverCode, "R2");
  EXPECT_FALSE(ui::Terminated());
}

TEST_F(PracticeStart, eligibilityProgramTakesTheReceiverFromItsOnlyArgument) {
  os::ScopedExecutablePath eligibility(programDir.file("QORVEligclm"));
  practice.AddReceiver();  // R1
  practice.AddReceiver();  // R2
  SetCurrentPractice(PracticeFolderArg());
  RememberReceiver(practice.DictionaryPath(), "R2");

  Start({"R1"});
  EXPECT_EQ(gReceiverCode, "R1");
}

TEST_F(PracticeStart, eligibilityProgramDoesNotRememberAPickedReceiver) {
  os::ScopedExecutablePath eligibility(programDir.file("QORVElig"));
  practice.AddReceiver();  // R1
  SetCurrentPractice(PracticeFolderArg());
  picks = {"R1"};

  Start();
  EXPECT_EQ(gReceiverCode, "R1");
  EXPECT_EQ(ReadRegistry("Software\\Medisoft\\EMC Receiver", practice.DictionaryPath()), "");
}

TEST_F(PracticeStart, pickedReceiverIsRememberedAndFoundAtTheNextStart) {
  practice.AddReceiver();  // R1
  SetCurrentPractice(PracticeFolderArg());
  picks = {"R1"};

  Start();
  ASSERT_EQ(pickedOn, std::vector<std::string>{practice.DictionaryPath()});
  EXPECT_EQ(gReceiverCode, "R1");
  EXPECT_EQ(gPartner, "ZIRMED");
  EXPECT_EQ(ReadRegistry("Software\\Medisoft\\EMC Receiver", practice.DictionaryPath()), "R1");

  Restart();  // the picker has no answer left: it must not be shown again
  EXPECT_EQ(gReceiverCode, "R1");
  EXPECT_EQ(pickedOn.size(), 1u);
  EXPECT_FALSE(ui::Terminated());
}

TEST_F(PracticeStart, cancelledPickerEndsTheProgramInsteadOfAskingAgain) {
  practice.AddReceiver();
  SetCurrentPractice(PracticeFolderArg());
  picks = {"", "R1"};

  Start();
  EXPECT_EQ(pickedOn.size(), 1u);
  EXPECT_TRUE(ui::Terminated());
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{kMedisoftMessage + practice.DictionaryPath() + " Receiver: "});
  EXPECT_EQ(gReceiverCode, "");
  EXPECT_EQ(gPartner, "");
  EXPECT_EQ(gReportDir, "");
  EXPECT_EQ(ReadRegistry("Software\\Medisoft\\EMC Receiver", practice.DictionaryPath()), "");
}

TEST_F(PracticeStart, withoutPracticeDatabaseTheProgramEndsWithoutThePicker) {
  struct Case {
    const char* name;
    std::string currentPractice;
    std::string expectedText;
  };
  fixtures::TempDir empty;
  const Case cases[] = {
      {"no current practice", "", kMedisoftMessage + " Receiver: "},
      {"practice folder without database", empty.dir(),
       kMedisoftMessage + empty.dir() + "MWDDF.ADD Receiver: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ScriptedAnswerer local;
    SetCurrentPractice(c.currentPractice);
    Restart();
    EXPECT_TRUE(pickedOn.empty());
    EXPECT_TRUE(ui::Terminated());
    EXPECT_EQ(local.Texts(), std::vector<std::string>{c.expectedText});
  }
}

TEST_F(PracticeStart, practiceDatabaseThatCannotBeOpenedEndsTheProgram) {
  fixtures::TempDir empty;
  Start({"R1", empty.dir()});
  EXPECT_TRUE(ui::Terminated());
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(
      answers.Texts()[0].rfind("The practice database " + empty.dir() + "MWDDF.ADD could not be opened.", 0),
      0u);
  EXPECT_EQ(gPartner, "");
}

TEST_F(PracticeStart, missingReceiverRowAsksForAPartnerAndUsesTheBlankSubmitterFolder) {
  practice.AddReceiver();  // R1; the command line names another
  Start({"R9", PracticeFolderArg()});

  EXPECT_FALSE(ui::Terminated());
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{kPartnerMessage});
  EXPECT_TRUE(gNoPartner);
  EXPECT_EQ(gPartner, "");
  EXPECT_EQ(gSubmitterID, "BLANKSUBMITTERID");
  EXPECT_EQ(gReportDir, root.dir() + "Quorvane/_BLANKSUBMITTERID/");
  EXPECT_TRUE(os::DirectoryExists(gReportDir + "Archive/"));

  // Without a partner the folders are never completed, so start-up cannot complete.
  CompleteFolders();
  EXPECT_EQ(gWorkRoot, "");
  EXPECT_FALSE(PracticeContextComplete());
}

TEST_F(PracticeStart, receiverWithoutPartnerCodeSetsNoPartnerAndGoesOn) {
  practice.AddReceiver({{"Extra 1", ""}});
  Start({"R1", PracticeFolderArg()});
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{kPartnerMessage});
  EXPECT_TRUE(gNoPartner);
  EXPECT_FALSE(ui::Terminated());
  EXPECT_EQ(gSubmitterID, "SUB001");
  EXPECT_EQ(gReportDir, root.dir() + "Quorvane/_SUB001/");
}

TEST_F(PracticeStart, availityOnTheClaimMDDomainIsServedAsClaimMD) {
  struct Case {
    std::string ftpAddress;
    std::string domainSetting;  // "ClaimMD Domain" in the registry; empty: the default
    std::string partner;
  };
  const Case cases[] = {
      {"ftp.claim.md", "", "CLAIMMD"},
      {"SFTP.CLAIM.MD", "", "CLAIMMD"},
      {"sftp.Claim.Md:22", "", "CLAIMMD"},
      {"sftp.availity.com", "", "AVAILITY"},
      {"", "", "AVAILITY"},
      {"edi.example.net", "Example.NET", "CLAIMMD"},
      {"ftp.claim.md", "example.net", "AVAILITY"},
  };
  const char* const identifiers[] = {"Interchange_ReceiverID", "Interchange_SenderID",
                                     "Application_Receiver_Code", "Application_Sender_Code"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ftpAddress + " / " + c.domainSetting);
    fixtures::Practice own;
    own.AddReceiver({{"Extra 1", "AVAILITY"}, {"Extra 4", "CUST77"}, {"FTPAddress", c.ftpAddress}});
    SetRegistry("Software\\Quorvane", "ClaimMD Domain", c.domainSetting);
    std::string folder = own.DataDir();
    Restart({"R1", folder});

    EXPECT_EQ(gPartner, c.partner);
    db::Query row(&own.Db());
    row.SQL.Add("Select * From MWECR where Code = 'R1'");
    row.Open();
    if (c.partner == "CLAIMMD") {
      EXPECT_EQ(gAvailityCustID, "");
      // No identifier is corrected: the receiver keeps its own.
      EXPECT_EQ(row.FieldByName("Interchange_ReceiverID").AsString(), "ZIRMED");
      EXPECT_EQ(row.FieldByName("Interchange_SenderID").AsString(), "SUB001");
      EXPECT_EQ(row.FieldByName("Application_Receiver_Code").AsString(), "ZIRMED");
      EXPECT_EQ(row.FieldByName("Application_Sender_Code").AsString(), "SUB001");
      EXPECT_EQ(gAvailitySenderCode, "SUB001");
    } else {
      EXPECT_EQ(gAvailityCustID, "CUST77");
      const char* const forced[] = {"030240928", "AV09311993", "030240928", "AV01101957"};
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(row.FieldByName(identifiers[i]).AsString(), forced[i]) << identifiers[i];
        // Everything that runs later reads the corrected row.
        EXPECT_EQ(module->qryEDIRec.FieldByName(identifiers[i]).AsString(), forced[i]) << identifiers[i];
      }
      EXPECT_EQ(gAvailitySenderCode, "AV01101957");
      EXPECT_EQ(module->updtEDIRec.SQL.Count(), 0);
    }
  }
}

TEST_F(PracticeStart, senderCodeComesFromTheReceiverOfEveryPartner) {
  for (const std::string& code : {std::string("SND42"), std::string()}) {
    fixtures::Practice own;
    own.AddReceiver({{"Application_Sender_Code", code}});
    Restart({"R1", own.DataDir()});
    EXPECT_EQ(gAvailitySenderCode, code);
  }
}

TEST_F(PracticeStart, uniquePracticeIdOnlyForTheListedAccountsInExactCase) {
  struct Case {
    std::string partner, submitter, expected;
  };
  const Case cases[] = {
      {"CAREVU", "TORNWICK5", "UP-1"}, {"CAREVU", "tornwick5", ""},        {"CAREVU", "TORNWICK55", ""},
      {"CAREVU", "BIMLOCH358", ""},    {"AVAILITY", "BIMLOCH358", "UP-1"}, {"AVAILITY", "TORNWICK5", ""},
      {"ZIRMED", "TORNWICK5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partner + " " + c.submitter);
    fixtures::Practice own;
    own.AddReceiver({{"Extra 1", c.partner},
                     {"Submitter ID 1", c.submitter},
                     {"Extra 5", "UP-1"},
                     {"FTPAddress", "sftp.availity.com"}});
    Restart({"R1", own.DataDir()});
    EXPECT_EQ(gPartner, c.partner);
    EXPECT_EQ(gUniquePracID, c.expected);
  }
}

TEST_F(PracticeStart, foldersOfTheReceiverAccountKeepItsLetterCase) {
  struct Case {
    std::string partner, submitter, account;
  };
  const Case cases[] = {
      {"ZIRMED", "SUB001", "ZIRMED_SUB001/"},
      {"ZirMed", "Sub01", "ZirMed_Sub01/"},
      {"ZIRMED", "", "ZIRMED_BLANKSUBMITTERID/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    fixtures::Practice own;
    own.AddReceiver({{"Extra 1", c.partner}, {"Submitter ID 1", c.submitter}});
    Restart({"R1", own.DataDir()});
    EXPECT_FALSE(PracticeContextComplete());

    CompleteFolders();
    EXPECT_EQ(gWorkRoot, appData.dir() + "Quorvane/");
    EXPECT_EQ(gWorkDir, appData.dir() + "Quorvane/" + c.account);
    EXPECT_EQ(gReportRoot, root.dir() + "Quorvane/");
    EXPECT_EQ(gReportDir, root.dir() + "Quorvane/" + c.account);
    EXPECT_TRUE(os::DirectoryExists(gWorkDir));
    EXPECT_TRUE(os::DirectoryExists(gReportDir));
    EXPECT_TRUE(PracticeContextComplete());
  }
}

TEST_F(PracticeStart, withoutApplicationDataFolderTheWorkRootIsInTheProgramFolder) {
  practice.AddReceiver();
  Start({"R1", PracticeFolderArg()});
  CompleteFolders("");
  EXPECT_EQ(gWorkRoot, programDir.dir() + "Quorvane/");
  EXPECT_EQ(gWorkDir, programDir.dir() + "Quorvane/ZIRMED_SUB001/");
  EXPECT_TRUE(os::DirectoryExists(gWorkDir));
}

TEST_F(PracticeStart, receiverValuesThatCannotBeFolderNamesEndTheProgram) {
  struct Case {
    std::string code;    // the receiver code on the command line
    std::string column;  // a receiver column set to value
    std::string value;
    std::string message;
  };
  const std::string partnerText =
      "The EDI receiver R1 has a clearinghouse partner code (Extra 1) that cannot be "
      "used as a folder name: ";
  const std::string submitterText =
      "The EDI receiver R1 has a Submitter ID 1 that cannot be used as a folder name: ";
  const Case cases[] = {
      {"R1", "Extra 1", "../up", partnerText + "\"../up\""},
      {"R1", "Extra 1", "A/B", partnerText + "\"A/B\""},
      {"R1", "Extra 1", "A\\B", partnerText + "\"A\\B\""},
      {"R1", "Submitter ID 1", "..", submitterText + "\"..\""},
      {"R1", "Submitter ID 1", "C:", submitterText + "\"C:\""},
      {"R1", "Submitter ID 1", "A\tB", submitterText + "\"A\tB\""},
      {"R1", "Submitter ID 1", "/etc", submitterText + "\"/etc\""},
      {"R/1", "", "", "The EDI receiver code \"R/1\" cannot be used as a file name."},
      {"..", "", "", "The EDI receiver code \"..\" cannot be used as a file name."},
      {"R\\1", "", "", "The EDI receiver code \"R\\1\" cannot be used as a file name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fixtures::Practice own;
    fixtures::Columns values;
    if (!c.column.empty()) values[c.column] = c.value;
    own.AddReceiver(values);
    ui::ScriptedAnswerer local;
    Restart({c.code, own.DataDir()});

    EXPECT_TRUE(ui::Terminated());
    EXPECT_EQ(local.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(gPartner, "");
    EXPECT_EQ(gSubmitterID, "");
    EXPECT_EQ(gReportDir, "");
    CompleteFolders();
    EXPECT_EQ(gWorkRoot, "");
    EXPECT_FALSE(std::filesystem::exists(root.path() / "Quorvane"));
    EXPECT_FALSE(std::filesystem::exists(appData.path() / "Quorvane"));
  }
}

TEST(FolderNames, acceptOrdinaryNamesAndRefuseWhatLeadsElsewhere) {
  for (const char* ok : {"ZIRMED", "SUB001", "A.B", "A B", "A-B_1", ".x", "O'BRIEN"}) {
    EXPECT_TRUE(UsableAsFolderName(ok)) << ok;
  }
  for (const char* bad : {"..", "a..b", "A/B", "A\\B", "C:", "A\nB", "A\x7f"}) {
    EXPECT_FALSE(UsableAsFolderName(bad)) << bad;
  }
}

TEST_F(PracticeStart, receiverDataFolderHoldsTheRejectionsTableAcrossStarts) {
  practice.AddReceiver();
  Start({"R1", PracticeFolderArg()});
  ASSERT_TRUE(module->connPostTransmit.TableExists("Rejectionstmp"));
  EXPECT_EQ(module->connPostTransmit.TableColumns("Rejectionstmp"),
            (std::vector<std::string>{"ClaimNumber", "Message", "Rejected", "SecondId"}));

  module->tblRejections.IndexName = "CLAIMNUMBER";
  module->tblRejections.Open();
  module->tblRejections.Append();
  module->tblRejections.FieldByName("ClaimNumber").SetString("123456789012345678");
  module->tblRejections.FieldByName("Message").SetString("Invalid subscriber ID");
  module->tblRejections.FieldByName("Rejected").SetBoolean(true);
  module->tblRejections.Post();
  module->tblRejections.Close();

  Restart({"R1", PracticeFolderArg()});
  module->tblRejections.IndexName = "CLAIMNUMBER";
  module->tblRejections.Open();
  ASSERT_EQ(module->tblRejections.RecordCount(), 1);
  EXPECT_EQ(module->tblRejections.FieldByName("ClaimNumber").AsString(), "123456789012345");  // Char(15)
  EXPECT_TRUE(module->tblRejections.FindKey({db::Value("123456789012345")}));
}

TEST_F(PracticeStart, withoutRootDataPathTheReportFoldersLieBesideThePractice) {
  practice.AddReceiver({});  // R1
  SetRegistry("Software\\Medisoft", "Root Data Path", "");
  Start({"R1", practice.DataDir()});
  // The practice folder's parent, never a folder relative to wherever the program runs.
  const std::string parent = practice.DataDir().substr(0, practice.DataDir().rfind('/', practice.DataDir().size() - 2) + 1);
  EXPECT_EQ(gRootDataPath, parent);
  EXPECT_EQ(gReportDir, parent + "Quorvane/ZIRMED_SUB001/");
  EXPECT_FALSE(ui::Terminated());
}

namespace {

// With the database server set for the workstation, the folders of the practice's data keep
// their tables on the server: the receiver data folder's rejections are a table there, and the
// folder holds no file of tables.
TEST_F(PracticeStart, withTheDatabaseServerSetTheReceiverDataFolderKeepsItsTablesThere) {
  struct ServerForgotten {
    ~ServerForgotten() { db::remote::SetServer("", ""); }
  } forgotten;
  practice.AddReceiver();
  const std::string server = fixtures::PgTestServer::Instance().NewDatabase();
  SetRegistry(db::remote::kServerSettingKey, db::remote::kServerSettingValue, server);
  Start({"R1", PracticeFolderArg()});
  ASSERT_FALSE(ui::Terminated());
  ASSERT_TRUE(module->connPostTransmit.TableExists("Rejectionstmp"));
  EXPECT_FALSE(std::filesystem::exists(module->connPostTransmit.DatabaseFile()));
  db::remote::Session session(server);
  EXPECT_EQ(*session.Exec("SELECT count(*) FROM pg_tables WHERE tablename = 'rejectionstmp'").rows[0][0], "1");
  module.reset();
}

}  // namespace
