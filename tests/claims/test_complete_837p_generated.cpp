// Complete primary 837P files of generated practices: several billing providers, carriers of
// every kind, children on a parent's policy, facilities and referring providers, claims of one
// to three lines. Every file must conform to 005010X222A1 and carry every waiting claim.
#include <filesystem>

#include "claims/test_complete_837p_fixture.h"
#include "fixtures/ClaimWindows.h"
#include "fixtures/Engines.h"
#include "platform/db/MoveToServer.h"
#include "platform/medisoft/DemoPractice.h"

namespace complete837p {
namespace {

class Generated837P : public Complete837PTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(Generated837P, aGeneratedPracticeBuildsAConformingFileOfAllItsClaims) {
  fixtures::TempDir folder;
  medisoft::DemoOptions options;
  options.seed = GetParam();
  options.today = db::Date(kNow.year, kNow.month, kNow.day);
  options.patients = 60;
  options.claims = 90;
  const medisoft::DemoPractice demo = medisoft::CreateDemoPractice(folder.dir() + "practice", options);
  // The demo's receivers are served by the program file "PAVRIN".
  os::ScopedExecutablePath pavrin("/opt/quorvane/bin/pavrin");
  StartWorkstation(demo.dataDir, demo.dictionaryPath, demo.receiverCode);

  const std::string file = BuildFile();
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(x12check::Conforms837P(file));
  int claims = 0, lines = 0;
  for (const auto& s : x12check::Parse(file).segments) {
    claims += s.Id() == "CLM";
    lines += s.Id() == "LX";
  }
  EXPECT_EQ(claims, demo.claims);
  EXPECT_EQ(lines, demo.charges);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Generated837P, ::testing::Values(1u, 2u, 3u, 4u));

// A practice moved to the database server builds the same file there as in its files: on the
// server each claim's rows are read while the claim before it is written, and every claim gets
// its own rows.
class Generated837POnTheServer : public Complete837PTest, public ::testing::WithParamInterface<fixtures::Engine> {
 protected:
  ~Generated837POnTheServer() override { fixtures::UseEngine(fixtures::Engine::Files); }
};
INSTANTIATE_TEST_SUITE_P(OnTheServer, Generated837POnTheServer, ::testing::Values(fixtures::Engine::Server),
                         fixtures::EngineName);

TEST_P(Generated837POnTheServer, aMovedPracticeBuildsTheSameFileAsInItsFiles) {
  fixtures::TempDir folder;
  os::ScopedExecutablePath pavrin("/opt/quorvane/bin/pavrin");
  medisoft::DemoOptions options;
  options.seed = 5;
  options.today = db::Date(kNow.year, kNow.month, kNow.day);
  options.patients = 40;
  options.claims = 60;
  const medisoft::DemoPractice demo = medisoft::CreateDemoPractice(folder.dir() + "practice", options);
  const auto build = [&] {
    fixtures::DeleteClaimWindows();
    fixtures::DeleteWindow(frmPracticeManagement);
    // The workstation's start-up sets the server of its own settings (none): the test's stays.
    const auto [server, root] = db::remote::ServerSetting();
    StartWorkstation(demo.dataDir, demo.dictionaryPath, demo.receiverCode);
    db::remote::SetServer(server, root);
    return BuildFile();
  };
  // The files are only read by the move: the same practice builds again from them after.
  const std::string database = fixtures::PgTestServer::Instance().NewDatabase();
  db::remote::MoveToServer(folder.dir(), database);
  db::remote::SetServer(database, folder.dir());
  const std::string onTheServer = build();
  // Its control number is free again: the file it named is gone.
  std::filesystem::remove(path);
  fixtures::UseEngine(fixtures::Engine::Files);
  const std::string inTheFiles = build();
  ASSERT_FALSE(inTheFiles.empty());
  // The first segment that differs, when one does (the files are long).
  const auto segments = [](const std::string& file) {
    std::vector<std::string> out;
    for (const auto& s : x12check::Parse(file).segments) out.push_back(s.text);
    return out;
  };
  const std::vector<std::string> server = segments(onTheServer), files = segments(inTheFiles);
  for (size_t i = 0; i < std::min(server.size(), files.size()); ++i) {
    ASSERT_EQ(server[i], files[i]) << "segment " << i + 1;
  }
  EXPECT_EQ(server.size(), files.size());
  int written = 0;
  for (const auto& s : x12check::Parse(onTheServer).segments) written += s.Id() == "CLM";
  EXPECT_EQ(written, demo.claims);
}

}  // namespace
}  // namespace complete837p
