#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/Registry.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/RegistryHelpers.h"

using fixtures::TempDir;

TEST(MedisoftRegistry, readsRootDataPathCurrentPracticeAndReceiver) {
  ScopedRegistry reg;
  os::Registry r;
  r.WriteString("Software\\Medisoft", "Root Data Path", "/srv/medidata");
  r.WriteString("Software\\Medisoft", "Current Practice", "/srv/medidata/TUTOR");
  r.WriteString("Software\\Medisoft\\EMC Receiver", "/srv/medidata/TUTOR/MWDDF.ADD", "EC001");
  EXPECT_EQ(GetMedisoftRootDataPath(), "/srv/medidata");
  EXPECT_EQ(GetMedisoftCurrentPractice(), "/srv/medidata/TUTOR");
  EXPECT_EQ(ReadEMCReceiver("/srv/medidata/TUTOR/MWDDF.ADD"), "EC001");
}

TEST(MedisoftRegistry, missingValuesReadEmpty) {
  ScopedRegistry reg;
  EXPECT_EQ(GetMedisoftRootDataPath(), "");
  EXPECT_EQ(GetMedisoftCurrentPractice(), "");
  EXPECT_EQ(ReadEMCReceiver("/srv/medidata/TUTOR/MWDDF.ADD"), "");
  EXPECT_EQ(ReadEMCReceiver(""), "");
}

TEST(MedisoftRegistry, writtenReceiverIsReadBackPerDataDictionary) {
  ScopedRegistry reg;
  EXPECT_TRUE(WriteEMCReceiver("/srv/a/MWDDF.ADD", "EC001"));
  EXPECT_TRUE(WriteEMCReceiver("/srv/b/MWDDF.ADD", "EC002"));
  EXPECT_TRUE(WriteEMCReceiver("/srv/a/MWDDF.ADD", "EC003"));
  EXPECT_EQ(ReadEMCReceiver("/srv/a/MWDDF.ADD"), "EC003");
  EXPECT_EQ(ReadEMCReceiver("/srv/b/MWDDF.ADD"), "EC002");
}

TEST(MedisoftRegistry, aRegistryThatCannotBeWrittenIsToldNotFatal) {
  TempDir tmp;
  std::string plainFile = tmp.write("plain", "");
  ScopedEnv env("QUORVANE_REGISTRY", plainFile + "/registry.ini");
  ui::ScriptedAnswerer answers;
  EXPECT_FALSE(WriteEMCReceiver("/srv/a/MWDDF.ADD", "EC001"));
  EXPECT_EQ(answers.AllShown().size(), 1u);
  EXPECT_EQ(ReadEMCReceiver("/srv/a/MWDDF.ADD"), "");
}

TEST(ModemSetting, isStoredAndClearedUnderTheProductKey) {
  ScopedRegistry reg;
  EXPECT_TRUE(SaveModemSetting("USB Modem 56K"));
  EXPECT_EQ(os::Registry().ReadString("Software\\Quorvane", "Modem"), "USB Modem 56K");
  EXPECT_TRUE(SaveModemSetting(""));
  EXPECT_TRUE(os::Registry().ValueExists("Software\\Quorvane", "Modem"));
  EXPECT_EQ(os::Registry().ReadString("Software\\Quorvane", "Modem"), "");
}

TEST(EraseProductRegSection, removesOneWindowsLayoutsOnly) {
  ScopedRegistry reg;
  os::Registry r;
  r.WriteString("Software\\Quorvane", "Modem", "USB");
  r.WriteString("Software\\Quorvane\\frmPostTransmit\\GridSettings", "Col0", "80");
  r.WriteString("Software\\Quorvane\\frmPostTransmit\\GridSettings\\Band1", "Width", "5");
  r.WriteString("Software\\Quorvane\\frm835View\\GridSettings", "Col0", "60");
  EXPECT_TRUE(EraseProductRegSection("FRMPOSTTRANSMIT\\GridSettings"));  // key names without case
  EXPECT_FALSE(r.KeyExists("Software\\Quorvane\\frmPostTransmit\\GridSettings"));
  EXPECT_FALSE(r.KeyExists("Software\\Quorvane\\frmPostTransmit\\GridSettings\\Band1"));
  EXPECT_EQ(r.ReadString("Software\\Quorvane\\frm835View\\GridSettings", "Col0"), "60");
  EXPECT_EQ(r.ReadString("Software\\Quorvane", "Modem"), "USB");
}

TEST(EraseProductRegSection, anEmptySubKeyKeepsTheProductKey) {
  ScopedRegistry reg;
  SaveModemSetting("USB");
  EXPECT_FALSE(EraseProductRegSection(""));
  EXPECT_EQ(os::Registry().ReadString("Software\\Quorvane", "Modem"), "USB");
}

TEST(ShellFolders, registryValuesWinAndKeepTheirCase) {
  ScopedRegistry reg;
  TempDir clerk;
  std::filesystem::create_directories(clerk.file("My Documents"));
  os::Registry r;
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  r.WriteString(key, "AppData", "/home/Clerk/AppData");
  r.WriteString(key, "Personal", clerk.file("My Documents") + "/");
  EXPECT_EQ(GetAppDataDir(), "/home/Clerk/AppData/");
  EXPECT_EQ(GetMyDocumentsDir(), clerk.file("My Documents") + "/");
}

TEST(ShellFolders, withoutRegistryValuesTheDesktopFoldersAreUsed) {
  ScopedRegistry reg;
  TempDir clerk;
  std::filesystem::create_directories(clerk.file("Documents"));
  ScopedEnv home("HOME", clerk.dir());
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(GetAppDataDir(), clerk.dir() + ".local/share/");
  EXPECT_EQ(GetMyDocumentsDir(), clerk.dir() + "Documents/");
  ScopedEnv data2("XDG_DATA_HOME", "/srv/Data");
  EXPECT_EQ(GetAppDataDir(), "/srv/Data/");
}

// The file dialogs start in the documents folder; one that is not there would leave them in the
// program's start folder, so the home folder is given then.
TEST(ShellFolders, aDocumentsFolderThatIsNotThereGivesTheHomeFolder) {
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  struct Case {
    const char* what;
    bool documents;        // HOME holds Documents/
    const char* personal;  // the registry's value, under HOME ("" for none)
    const char* expected;  // under HOME
  };
  for (const Case& c :
       {Case{"desktop folder there", true, "", "Documents/"}, Case{"desktop folder missing", false, "", ""},
        Case{"registry folder there", true, "Documents/", "Documents/"},
        Case{"registry folder missing", true, "My Documents/", ""},
        Case{"registry value is a file", true, "notes.txt", ""}}) {
    SCOPED_TRACE(c.what);
    ScopedRegistry reg;
    TempDir clerk;
    ScopedEnv home("HOME", clerk.dir());
    if (c.documents) std::filesystem::create_directories(clerk.file("Documents"));
    clerk.write("notes.txt", "not a folder");
    if (*c.personal) os::Registry().WriteString(key, "Personal", clerk.dir() + c.personal);
    EXPECT_EQ(GetMyDocumentsDir(), clerk.dir() + c.expected);
  }
}
