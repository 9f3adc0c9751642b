#include <windows.h>

#include <gmock/gmock.h>

#include "Common/system/Folders.h"
#include "Common/text/Convert.h"
#include "biz/DriverManager.h"
#include "biz/LogUpload.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/LogReader.h"
#include "tests/support/Process.h"
#include "tests/support/RawServer.h"
#include "tests/support/SimulatedMachine.h"

namespace {

using testing::Contains;

constexpr wchar_t kFeedbackCodeKey[] = L"Software\\Ostrel\\Tidewatch\\logfeedbackcode";
constexpr char kPath[] = "/api/v1/log/file";

TRawAnswer JsonAnswer(const std::string& body) {
  return {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n" + body};
}

CStringW Local(const CStringW& relative) { return GetLocalAppDataFolder() + relative; }

struct TUploadedFile {
  std::string fileName;
  std::string bytes;
};

// The part of a multipart body that carries the field of this name.
std::string Part(const TRecordedRequest& request, const std::string& field, std::string* fileName = nullptr) {
  const std::string type = request.Header("Content-Type");
  const size_t boundaryAt = type.find("boundary=");
  if (boundaryAt == std::string::npos) return "<no boundary>";
  const std::string delimiter = "--" + type.substr(boundaryAt + 9);
  const std::string& body = request.body;
  for (size_t start = body.find(delimiter); start != std::string::npos;) {
    const size_t next = body.find("\r\n" + delimiter, start + delimiter.size());
    if (next == std::string::npos) break;
    const std::string part = body.substr(start + delimiter.size() + 2, next - start - delimiter.size() - 2);
    const size_t headEnd = part.find("\r\n\r\n");
    const std::string head = part.substr(0, headEnd);
    if (head.find("name=\"" + field + "\"") != std::string::npos) {
      if (fileName) {
        const size_t named = head.find("filename=\"");
        *fileName = named == std::string::npos ? "" : head.substr(named + 10, head.find('"', named + 10) - named - 10);
      }
      return part.substr(headEnd + 4);
    }
    start = next + 2;
  }
  return "<no part " + field + ">";
}

// The names in the uploaded zip, as python's zipfile reads it, and userinfo.txt read as code page 936.
struct TZipContents {
  std::string names;
  std::string userInfo;
};

TZipContents OpenZip(const std::string& bytes) {
  const CStringW path = GetExeFolder() + L"uploaded.zip";
  PutFile(path, bytes);
  const TProcessResult listed = RunUnixTool({"python3", "-c",
                                             "import sys, zipfile\n"
                                             "archive = zipfile.ZipFile(sys.argv[1])\n"
                                             "print(' '.join(sorted(archive.namelist())))\n"
                                             "if 'userinfo.txt' in archive.namelist():\n"
                                             "  print(archive.read('userinfo.txt').decode('gbk'), end='')",
                                             UnixPath(path)});
  const size_t firstLine = listed.output.find('\n');
  if (listed.exitCode != 0 || firstLine == std::string::npos) return {"<not a zip> " + listed.errors, ""};
  return {listed.output.substr(0, firstLine), listed.output.substr(firstLine + 1)};
}

// The simulated laptop under the test, the archiver beside it and the log service on loopback, named by
// the host's record.
class LogUploadTest : public testing::Test {
 protected:
  LogUploadTest() {
    InstallStandIn(L"packrun.exe");
    host.apis["Uploadlog"] = {WideToUtf8(server.Url(kPath)), TApiInfo::kPost};
  }

  TRecordedRequest Uploaded() const {
    const std::vector<TRecordedRequest> requests = server.Requests();
    return requests.empty() ? TRecordedRequest{} : requests.back();
  }

  CRawServer server{{JsonAnswer(R"({"err_msg":"success"})")}};
  CAttachedHost host;
  CDriverManager& manager = GetDriverManager();

 private:
  CAttachedMachine m_machine{SourcePath(L"tests\\machines\\laptop.json")};
};

TEST_F(LogUploadTest, SendsTheListedLogsOfAFeedbackInAFolderNamedWithoutForbiddenCharacters) {
  PutRegistryText(HKEY_CURRENT_USER, kFeedbackCodeKey, L"loguploadfeedbackcode", L"7\\..\\:*x");
  PutFile(L"c:\\config.xml", R"(<suite version="7"><Globle><Config>{
      "Logpath": "logs\\first.log;logs\\sub\\;;logs\\second.log"}</Config></Globle></suite>)");
  PutFile(Local(L"logs\\first.log"), "first");
  PutFile(Local(L"logs\\second.log"), "second");
  PutFile(Local(L"logs\\sub\\third.log"), "third");
  PutFile(Local(L"logs\\unlisted.log"), "unlisted");

  EXPECT_TRUE(manager.UploadFeedbackLog("secret-token"));
  ASSERT_TRUE(server.RequestArrived().Wait());
  const TRecordedRequest sent = Uploaded();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, kPath);
  EXPECT_THAT(sent.Header("Content-Type"), testing::StartsWith("multipart/form-data"));
  EXPECT_EQ(Part(sent, "access_token"), "secret-token");
  EXPECT_THAT(ReadLog(), testing::Each(testing::Not(testing::HasSubstr("secret-token"))));
  std::string fileName;
  const TZipContents zip = OpenZip(Part(sent, "file", &fileName));
  EXPECT_EQ(fileName, "7..x(PF3KX7Q2).zip");
  EXPECT_EQ(zip.names, "first.log second.log sub/third.log userinfo.txt");
  EXPECT_TRUE(Exists(Local(L"Ostrel\\sitehaven\\7..x(PF3KX7Q2).zip")));
}

TEST_F(LogUploadTest, SendsTheUploadFolderAsItIsWithoutALogList) {
  PutFile(Local(L"Ostrel\\sitehaven\\uploadlog\\left.log"), "left for upload");
  EXPECT_TRUE(manager.UploadFeedbackLog("secret-token"));
  ASSERT_TRUE(server.RequestArrived().Wait());
  std::string fileName;
  EXPECT_EQ(OpenZip(Part(Uploaded(), "file", &fileName)).names, "left.log");
  EXPECT_EQ(fileName, "uploadlog.zip");
  // The feedback folder was prepared all the same; a missing code leaves the serial number alone in it.
  EXPECT_TRUE(Exists(Local(L"Ostrel\\sitehaven\\(PF3KX7Q2)\\userinfo.txt")));
}

TEST_F(LogUploadTest, SendsTheUpdateLogsZippedBesideTheirFolderWithTheirUserInfoInCp936) {
  PutFile(Local(L"Ostrel\\sitehaven\\Update_Tmp\\TideWatch\\Ostrel_TideWatch.log"), "suite");
  PutFile(Local(L"Ostrel\\sitehaven\\Update_Tmp\\TideWatch\\Ostrel_Appupdate.log"), "update");
  PutFile(Local(L"Ostrel\\sitehaven\\updatelog\\stale.log"), "from an earlier upload");

  EXPECT_TRUE(manager.UploadUpdateLog(nullptr));
  ASSERT_TRUE(server.RequestArrived().Wait());
  std::string fileName;
  const TZipContents zip = OpenZip(Part(Uploaded(), "file", &fileName));
  EXPECT_EQ(fileName, "updatelog.zip");
  EXPECT_EQ(zip.names, "Ostrel_Appupdate.log Ostrel_TideWatch.log userinfo.txt");
  EXPECT_THAT(zip.userInfo, testing::HasSubstr("\r\n主机编号(SN)：PF3KX7Q2\r\n"));
  EXPECT_EQ(Part(Uploaded(), "access_token"), "");
  EXPECT_TRUE(Exists(Local(L"Ostrel\\sitehaven\\updatelog.zip")));
}

TEST_F(LogUploadTest, SendsADumpWithTheUsersWordsReadableInCp936AndLeavesOtherDumpsAlone) {
  const CStringW dump = GetExeFolder() + L"crash.dmp";
  PutFile(dump, "MDMP");
  PutFile(Local(L"Ostrel\\sitehaven\\dmps\\other.dmp"), "another dump");

  ASSERT_TRUE(manager.UploadDumpLog("secret-token", dump, L"启动时崩溃", L"电话 13800000000"));
  std::string fileName;
  const TZipContents zip = OpenZip(Part(Uploaded(), "file", &fileName));
  EXPECT_EQ(fileName, "crash.zip");
  EXPECT_EQ(zip.names, "crash.dmp userinfo.txt");
  EXPECT_THAT(zip.userInfo, testing::MatchesRegex("VersionNumber：.*\r\n"
                                                  "UserId：user@example.test\r\n"
                                                  "OstrelId：10042\r\n"
                                                  "主机编号\\(SN\\)：PF3KX7Q2\r\n"
                                                  "主机型号\\(MT\\)：.+\r\n"
                                                  "操作系统\\(OS\\)：.+\r\n"
                                                  "用户客户端崩溃问题描述：启动时崩溃\r\n"
                                                  "崩溃客户端用户的联系方式：电话 13800000000\r\n"));

  // The dump went only once it was in the zip; the staging folder with it.
  EXPECT_FALSE(Exists(dump));
  EXPECT_FALSE(Exists(Local(L"Ostrel\\sitehaven\\dmps\\crash")));
  EXPECT_EQ(GetFile(Local(L"Ostrel\\sitehaven\\dmps\\other.dmp")), "another dump");
}

TEST_F(LogUploadTest, NeverLosesADump) {
  // Already in its own staging folder, beside an earlier dump whose zip failed: both go into the zip.
  const CStringW staged = Local(L"Ostrel\\sitehaven\\dmps\\crash\\crash.dmp");
  PutFile(staged, "MDMP");
  PutFile(Local(L"Ostrel\\sitehaven\\dmps\\crash\\crash.1.dmp"), "MDMP earlier");
  ASSERT_TRUE(manager.UploadDumpLog("", staged, L"", L""));
  EXPECT_EQ(OpenZip(Part(Uploaded(), "file")).names, "crash.1.dmp crash.dmp userinfo.txt");

  // A name of dots alone would have named the dumps folder itself.
  PutFile(Local(L"Ostrel\\sitehaven\\dmps\\other.dmp"), "another dump");
  const CStringW dots = GetExeFolder() + L"..dmp";
  PutFile(dots, "MDMP");
  ASSERT_TRUE(manager.UploadDumpLog("", dots, L"", L""));
  std::string fileName;
  EXPECT_EQ(OpenZip(Part(Uploaded(), "file", &fileName)).names, "..dmp userinfo.txt");
  EXPECT_EQ(fileName, "dump.zip");
  EXPECT_EQ(GetFile(Local(L"Ostrel\\sitehaven\\dmps\\other.dmp")), "another dump");

  // Without the archiver the dump stays where it was staged, and the caller learns of the failure.
  DeleteFileW(GetExeFolder() + L"packrun.exe");
  const CStringW unzipped = GetExeFolder() + L"late.dmp";
  PutFile(unzipped, "MDMP late");
  EXPECT_FALSE(manager.UploadDumpLog("", unzipped, L"", L""));
  EXPECT_EQ(GetFile(Local(L"Ostrel\\sitehaven\\dmps\\late\\late.dmp")), "MDMP late");
  EXPECT_THAT(ReadLog(), Contains("[INF] 文件压缩失败！！！"));

  // A dump that cannot be moved is not uploaded.
  EXPECT_FALSE(manager.UploadDumpLog("", GetExeFolder() + L"absent.dmp", L"", L""));
  EXPECT_FALSE(manager.UploadDumpLog("", L"", L"", L""));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(LogUploadTest, AnswersWhetherTheServiceTookTheZip) {
  struct TCase {
    std::string answer;
    bool taken;
  } const cases[] = {
      {R"({"err_msg":"success"})", true},
      {R"({"err_code":0})", true},
      {R"({"err_msg":"the file upload fail"})", false},
      {"not JSON", false},
  };
  const CStringW zip = GetExeFolder() + L"logs.zip";
  PutFile(zip, "PK");
  for (const TCase& test : cases) {
    const CRawServer service({JsonAnswer(test.answer)});
    EXPECT_EQ(UploadLogFile("t", service.Url(kPath), zip), test.taken) << test.answer;
  }
  const CRawServer missing({{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"}});
  EXPECT_FALSE(UploadLogFile("t", missing.Url(kPath), zip));
  EXPECT_THAT(ReadLog(), Contains("[ERR] 文件上传服务器请求失败!!!"));
}

TEST_F(LogUploadTest, RefusesAZipOfSixMebibytes) {
  constexpr size_t kSixMiB = 6 * 1'048'576;
  const CStringW below = GetExeFolder() + L"below.zip";
  const CStringW limit = GetExeFolder() + L"limit.zip";
  PutFile(below, std::string(kSixMiB - 1, 'z'));
  PutFile(limit, std::string(kSixMiB, 'z'));
  EXPECT_FALSE(UploadLogFile("t", server.Url(kPath), limit));
  EXPECT_THAT(ReadLog(), Contains("[INF] 文件大于5M，不予上传服务器"));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(UploadLogFile("t", server.Url(kPath), below));
  EXPECT_EQ(Part(Uploaded(), "file").size(), kSixMiB - 1);
}

// A dump zip is the one kind that goes once it is sent.
TEST_F(LogUploadTest, DeletesOnlyASentZipOfDumps) {
  const CStringW dumps = GetExeFolder() + L"dumps.zip";
  const CStringW logs = GetExeFolder() + L"logs.zip";
  PutFile(dumps, "PK");
  PutFile(logs, "PK");
  EXPECT_TRUE(UploadLogFile("t", server.Url(kPath), dumps));
  EXPECT_TRUE(UploadLogFile("t", server.Url(kPath), logs));
  EXPECT_FALSE(Exists(dumps));
  EXPECT_TRUE(Exists(logs));
}

}  // namespace
