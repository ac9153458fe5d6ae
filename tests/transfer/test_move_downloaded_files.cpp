// Moving downloaded files into the work folder before the report inbox catalogues them.
#include <filesystem>

#include "TransferFixture.h"

namespace {

namespace fs = std::filesystem;

class MoveDownloads : public TransferWindowTest {
 protected:
  fixtures::TempDir elsewhere;
};

TEST_F(MoveDownloads, aListIsMovedIntoTheWorkFolderEntryByEntry) {
  std::vector<std::string> list = {
      elsewhere.write("r1.999", "ack"),
      elsewhere.write("empty.txt", ""),
      elsewhere.write("secret.PGP", "-----BEGIN PGP MESSAGE-----"),
      work.write("already here.txt", "in place"),
      elsewhere.file("vanished.txt"),
  };
  const std::vector<std::string> before = list;
  window->DecryptFileListGPG(work.dir(), "phrase", list, true);

  // Moved: copied into the work folder, then the source deleted; the entry names the copy.
  EXPECT_EQ(list[0], work.file("r1.999"));
  EXPECT_EQ(fixtures::ReadAll(work.file("r1.999")), "ack");
  EXPECT_FALSE(fs::exists(before[0]));
  // An empty file is deleted and its entry left as it was; the log says so.
  EXPECT_EQ(list[1], before[1]);
  EXPECT_FALSE(fs::exists(before[1]));
  EXPECT_EQ(Log(), "empty.txt is deleted from " + elsewhere.dir() + ": it is empty (0 bytes).\n");
  // What looks encrypted stays where it is, with one message.
  EXPECT_EQ(list[2], before[2]);
  EXPECT_TRUE(fs::exists(before[2]));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"File(s) might be encrypted"});
  // A file already in the work folder is neither copied nor deleted.
  EXPECT_EQ(list[3], work.file("already here.txt"));
  EXPECT_EQ(fixtures::ReadAll(work.file("already here.txt")), "in place");
  // A file that is gone counts as empty: nothing to move, the entry unchanged, nothing logged.
  EXPECT_EQ(list[4], before[4]);
}

TEST_F(MoveDownloads, aTargetAlreadyThereIsKeptOnASilentRunAndTheSourceIsNotLost) {
  const std::string waiting = work.write("r1.999", "report already waiting");
  std::string entry = elsewhere.write("r1.999", "newer download");
  window->DecryptFileGPG(work.dir(), "", entry, true);
  EXPECT_EQ(fixtures::ReadAll(waiting), "report already waiting");
  EXPECT_EQ(entry, elsewhere.file("r1.999"));
  EXPECT_EQ(fixtures::ReadAll(entry), "newer download");
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(MoveDownloads, aTargetAlreadyThereIsReplacedWhenNotSilent) {
  work.write("r1.999", "older");
  std::string entry = elsewhere.write("r1.999", "newer download");
  window->DecryptFileGPG(work.dir(), "", entry, false);
  EXPECT_EQ(entry, work.file("r1.999"));
  EXPECT_EQ(fixtures::ReadAll(entry), "newer download");
  EXPECT_FALSE(fs::exists(elsewhere.file("r1.999")));
}

TEST_F(MoveDownloads, encryptedExtensionsAreRecognisedWhateverTheirCase) {
  for (const char* name : {"a.asc", "b.Gpg", "c.PGP"}) {
    std::string entry = elsewhere.write(name, "x");
    window->DecryptFileGPG(work.dir(), "", entry, true);
    EXPECT_EQ(entry, elsewhere.file(name));
  }
  EXPECT_EQ(answers.Texts().size(), 3u);
  EXPECT_TRUE(fs::is_empty(work.path()));
}

}  // namespace
