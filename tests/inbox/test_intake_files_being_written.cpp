// Files intake cannot take in as they stand: one another program is still writing, one far
// larger than any report, one that is empty. Nothing of them is lost, and the clerk is told.
#include <unistd.h>

#include <functional>

#include "IntakeFixture.h"
#include "X12Files.h"
#include "fixtures/GrowingFile.h"
#include "platform/os/Strings.h"
#include "x12/ReceivedFile.h"

namespace {

using namespace intaketest;
using fixtures::GrowingFile;

class FilesIntakeCannotTake : public IntakeTest {
 protected:
  std::vector<std::string> SaidSince(std::size_t before) const {
    const std::vector<std::string> all = answers.Texts();
    return {all.begin() + static_cast<long>(before), all.end()};
  }
};

// True while a copy into the folder is being made.
bool CopyingInto(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(os::kTempPrefix, 0) == 0) return true;
  return false;
}

// A report of several blocks, so that it can grow while it is read.
const std::string kLongText(200000, 'A');

TEST_F(FilesIntakeCannotTake, aFileStillBeingWrittenWaitsWholeAndIsTakenInOnceComplete) {
  const std::string later = "NTE*ADD*WRITTEN LATER~";
  // An interchange of one long transaction set, on one line as it comes and one segment per line
  // as intake stores it.
  auto x12 = [](const std::string& set) {
    return X12({"GS*FA*S*R", "ST*" + set + "*0001", "NTE*" + kLongText, "SE*3*0001", "GE*1*1"});
  };
  auto x12Lines = [](const std::string& set) {
    return X12Lines({"GS*FA*S*R", "ST*" + set + "*0001", "NTE*" + kLongText, "SE*3*0001", "GE*1*1"});
  };
  const std::string report = kLongText + "\r\n";
  struct Case {
    const char* what;
    std::string name, content;
    GrowingFile::Writer writer;
    std::function<bool()> when;  // the point of intake at which the file grows
    std::string whole;           // the file as intake takes it in at last
    std::string storedAt;        // where it is then
  } cases[] = {
      {"a report growing while it is stored, its download holding it open", "report.rsp", report,
       GrowingFile::Writer::HoldsItOpen, [] { return CopyingInto(gReportDir); }, report + later + "\n",
       gReportDir + "REPORT.RSP"},
      {"an acknowledgment growing while it is rewritten one segment per line", "ack.999", x12("999"),
       GrowingFile::Writer::HoldsItOpen, [] { return true; }, x12Lines("999") + later + "\n",
       gReportDir + "ACK.999"},
      {"an acknowledgment growing while it is stored", "ack.999", x12("999"),
       GrowingFile::Writer::OpensItEachTime, [] { return CopyingInto(gReportDir); },
       x12Lines("999") + later + "\n", gReportDir + "ACK.999"},
      {"a 271 growing while it is filed for eligibility", "benefits.271", x12("271"),
       GrowingFile::Writer::OpensItEachTime, [] { return CopyingInto(gWorkDir + "Other/"); },
       x12Lines("271") + later + "\n", gWorkDir + "Other/BENEFITS.271"},
      {"an 835 growing while its export copy is made", "era.835", x12("835"),
       GrowingFile::Writer::OpensItEachTime, [this] { return CopyingInto(eraExport.dir()); },
       x12Lines("835") + later + "\n", ""},
  };
  SetERAExport(eraExport.dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& folder : {gWorkDir, gReportDir, eraExport.dir()}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    remitted.clear();
    const std::string waiting = Waiting(c.name, c.content);
    GrowingFile writer(waiting, c.writer);
    writer.AppendDuringRead(later, [&](const std::string& path) { return path == waiting && c.when(); });

    const std::size_t before = answers.Texts().size();
    inbox->AddFile(waiting, false, false, "");
    EXPECT_EQ(SaidSince(before),
              std::vector<std::string>{c.name + " waits in " + gWorkDir +
                                       ": it changed while it was taken in, so another program may still be "
                                       "writing it. It is taken in at a later import."});
    // Nothing of it is kept elsewhere; it waits with everything written to it.
    ASSERT_EQ(writer.Appended(), later + "\n");
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{c.name});
    EXPECT_TRUE(fixtures::ReadAll(waiting).ends_with(later + "\n"));
    EXPECT_TRUE(Stored().empty());
    EXPECT_FALSE(fs::exists(gWorkDir + "Other/" + os::UpperAscii(c.name)));
    EXPECT_TRUE(FilesIn(eraExport.dir()).empty());
    EXPECT_TRUE(remitted.empty());

    // Once its writer is done, the next intake takes it in whole.
    writer.Stop();
    inbox->AddFile(waiting, false, false, "");
    EXPECT_EQ(SaidSince(before).size(), 1u);
    EXPECT_TRUE(WorkFiles().empty());
    if (c.storedAt.empty()) {
      ASSERT_EQ(remitted.size(), 1u);
      EXPECT_EQ(remitted[0].content, c.whole);
      EXPECT_EQ(fixtures::ReadAll(eraExport.dir() + "ERA.835"), c.whole);
    } else {
      EXPECT_EQ(fixtures::ReadAll(c.storedAt), c.whole);
    }
  }
}

// A file far larger than any report is not read at all: it is left in the work folder, and the
// clerk is told its name, its size and why. Sparse files stand for the huge ones.
TEST_F(FilesIntakeCannotTake, aFileLargerThanAnyReportIsLeftWithItsSizeSaid) {
  struct Case {
    const char* what;
    std::string name, head;
    std::int64_t size;
    std::string sizeSaid;
  } cases[] = {
      {"an 835 of 2 GB", "huge.835", X12({"GS*HP*S*R", "ST*835*0001"}), std::int64_t{2} << 30,
       "2048 MB (2147483648 bytes)"},
      {"an acknowledgment one byte over", "big.999", X12({"GS*FA*S*R", "ST*999*0001"}), kMaxReceivedFileBytes + 1,
       "513 MB (536870913 bytes)"},
      {"a report that is no X12", "big.rsp", "REPORT", kMaxReceivedFileBytes + 1, "513 MB (536870913 bytes)"},
  };
  SetERAExport(eraExport.dir());
  const std::function<void(const std::string&)> entries[] = {
      [&](const std::string& path) { inbox->AddFile(path, false, false, ""); },
      [&](const std::string&) { inbox->ImportNew(gWorkDir, gReportDir); },
  };
  for (const auto& takeIn : entries) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string path = Waiting(c.name, c.head);
      ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
      const std::size_t before = answers.Texts().size();
      takeIn(path);
      EXPECT_EQ(SaidSince(before),
                std::vector<std::string>{c.name + " is left in " + gWorkDir + ": it is " + c.sizeSaid +
                                         ", more than the 512 MB a report from the clearinghouse may have, so it "
                                         "is not taken in."});
      EXPECT_EQ(os::FileSize(path), c.size);
      std::string head;
      ASSERT_TRUE(os::ReadRegularFile(path, head, false, c.head.size()));
      EXPECT_EQ(head, c.head);
      EXPECT_TRUE(Rows().empty());
      EXPECT_TRUE(Stored().empty());
      EXPECT_TRUE(remitted.empty());
      EXPECT_TRUE(FilesIn(eraExport.dir()).empty());
      fs::remove(path);
    }
  }
}

// An empty file found at the opening of the inbox is deleted, as files of no size are; the
// transfer log says which.
TEST_F(FilesIntakeCannotTake, anEmptyFileIsDeletedAndTheTransferLogSaysSo) {
  Waiting("empty.rsp", "");
  Waiting("report.rsp", "REPORT");
  inbox->ImportNew(gWorkDir, gReportDir);
  EXPECT_TRUE(WorkFiles().empty());
  EXPECT_EQ(Stored(), std::vector<std::string>{"REPORT.RSP"});
  EXPECT_EQ(ftp->mmoStatus->Text(), "empty.rsp is deleted from " + gWorkDir + ": it is empty (0 bytes).\n");
  EXPECT_TRUE(answers.Texts().empty());
}

}  // namespace
