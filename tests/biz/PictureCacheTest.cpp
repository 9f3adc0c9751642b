#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "biz/LocalFiles.h"
#include "biz/PictureCache.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/RawServer.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestServer.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

// The names of the files in the folder, in order.
std::vector<std::string> FilesIn(const CStringW& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  const CFindHandle search(FindFirstFileW(folder + L"\\*", &entry));
  if (!search) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(WideToUtf8(entry.cFileName));
  } while (FindNextFileW(search.Get(), &entry));
  std::ranges::sort(names);
  return names;
}

TEST(LocalFiles, TakesAsPlainOnlyNamesThatWindowsOpensInTheFolderItself) {
  for (const wchar_t* name :
       {L"c.png", L"a b.png", L"名.png", L"..a", L"CONSOLE.png", L"COM10", L"x_.json", L"50122_.json"}) {
    EXPECT_TRUE(IsPlainFileName(name)) << WideToUtf8(name);
  }
  for (const wchar_t* name :
       {L"",         L".",    L"..",       L"...",     L". .",  L"a.png.", L"a.png ", L"CON", L"con.png",
        L"NUL .png", L"Com1", L"lpt9.txt", L"CONOUT$", L"a/b",  L"a\\b",   L"..\\b",  L"c:x", L"a?b",
        L"a*b",      L"a|b",  L"a<b",      L"a>b",     L"a\"b", L"a\tb",   L"a\x1f"}) {
    EXPECT_FALSE(IsPlainFileName(name)) << WideToUtf8(name);
  }
  EXPECT_EQ(JoinPath(L"C:\\d", L"n"), L"C:\\d\\n");
  EXPECT_EQ(JoinPath(L"C:\\d\\", L"n"), L"C:\\d\\n");
  EXPECT_EQ(JoinPath(L"", L"n"), L"n");
}

TEST(PictureCache, NamesAPictureAfterItsUrlOnlyWhenThatStaysInTheFolder) {
  const struct {
    const wchar_t* url;
    const wchar_t* name;  // Null: the hashed name.
  } cases[] = {
      {L"http://h/a/b/c.png", L"c.png"},
      {L"http://h/a\\b\\d.png", L"d.png"},
      {L"http://h/a\\b/e.png", nullptr},  // After the last backslash comes "b/e.png".
      {L"picture.png", L"picture.png"},
      {L"http://h/dir/", nullptr},
      {L"http://h/x/..", nullptr},
      {L"http://h/a.png?v=1", nullptr},
      {L"http://h/CON", nullptr},
      {L"http://h/aux.png", nullptr},
      {L"http:", nullptr},
  };
  for (const auto& [url, name] : cases) {
    const CStringW expected = name ? CStringW(name) : Utf8ToWide(Md5HexOf(WideToUtf8(url))) + L".png";
    EXPECT_EQ(PictureFileName(url, EPictureName::kFromUrl), expected) << WideToUtf8(url);
  }
  EXPECT_EQ(PictureFileName(L"http://h/a/b/c.png", EPictureName::kHashed),
            Utf8ToWide(Md5HexOf("http://h/a/b/c.png")) + L".png");
}

class PictureCacheTest : public testing::Test {
 protected:
  PictureCacheTest() {
    server.Answer("/p/ok.png", {.body = "PNG bytes"});
    server.Answer("/p/empty.png", {.body = ""});
  }

  CTestServer server;
  const CStringW folder = GetExeFolder() + L"pictures\\new";
};

TEST_F(PictureCacheTest, FetchesAPictureOnceIntoAFolderItMakes) {
  const CStringW path = FetchPicture(folder, server.Url("/p/ok.png"), EPictureName::kFromUrl);
  EXPECT_EQ(path, folder + L"\\ok.png");
  EXPECT_EQ(GetFile(path), "PNG bytes");
  EXPECT_EQ(FetchPicture(folder, server.Url("/p/ok.png"), EPictureName::kFromUrl), path);
  EXPECT_EQ(server.Fetches("/p/ok.png"), 1u);
}

TEST_F(PictureCacheTest, FetchesAgainWhatAnEarlierAttemptLeftEmpty) {
  PutFile(folder + L"\\ok.png", "");
  EXPECT_EQ(FetchPicture(folder, server.Url("/p/ok.png"), EPictureName::kFromUrl), folder + L"\\ok.png");
  EXPECT_EQ(GetFile(folder + L"\\ok.png"), "PNG bytes");
}

TEST_F(PictureCacheTest, HasNoPictureWhenNoNonEmptyFileIsLeftAfterTheLastAttempt) {
  for (const char* picture : {"/p/missing.png", "/p/empty.png"}) {
    EXPECT_EQ(FetchPicture(folder, server.Url(picture), EPictureName::kFromUrl, 2), L"") << picture;
    EXPECT_EQ(server.Fetches(picture), 2u) << picture;
  }
  EXPECT_FALSE(Exists(folder + L"\\missing.png"));
}

TEST_F(PictureCacheTest, KeepsNoPictureOverItsCeilingOrSlowerThanItsDeadline) {
  server.Answer("/p/huge.png", {.generatedLength = 64 << 20});
  CRawServer slow({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n",
                    .tail = ERawTail::kEndless,
                    .trickleMs = 300,
                    .tailBytes = 5000}});
  constexpr DWORD kDeadlineMs = 2000;
  const struct {
    CStringW url;
    THttpLimits limits;
  } cases[] = {
      {server.Url("/p/huge.png"), kPictureLimits},
      {slow.Url("/p/slow.png"), {.deadlineMs = kDeadlineMs, .maxBodyBytes = kMaxPictureBytes}},
  };
  for (const auto& [url, limits] : cases) {
    for (int use = 0; use < 2; ++use) {
      const ULONGLONG start = GetTickCount64();
      EXPECT_EQ(FetchPicture(folder, url, EPictureName::kFromUrl, 1, limits), L"") << WideToUtf8(url);
      EXPECT_LT(GetTickCount64() - start, limits.deadlineMs + 2000u) << WideToUtf8(url);
      EXPECT_FALSE(Exists(folder + L"\\" + PictureFileName(url, EPictureName::kFromUrl))) << WideToUtf8(url);
    }
  }
  EXPECT_EQ(server.Fetches("/p/huge.png"), 2u);
  EXPECT_EQ(slow.Requests().size(), 2u);

  // What an older version left is used as it lies up to the ceiling, and is no picture past it.
  const struct {
    uint64_t size;
    bool fetched;
  } kept[] = {{kMaxPictureBytes, false}, {kMaxPictureBytes + 1, true}};
  const CStringW path = folder + L"\\ok.png";
  for (const auto& [size, fetched] : kept) {
    const size_t fetches = server.Fetches("/p/ok.png");
    const std::string left(size, 'x');
    PutFile(path, left);
    EXPECT_EQ(FetchPicture(folder, server.Url("/p/ok.png"), EPictureName::kFromUrl), path) << size;
    EXPECT_EQ(server.Fetches("/p/ok.png") - fetches, fetched ? 1u : 0u) << size;
    EXPECT_TRUE(GetFile(path) == (fetched ? "PNG bytes" : left)) << size;
  }
}

TEST_F(PictureCacheTest, TakesItsNameOnlyOnceItIsWhole) {
  CRawServer slow({{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n",
                    .tail = ERawTail::kEndless,
                    .trickleMs = 300,
                    .tailBytes = 5}});
  const CStringW path = folder + L"\\slow.png";
  CStringW fetched;
  std::thread fetch([&] { fetched = FetchPicture(folder, slow.Url("/p/slow.png"), EPictureName::kFromUrl); });
  ASSERT_TRUE(slow.RequestArrived().Wait());
  Sleep(600);  // Under way: some of its bytes are in.
  EXPECT_THAT(FilesIn(folder), ElementsAre(AllOf(StartsWith("slow.png."), EndsWith(".part"))));
  fetch.join();
  EXPECT_EQ(fetched, path);
  EXPECT_TRUE(GetFile(path) == GeneratedBytes(0, 5));
  EXPECT_THAT(FilesIn(folder), ElementsAre("slow.png"));
}

// Two callers of one picture, as two threads of a host may ask for one head image. The server holds the
// first answer until the second request is in, and the second until the first caller has its picture, so
// that both downloads are under way at once and the first ends first.
TEST_F(PictureCacheTest, GivesAPictureAskedForTwiceAtOnceToBothCallers) {
  struct TOverlap {
    CTestEvent firstArrived, secondArrived, secondMayAnswer;
    std::atomic<int> arrivals = 0;
  };
  const struct {
    const char* picture;
    bool shown;  // The first caller holds its picture open, as a window that shows it does.
  } cases[] = {{"/p/twice.png", false}, {"/p/shown.png", true}};
  for (const auto& [picture, shown] : cases) {
    const auto overlap = std::make_shared<TOverlap>();
    server.On(picture, [overlap](const TRecordedRequest&) {
      if (overlap->arrivals++ == 0) {
        overlap->firstArrived.Set();
        static_cast<void>(overlap->secondArrived.Wait());
      } else {
        overlap->secondArrived.Set();
        static_cast<void>(overlap->secondMayAnswer.Wait());
      }
      return TTestAnswer{.body = "PNG bytes"};
    });
    const CStringW url = server.Url(picture);
    const CStringW path = folder + L"\\" + PictureFileName(url, EPictureName::kFromUrl);
    CStringW first, second;
    std::thread firstCaller([&] { first = FetchPicture(folder, url, EPictureName::kFromUrl); });
    EXPECT_TRUE(overlap->firstArrived.Wait()) << picture;
    std::thread secondCaller([&] { second = FetchPicture(folder, url, EPictureName::kFromUrl); });
    firstCaller.join();
    CFileHandle shownFile;
    if (shown) {
      shownFile.Reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      EXPECT_TRUE(static_cast<bool>(shownFile)) << picture;
    }
    overlap->secondMayAnswer.Set();
    secondCaller.join();
    shownFile.Reset();
    EXPECT_EQ(first, path) << picture;
    EXPECT_EQ(second, path) << picture;
    EXPECT_EQ(GetFile(path), "PNG bytes") << picture;
    EXPECT_EQ(server.Fetches(picture), 2u) << picture;
  }
  EXPECT_THAT(FilesIn(folder), ElementsAre("shown.png", "twice.png"));
}

}  // namespace
