// GET into a file and into memory: the target appears complete or not at all.
#include <chrono>

#include "HttpFixture.h"
#include "fixtures/ScopedEnv.h"

using fixtures::ReadAll;

namespace {

constexpr int kCurlCouldntConnect = 7;
constexpr int kCurlPartialFile = 18;
constexpr int kCurlFileSizeExceeded = 63;
constexpr int kCurlWriteError = 23;
constexpr int kCurlTimedOut = 28;
constexpr int kCurlAborted = 42;

}  // namespace

using HttpGetFile = HttpTest;

TEST_F(HttpGetFile, writesTheBodyByteForByte) {
  std::string bytes = BinaryBytes(300000);
  served.write("updates5/wodftpdlx.dll", bytes);
  std::string target = local.file("wodftpdlx.dll");

  client.Get(server.Url("/updates5/wodftpdlx.dll"), target);

  EXPECT_EQ(ReadAll(target), bytes);
  EXPECT_EQ(client.LastErrorCode(), 0);
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"wodftpdlx.dll"});
  // Readable like any file the program writes, not private like a temporary file.
  std::string plain = local.write("plain.txt", "x");
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::status(plain).permissions());
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/updates5/wodftpdlx.dll");
}

TEST_F(HttpGetFile, writesAnEmptyBodyAsAnEmptyFile) {
  served.write("empty.txt", "");
  client.Get(server.Url("/empty.txt"), local.file("empty.txt"));
  EXPECT_TRUE(std::filesystem::exists(local.file("empty.txt")));
  EXPECT_EQ(std::filesystem::file_size(local.file("empty.txt")), 0u);
}

TEST_F(HttpGetFile, replacesAnExistingTargetWhenComplete) {
  served.write("updates5.txt", "FILE;NEW\r\n");
  std::string target = local.write("updates5.txt", "old list, longer than the new one");
  client.Get(server.Url("/updates5.txt"), target);
  EXPECT_EQ(ReadAll(target), "FILE;NEW\r\n");
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"updates5.txt"});
}

// Any answer but success leaves no file, keeps the old target and gives the status as the code.
TEST_F(HttpGetFile, anErrorStatusLeavesNoFileAndTheOldTargetUntouched) {
  struct Case {
    std::string path;
    int status;  // 0: the path is simply not there
    int expectedCode;
  };
  const Case cases[] = {
      {"/missing.exe", 0, 404},
      {"/forbidden.exe", 403, 403},
      {"/broken.exe", 500, 500},
      {"/moved.exe", 302, 302},  // redirects are not followed: a redirect page is not the file
  };
  served.write("forbidden.exe", "file body");
  served.write("broken.exe", "file body");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.status) server.AnswerStatus(c.path, c.status, "<html>error page</html>");
    std::string fresh = local.file("fresh" + c.path.substr(1));
    std::string kept = local.write("kept" + c.path.substr(1), "old contents");

    EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url(c.path), fresh); }), c.expectedCode);
    EXPECT_EQ(client.LastErrorCode(), c.expectedCode);
    EXPECT_FALSE(std::filesystem::exists(fresh));

    EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url(c.path), kept); }), c.expectedCode);
    EXPECT_EQ(ReadAll(kept), "old contents");
  }
  // Only the kept targets remain: no temporary files anywhere.
  EXPECT_EQ(LocalNames(), (std::vector<std::string>{"keptbroken.exe", "keptforbidden.exe", "keptmissing.exe",
                                                    "keptmoved.exe"}));
}

TEST_F(HttpGetFile, aConnectionCutMidBodyLeavesTheOldTargetAndNoTemporaryFile) {
  served.write("UPDATEME4.EXE", BinaryBytes(100000));
  server.CutShort("/UPDATEME4.EXE", 40000);
  std::string target = local.write("updateme4.exe", "the working updater");

  EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url("/UPDATEME4.EXE"), target); }), kCurlPartialFile);
  EXPECT_EQ(client.LastErrorCode(), kCurlPartialFile);
  EXPECT_EQ(ReadAll(target), "the working updater");
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"updateme4.exe"});
}

// A download that must be whole: an unannounced end or another size than expected is refused
// like a cut, and the old target stays.
TEST_F(HttpGetFile, aBodyThatMustBeWholeNeedsAnAnnouncedEndAndTheExpectedSize) {
  served.write("pavrin", "new program");
  struct Case {
    const char* name;
    bool endByClosing;
    net::WholeBody need;
    bool accepted;
    int refusedWith = kCurlPartialFile;
  };
  const Case cases[] = {
      {"announced, no size asked", false, {true, 0}, true},
      {"announced, size as expected", false, {true, 11}, true},
      {"announced, another size", false, {true, 12}, false},
      // A body longer than the size asked is stopped, its length announced or not.
      {"announced, longer than asked", false, {true, 5}, false, kCurlFileSizeExceeded},
      {"ended by closing, longer than asked", true, {false, 5}, false, kCurlFileSizeExceeded},
      {"ended by closing", true, {true, 0}, false},
      {"ended by closing, size as expected", true, {true, 11}, false},
      {"ended by closing, not asked", true, {false, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRules();
    if (c.endByClosing) server.EndByClosing("/pavrin");
    std::string target = local.write("pavrin", "old program");
    if (c.accepted) {
      client.Get(server.Url("/pavrin"), target, c.need);
      EXPECT_EQ(ReadAll(target), "new program");
    } else {
      EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url("/pavrin"), target, c.need); }), c.refusedWith);
      EXPECT_EQ(ReadAll(target), "old program");
    }
    EXPECT_EQ(LocalNames(), std::vector<std::string>{"pavrin"});
  }
}

// A body that goes on past the size it must have is stopped there, not taken whole first: the
// dribbled body below would take longer than the client's limit to arrive.
TEST_F(HttpGetFile, aBodyLongerThanItsSizeIsStoppedAsSoonAsItPassesIt) {
  fixtures::HttpRule dribble;
  dribble.endByClosing = true;
  dribble.chunkSize = 10;
  dribble.chunkDelaySeconds = 0.3;
  server.SetRule("/updateme4.exe", dribble);
  served.write("updateme4.exe", std::string(400, 'x'));
  client.TimeoutSeconds = 5;
  const std::string target = local.write("updateme4.exe", "the working updater");
  EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url("/updateme4.exe"), target, net::WholeBody{false, 5}); }),
            kCurlFileSizeExceeded);
  EXPECT_EQ(ReadAll(target), "the working updater");
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"updateme4.exe"});
}

TEST_F(HttpGetFile, aRefusedConnectionGivesAPositiveCode) {
  std::string url = "http://127.0.0.1:" + std::to_string(fixtures::UnusedLoopbackPort()) + "/updates5.txt";
  int code = NetErrorCode([&] { client.Get(url, local.file("updates5.txt")); });
  EXPECT_EQ(code, kCurlCouldntConnect);
  EXPECT_GT(client.LastErrorCode(), 0);
  EXPECT_TRUE(LocalNames().empty());
}

TEST_F(HttpGetFile, aTargetFolderThatDoesNotExistFailsBeforeAnyTransfer) {
  served.write("a.txt", "x");
  int code = NetErrorCode([&] { client.Get(server.Url("/a.txt"), local.file("no/such/folder/a.txt")); });
  EXPECT_EQ(code, kCurlWriteError);
  EXPECT_TRUE(LocalNames().empty());
  EXPECT_TRUE(server.Requests().empty());
}

// Both a server that never answers and one that answers too slowly end within the limit.
TEST_F(HttpGetFile, aSlowServerTimesOutWithinTheLimit) {
  served.write("late.txt", "late");
  server.AnswerSlowly("/late.txt", 5);
  fixtures::HttpRule dribble;
  dribble.chunkSize = 10;
  dribble.chunkDelaySeconds = 0.5;
  server.SetRule("/dribble.txt", dribble);
  served.write("dribble.txt", std::string(100, 'x'));
  client.TimeoutSeconds = 1;

  for (const char* path : {"/late.txt", "/dribble.txt"}) {
    SCOPED_TRACE(path);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url(path), local.file("out.txt")); }), kCurlTimedOut);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 4.0);  // the server would take 5 s
    EXPECT_TRUE(LocalNames().empty());
  }
}

TEST_F(HttpGetFile, reportsProgressUpToTheWholeSize) {
  std::string bytes = BinaryBytes(50000);
  served.write("big.bin", bytes);
  fixtures::HttpRule rule;
  rule.chunkSize = 10000;
  rule.chunkDelaySeconds = 0.05;
  server.SetRule("/big.bin", rule);
  std::vector<std::pair<int64_t, int64_t>> calls;
  client.OnProgress = [&](int64_t done, int64_t total) {
    calls.emplace_back(done, total);
    return true;
  };

  client.Get(server.Url("/big.bin"), local.file("big.bin"));

  ASSERT_FALSE(calls.empty());
  for (size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i].first, calls[i - 1].first);
  EXPECT_EQ(calls.back().first, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(calls.back().second, static_cast<int64_t>(bytes.size()));
  // Partial progress was seen on the way, not only the end.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
    return c.first > 0 && c.first < static_cast<int64_t>(bytes.size());
  }));
}

TEST_F(HttpGetFile, aProgressCallbackThatSaysStopAbortsAndKeepsTheOldTarget) {
  served.write("big.bin", BinaryBytes(50000));
  fixtures::HttpRule rule;
  rule.chunkSize = 5000;
  rule.chunkDelaySeconds = 0.05;
  server.SetRule("/big.bin", rule);
  std::string target = local.write("big.bin", "old");
  client.OnProgress = [](int64_t done, int64_t) { return done == 0; };

  EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url("/big.bin"), target); }), kCurlAborted);
  EXPECT_EQ(client.LastErrorCode(), kCurlAborted);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"big.bin"});
}

TEST_F(HttpGetFile, anExceptionFromTheProgressCallbackReachesTheCaller) {
  served.write("a.txt", "contents");
  client.OnProgress = [](int64_t, int64_t) -> bool { throw std::logic_error("progress window gone"); };
  EXPECT_THROW(client.Get(server.Url("/a.txt"), local.file("a.txt")), std::logic_error);
  EXPECT_TRUE(LocalNames().empty());
}

// The handle is reused: the connection stays open across transfers, also after an error.
TEST_F(HttpGetFile, keepsTheConnectionOpenUntilDisconnect) {
  served.write("a.txt", "a");
  client.Get(server.Url("/a.txt"), local.file("a.txt"));
  EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url("/missing"), local.file("m.txt")); }), 404);
  client.Get(server.Url("/a.txt"), local.file("a.txt"));
  EXPECT_EQ(client.LastErrorCode(), 0);
  client.Disconnect();
  client.Get(server.Url("/a.txt"), local.file("a.txt"));

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].clientPort, requests[0].clientPort);
  EXPECT_EQ(requests[2].clientPort, requests[0].clientPort);
  EXPECT_NE(requests[3].clientPort, requests[0].clientPort);
}

TEST_F(HttpGetFile, connectToSendsAConfiguredHostToTheLoopbackServer) {
  served.write("updates5/updates5.txt", "list");
  client.ConnectTo = {"updates.quorvane.test:8080:127.0.0.1:" + std::to_string(server.Port())};
  client.Get("http://updates.quorvane.test:8080/updates5/updates5.txt", local.file("updates5.txt"));
  EXPECT_EQ(ReadAll(local.file("updates5.txt")), "list");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Host"), "updates.quorvane.test:8080");
}

TEST_F(HttpGetFile, usesTheSystemProxyOnlyWhenAskedTo) {
  served.write("updates5/updates5.txt", "list");
  ScopedEnv noProxy1("no_proxy", std::nullopt), noProxy2("NO_PROXY", std::nullopt);
  // The proxy is the test server itself: it sees the whole URL in the request line.
  ScopedEnv proxy("http_proxy", server.Url("/"));
  client.UseProxy = true;
  client.Get("http://updates.quorvane.test:8080/updates5/updates5.txt", local.file("updates5.txt"));
  EXPECT_EQ(ReadAll(local.file("updates5.txt")), "list");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "http://updates.quorvane.test:8080/updates5/updates5.txt");

  // Without: straight to the server, the proxy of the environment notwithstanding.
  ScopedEnv deadProxy("http_proxy", "http://127.0.0.1:" + std::to_string(fixtures::UnusedLoopbackPort()));
  net::HttpClient direct;
  direct.Get(server.Url("/updates5/updates5.txt"), local.file("direct.txt"));
  EXPECT_EQ(ReadAll(local.file("direct.txt")), "list");
}

TEST_F(HttpGetFile, refusesSchemesOtherThanHttp) {
  std::string secret = served.write("secret.txt", "local file");
  EXPECT_GT(NetErrorCode([&] { client.Get("file://" + secret, local.file("copy.txt")); }), 0);
  EXPECT_TRUE(LocalNames().empty());
}

using HttpGetMemory = HttpTest;

TEST_F(HttpGetMemory, returnsBodyStatusAndHeaders) {
  fixtures::HttpRule rule;
  rule.body = std::string("a\0b\r\n", 5);
  rule.headers = {{"X-Update-List", "5"}};
  server.SetRule("/list", rule);
  net::HttpResponse r = client.Get(server.Url("/list"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, std::string("a\0b\r\n", 5));
  EXPECT_EQ(r.Header("x-update-list"), "5");
  EXPECT_EQ(r.Header("Content-Length"), "5");
  EXPECT_EQ(r.Header("Not-There"), "");
}

TEST_F(HttpGetMemory, anErrorStatusThrowsWithTheStatus) {
  EXPECT_EQ(NetErrorCode([&] { client.Get(server.Url("/missing")); }), 404);
  EXPECT_EQ(client.LastErrorCode(), 404);
}
