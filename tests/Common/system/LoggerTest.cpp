#include <map>
#include <regex>
#include <thread>

#include <gmock/gmock.h>

#include "Common/system/Logger.h"
#include "tests/support/LogReader.h"
#include "tests/support/Process.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::StartsWith;

TEST(Logger, WritesScrambledLinesUpToLevelThreeAndCopiesErrors) {
  PutFile(TemporaryPath(L"CommonTests.exe.normal.log"), "the plain twin");
  const int line = __LINE__ + 1;
  LOG_INFO(L"名称 %s %d", CStringW(L"100%s"), 7);
  LOG_TRACE(L"too fine");
  LOG_AT(kLogWarning, L"odd");
  LOG_AT(0, L"no level");
  LOG_ERROR(L"broken");

  EXPECT_THAT(ReadLog(), ElementsAre("[INF] 名称 100%s 7", "[WAR] odd", "[NONE] no level", "[ERR] broken"));
  const auto records = ReadLogRecords(TemporaryPath(L"CommonTests.exe.log.logdat"));
  const std::regex head(R"(\d\d-\d\d \d\d:\d\d:\d\d:\d{3} : \[INF\] LoggerTest\.cpp\()" + std::to_string(line) +
                        R"(\) .*\n)");
  EXPECT_TRUE(std::regex_match(records.at(0), head)) << records[0];
  EXPECT_THAT(ReadLogRecords(TemporaryPath(L"ErrorLog.logdat")),
              ElementsAre("CommonTests.exe.log.logdat" + records.at(3)));
  EXPECT_FALSE(Exists(TemporaryPath(L"CommonTests.exe.normal.log")));
  EXPECT_TRUE(CHandle(OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\TDWLOG_CommonTests.exe.log.logdat")));
}

TEST(Logger, FollowsTheOverrideFileAndKeepsItsFirstFolder) {
  SetOverride(L"g_ostrel_log_encryped", L"0");
  SetOverride(L"g_ostrel_global_log_level", L"5");
  CLogger::Instance().SetFolder(L"C:\\TideWatch\\new\\logs");
  LOG_ERROR(L"first");
  CLogger::Instance().SetFolder(L"C:\\TideWatch\\too late");
  LOG_AT(kLogDebug, L"second");

  EXPECT_THAT(GetFile(L"new\\logs\\CommonTests.exe.log"), EndsWith(") second\n"));
  EXPECT_THAT(GetFile(L"new\\logs\\ErrorLog.log"), AllOf(StartsWith("CommonTests.exe.log"), EndsWith(") first\n")));
}

TEST(Logger, StartsAfreshAtTheCapOnTheFirstAndEveryFiveHundredthLine) {
  SetOverride(L"g_ostrel_global_max_size", L"100");
  PutFile(TemporaryPath(L"CommonTests.exe.log.logdat"), std::string(100, 'x'));
  PutFile(TemporaryPath(L"ErrorLog.logdat"), std::string(100, 'x'));

  for (int line = 1; line < 500; ++line) LOG_INFO(L"%d", line);
  EXPECT_EQ(ReadLog().size(), 499u);
  EXPECT_FALSE(Exists(TemporaryPath(L"ErrorLog.logdat")));
  LOG_INFO(L"500");
  EXPECT_THAT(ReadLog(), ElementsAre("[INF] 500"));
}

TEST(Logger, WritesNothingIntoAFolderThatIsALink) {
  CreateDirectoryW(L"target", nullptr);
  ASSERT_EQ(RunUnixTool({"ln", "-s", "target", UnixPath(L"link")}).exitCode, 0);
  CLogger::Instance().SetFolder(GetExeFolder() + L"link");
  LOG_ERROR(L"redirected");
  EXPECT_THAT(RunUnixTool({"ls", UnixPath(L"target")}).output, IsEmpty());
}

TEST(Logger, ThreadsMayRaceForTheFirstLine) {
  const CTestEvent start;
  constexpr int kThreads = 8;
  std::vector<std::jthread> threads;
  threads.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&] {
      if (start.Wait()) LOG_INFO(L"line");
    });
  }
  start.Set();
  threads.clear();
  EXPECT_EQ(ReadLog(), std::vector<std::string>(kThreads, "[INF] line"));
}

// Two processes share each log file and its mutex; all four share the ErrorLog file, and no mutex.
TEST(Logger, RecordsOfManyProcessesStayWhole) {
  constexpr int kLines = 1000;
  CopyFileW(InstallStandIn(L"LogWriter.exe"), L"Other.exe", TRUE);
  std::vector<CChildProcess> writers;
  for (const wchar_t* command : {L"LogWriter.exe a", L"LogWriter.exe b", L"Other.exe c", L"Other.exe d"}) {
    writers.emplace_back(FormatText(L"%s %d", command, kLines));
  }
  for (const CChildProcess& writer : writers) writer.Wait();

  EXPECT_EQ(ReadLog(L"LogWriter.exe").size(), 2u * kLines);
  EXPECT_EQ(ReadLog(L"Other.exe").size(), 2u * kLines);
  std::map<char, int> counts;
  for (const std::string& record : ReadLogRecords(TemporaryPath(L"ErrorLog.logdat"))) {
    const std::string message = record.substr(record.find(") ") + 2);
    ASSERT_EQ(message.substr(1), " " + std::to_string(counts[message[0]]++) + "\n");
  }
  EXPECT_EQ(counts, (std::map<char, int>{{'a', kLines}, {'b', kLines}, {'c', kLines}, {'d', kLines}}));
}

}  // namespace
