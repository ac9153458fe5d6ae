// Reading directory listings into items, and which remote names may become local file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/TempDir.h"
#include "platform/net/Ftp.h"

namespace {

struct ListCase {
  const char* line;
  bool item;
  const char* name;
  int type;
  long long size;
};

class ListLine : public testing::TestWithParam<ListCase> {};

TEST_P(ListLine, readsNameKindAndSize) {
  const ListCase& c = GetParam();
  net::DirItem item;
  ASSERT_EQ(net::ParseListLine(c.line, item), c.item) << c.line;
  if (!c.item) return;
  EXPECT_EQ(item.Name, c.name);
  EXPECT_EQ(item.Type, c.type);
  EXPECT_EQ(item.Size, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    UnixAndWindowsListings, ListLine,
    testing::Values(
        ListCase{"drwxr-xr-x   2 clerk    clerk        4096 Mar  3 10:15 INBOUND", true, "INBOUND", net::kItemFolder, 4096},
        ListCase{"-rw-r--r--   1 clerk    clerk       12345 Dec 31  2025 report.999", true, "report.999", net::kItemFile,
                 12345},
        // Blanks inside and at the end of a name belong to it.
        ListCase{"-rw-r--r--   1 clerk    clerk          10 Mar  3 10:15 two  blanks here.txt ", true,
                 "two  blanks here.txt ", net::kItemFile, 10},
        ListCase{"-rw-r--r--   1 clerk    clerk          10 Mar  3 10:15 Überweisung März.835", true,
                 "Überweisung März.835", net::kItemFile, 10},
        // A size too large for any file: the line is not read (and nothing is thrown).
        ListCase{"-rw-r--r-- 1 u g 99999999999999999999999 Jan 01 00:00 huge.999", false, "", 0, 0},
        ListCase{"01-01-24  12:00AM  99999999999999999999999 huge.999", false, "", 0, 0},
        ListCase{"-rw-r--r-- 1 u g 9223372036854775807 Jan 01 00:00 largest.999", true, "largest.999",
                 net::kItemFile, 9223372036854775807LL},
        // Servers that leave out the group.
        ListCase{"-rw-r--r-- 1 clerk 77 Jan 1 2024 nogroup.txt", true, "nogroup.txt", net::kItemFile, 77},
        // A name that looks like a date part.
        ListCase{"-rw-r--r--   1 u g 5 Mar  3 10:15 Mar 4 12:00 x", true, "Mar 4 12:00 x", net::kItemFile, 5},
        // A symbolic link is listed under its own name.
        ListCase{"lrwxrwxrwx   1 u g 9 Mar  3 10:15 latest -> reports/a.txt", true, "latest", net::kItemFile, 9},
        ListCase{"-rw-r--r--   1 u g 5 Mar  3 10:15 line.txt\r", true, "line.txt", net::kItemFile, 5},
        ListCase{"12-01-25  10:22AM       <DIR>          Claims In", true, "Claims In", net::kItemFolder, -1},
        ListCase{"03-15-2024  04:05PM                 2048 ERA 0315.835", true, "ERA 0315.835", net::kItemFile, 2048},
        ListCase{"03-15-24  04:05 PM                 7 spaced.txt", true, "spaced.txt", net::kItemFile, 7},
        ListCase{"total 24", false, "", 0, 0},
        ListCase{"", false, "", 0, 0},
        ListCase{"-rw-r--r--   1 u g 5 Mar  3 10:15", false, "", 0, 0},
        ListCase{"garbage line without fields", false, "", 0, 0},
        ListCase{"03-15-24  04:05PM  <JUNK>  x", false, "", 0, 0}));

TEST(PlainBaseName, refusesEveryNameThatCouldLeaveItsFolder) {
  const std::pair<const char*, bool> cases[] = {
      {"report.999", true},    {"two words.txt", true}, {"Überweisung.835", true}, {".hidden", true},
      {"..x", true},           {"", false},             {".", false},              {"..", false},
      {"a/b", false},          {"a\\b", false},         {"C:x", false},            {"c:", false},
      {"bad\rname", false},    {"bad\nname", false},    {"tab\tname", false},
      {"del\x7fname", false},  {"/abs", false},         {"1:x", true},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(net::IsPlainBaseName(name), plain) << name;
  EXPECT_FALSE(net::IsPlainBaseName(std::string("nul\0x", 5)));
}

}  // namespace

// An FTP server on 127.0.0.1 that answers LIST with a listing of the test's own (lines a real
// server cannot be made to write, such as a size no 64-bit number holds) and RETR with the files
// of a folder. The listing is read from its file at each LIST. One client at a time, passive
// mode only; it ends when its input closes.
constexpr const char* kListingServer = R"PY(
import os, socket, sys, threading
listing, root = sys.argv[1], sys.argv[2]
srv = socket.socket(); srv.bind(('127.0.0.1', 0)); srv.listen(1)
print('PORT', srv.getsockname()[1], flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
def serve(c):
    f = c.makefile('rb'); data = None
    def say(t): c.sendall((t + '\r\n').encode())
    say('220 listing server')
    for raw in f:
        cmd, _, arg = raw.decode('latin-1').strip().partition(' ')
        cmd = cmd.upper()
        if cmd == 'USER': say('331 password please')
        elif cmd == 'PASS': say('230 logged in')
        elif cmd == 'PWD': say('257 "/"')
        elif cmd in ('CWD', 'TYPE'): say('200 ok')
        elif cmd in ('EPSV', 'PASV'):
            data = socket.socket(); data.bind(('127.0.0.1', 0)); data.listen(1)
            p = data.getsockname()[1]
            say('229 passive (|||%d|)' % p if cmd == 'EPSV' else '227 passive (127,0,0,1,%d,%d)' % (p >> 8, p & 255))
        elif cmd in ('LIST', 'RETR'):
            path = os.path.join(root, os.path.basename(arg))
            if cmd == 'RETR' and not os.path.isfile(path): say('550 no such file'); continue
            say('150 here it comes')
            d, _ = data.accept(); d.sendall(open(listing if cmd == 'LIST' else path, 'rb').read()); d.close()
            say('226 done')
        elif cmd == 'SIZE':
            path = os.path.join(root, os.path.basename(arg))
            say('213 %d' % os.path.getsize(path) if os.path.isfile(path) else '550 no such file')
        elif cmd == 'QUIT': say('221 bye'); break
        else: say('502 not here')
    f.close(); c.shutdown(socket.SHUT_RDWR); c.close()
while True:
    serve(srv.accept()[0])
)PY";

struct ListingServer {
  fixtures::TempDir dir;
  std::unique_ptr<fixtures::ChildProcess> process;
  int port = 0;

  ListingServer() {
    dir.write("files/.keep", "");
    process = std::make_unique<fixtures::ChildProcess>(std::vector<std::string>{
        "python3", dir.write("server.py", kListingServer), dir.write("listing", ""), dir.file("files")});
    const std::string line = process->ReadLine(10000);
    if (line.rfind("PORT ", 0) == 0) port = std::stoi(line.substr(5));
  }
};

// One line no 64-bit number can size stops nothing: it is skipped with a line in the transfer
// log, and the listing's other files are listed and fetched.
TEST(ListDir, aLineThatCannotBeReadIsLoggedAndTheRestOfTheListingIsFetched) {
  ListingServer server;
  ASSERT_GT(server.port, 0);
  server.dir.write("files/a.999", "AAAAA");
  server.dir.write("files/b.835", "BBBBBB");
  for (const char* odd : {"-rw-r--r-- 1 u g 99999999999999999999999 Jan 01 00:00 huge.999",
                          "01-01-24  12:00AM  99999999999999999999999 huge.999", "garbage line without fields"}) {
    SCOPED_TRACE(odd);
    server.dir.write("listing", "-rw-r--r-- 1 u g 5 Jan 01 00:00 a.999\r\n" + std::string(odd) +
                                    "\r\n-rw-r--r-- 1 u g 6 Jan 01 00:00 b.835\r\n");

    net::FtpClient ftp;
    ftp.Protocol = net::kProtocolFTP;
    ftp.Hostname = "127.0.0.1";
    ftp.Port = server.port;
    ftp.Login = "clerk";
    ftp.Password = "secret";
    std::vector<std::string> replies;
    ftp.OnPreTranslateReply = [&](int, const std::string& reply) { replies.push_back(reply); };
    ftp.Connect();
    ftp.ListDir("/");
    std::vector<std::string> names;
    for (const net::DirItem& item : ftp.DirItems) names.push_back(item.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.999", "b.835"}));
    EXPECT_NE(std::find(replies.begin(), replies.end(),
                        "A line of the listing could not be read and was skipped: " + std::string(odd)),
              replies.end());

    fixtures::TempDir local;
    for (const std::string& name : names) ftp.GetFile(local.path().string(), "/" + name);
    EXPECT_EQ(fixtures::ReadAll(local.file("a.999")), "AAAAA");
    EXPECT_EQ(fixtures::ReadAll(local.file("b.835")), "BBBBBB");
    ftp.Disconnect();
  }
}
