#include <string>
#include <vector>

#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/ConfigManager.h"
#include "Common/suite/HostServices.h"
#include "Common/system/Files.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "Common/text/StringUtils.h"
#include "asynchttp/async/LibThread.h"
#include "biz/DriverManager.h"
#include "biz/LogUpload.h"
#include "biz/ServiceAddress.h"

namespace {

// Folders below the user's local application data.
constexpr wchar_t kSuiteFolder[] = L"Ostrel\\sitehaven\\";
constexpr wchar_t kFallbackFolder[] = L"Ostrel\\sitehaven\\uploadlog\\";
constexpr wchar_t kUpdateFolder[] = L"Ostrel\\sitehaven\\updatelog\\";
constexpr wchar_t kDumpsFolder[] = L"Ostrel\\sitehaven\\dmps\\";
constexpr const wchar_t* kUpdateLogs[] = {
    L"Ostrel\\sitehaven\\Update_Tmp\\TideWatch\\Ostrel_TideWatch.log",
    L"Ostrel\\sitehaven\\Update_Tmp\\TideWatch\\Ostrel_Appupdate.log",
};
constexpr wchar_t kUserInfoFile[] = L"userinfo.txt";
constexpr wchar_t kZipEnding[] = L".zip";
constexpr wchar_t kDefaultDumpName[] = L"dump";

constexpr wchar_t kFeedbackCodeKey[] = L"Software\\Ostrel\\Tidewatch\\logfeedbackcode";
constexpr wchar_t kFeedbackCodeName[] = L"loguploadfeedbackcode";
constexpr char kUploadService[] = "Uploadlog";
constexpr wchar_t kUploadPath[] = L"/api/v1/log/file";

// What Windows forbids in a file name, control characters aside.
constexpr wchar_t kForbiddenInNames[] = L"<>:\"/\\|?*";

CStringW Local(const CStringW& relative) { return GetLocalAppDataFolder() + relative; }

CStringW WithoutTrailingSeparator(CStringW path) {
  path.TrimRight(L'\\');
  return path;
}

// A folder is named with or without its final separator.
CStringW InFolder(const CStringW& folder, const CStringW& name) {
  return WithoutTrailingSeparator(Local(folder)) + L"\\" + name;
}

// The feedback code and serial number name a folder that is then emptied, so neither may name another.
CStringW RemoveForbiddenNameCharacters(const CStringW& text) {
  CStringW kept;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t character = text[i];
    if (character >= L' ' && !wcschr(kForbiddenInNames, character)) kept += character;
  }
  return kept;
}

bool IsEmptyOrDots(const CStringW& name) {
  for (int i = 0; i < name.GetLength(); ++i) {
    if (name[i] != L'.') return false;
  }
  return true;
}

CStringW FeedbackFolder() {
  CStringW code;
  RegReadString(kFeedbackCodeKey, kFeedbackCodeName, HKEY_CURRENT_USER, code);
  return kSuiteFolder + RemoveForbiddenNameCharacters(code) + L"(" + RemoveForbiddenNameCharacters(GetSerialNumber()) +
         L")";
}

CStringW UploadUrl() {
  const TServiceAddress builtIn = BuiltInAddress("log", kUploadPath, TApiInfo::kPost);
  return ResolveAddress(kUploadService, builtIn, ERecordUse::kNonEmptyUrlOnly).url;
}

bool PrepareLogFolder(const CStringW& folder) { return ResetFolder(Local(folder)); }

// Into the folder under its own file name.
bool CopyLogFile(const CStringW& folder, const CStringW& entry) {
  CopyFileOverwrite(Local(entry), InFolder(folder, GetFileNamePart(entry)));
  return true;
}

bool CopyLogFolder(const CStringW& source, const CStringW& folder) {
  return CopyFolderShell(WithoutTrailingSeparator(Local(source)), Local(folder));
}

CStringW ZipPathOf(const CStringW& folder) { return WithoutTrailingSeparator(Local(folder)) + kZipEnding; }

bool ZipLogFolder(const CStringW& folder) { return ZipFolder(Local(folder), ZipPathOf(folder)) != 0; }

void AppendLine(std::string& text, const wchar_t* label, const CStringW& value) {
  text += WideToThreadAnsi(label + value + L"\r\n");
}

// Eight lines that tell the service whose logs these are, in the ANSI code page that the user reads.
void WriteUserInfoFile(const CStringW& folder, const CStringW& problem, const CStringW& contact) {
  const CStringW machineType = GetMachineType();
  if (machineType.IsEmpty()) LOG_INFO(L"获取主机型号失败！！！");
  CStringW osName;
  int bits = 0;
  if (!GetOSNameAndBits(osName, bits)) LOG_INFO(L"获取操作系统类型失败！！！");
  IHostServices* const host = g_pHostServices.load();

  std::string text;
  AppendLine(text, L"VersionNumber：", GetClientVersion());
  AppendLine(text, L"UserId：", host ? host->GetOid() : CStringW());
  AppendLine(text, L"OstrelId：", host ? ThreadAnsiToWide(OrEmpty(host->GetOstrelId())) : CStringW());
  AppendLine(text, L"主机编号(SN)：", GetSerialNumber());
  AppendLine(text, L"主机型号(MT)：", machineType);
  AppendLine(text, L"操作系统(OS)：", osName);
  AppendLine(text, L"用户客户端崩溃问题描述：", problem);
  AppendLine(text, L"崩溃客户端用户的联系方式：", contact);
  WriteFileBytes(InFolder(folder, kUserInfoFile), text.data(), static_cast<DWORD>(text.size()));
}

// The folder of a dump file below the dumps folder: its name without the extension, or a name of its own
// when that would leave nothing but dots, which would name the dumps folder or its parent.
CStringW DumpFolderOf(const CStringW& fileName) {
  const int extension = fileName.ReverseFind(L'.');
  const CStringW base = extension < 0 ? fileName : fileName.Left(extension);
  return kDumpsFolder + (IsEmptyOrDots(base) ? CStringW(kDefaultDumpName) : base) + L"\\";
}

// Moves the dump into its folder. The folder is not emptied first: it may hold the dump already, or one
// whose zip failed before, and a dump may only go once it is in a zip.
bool StageDumpFile(const CStringW& dumpPath, const CStringW& folder) {
  if (!CreateFolderTree(Local(folder))) return false;
  const CStringW staged = InFolder(folder, GetFileNamePart(dumpPath));
  return staged.EqualsNoCase(dumpPath) || MoveFileReplace(dumpPath, staged);
}

}  // namespace

bool CDriverManager::UploadFeedbackLog(const char* accessToken) {
  m_logUploadResult = true;
  StartAsyncCall(tdwutil::MakeAsyncMemFun(this, &CDriverManager::CollectAndUploadLogs, FeedbackFolder(),
                                          std::string(OrEmpty(accessToken)), kLogFeedback, CStringW(), CStringW()));
  // The upload is not waited for: this tells only whether the worker has already failed to zip.
  return m_logUploadResult;
}

bool CDriverManager::UploadUpdateLog(const char* accessToken) {
  StartAsyncCall(tdwutil::MakeAsyncMemFun(this, &CDriverManager::CollectAndUploadLogs, CStringW(kUpdateFolder),
                                          std::string(OrEmpty(accessToken)), kLogUpdate, CStringW(), CStringW()));
  return true;
}

bool CDriverManager::UploadDumpLog(const char* accessToken, CStringW dumpPath, CStringW problem, CStringW contact) {
  if (dumpPath.IsEmpty()) return false;
  return CollectAndUploadLogs(dumpPath, OrEmpty(accessToken), kLogDumps, problem, contact);
}

bool CDriverManager::CollectAndUploadLogs(CStringW folder, const std::string& accessToken, int mode,
                                          const CStringW& problem, const CStringW& contact) {
  const CScopedLock lock(m_logUploadLock);
  const CStringW url = UploadUrl();
  CStringW zipPath;

  if (mode == kLogFeedback) {
    PrepareLogFolder(folder);
    WriteUserInfoFile(folder, {}, {});
    std::vector<CStringW> entries;
    SplitString(Utf8ToWide(OrEmpty(GetConfigManager().GetConfig("Logpath"))), L";", entries);
    for (const CStringW& entry : entries) {
      if (entry.Right(1) == L"\\") {
        CopyLogFolder(entry, folder);
      } else {
        CopyLogFile(folder, entry);
      }
    }
    if (entries.empty()) folder = kFallbackFolder;
  } else if (mode == kLogUpdate) {
    PrepareLogFolder(folder);
    // Like every upload, it tells the service whose logs these are.
    WriteUserInfoFile(folder, {}, {});
    for (const wchar_t* log : kUpdateLogs) CopyLogFile(folder, log);
  } else if (IsDirectory(folder)) {
    const CStringW name = GetFileNamePart(WithoutTrailingSeparator(folder));
    if (IsEmptyOrDots(name)) return false;
    const CStringW dumpFolder = kDumpsFolder + name;
    WriteUserInfoFile(dumpFolder, problem, contact);
    if (!ZipLogFolder(dumpFolder)) {
      LOG_INFO(L"文件压缩失败！！！");
      return false;
    }
    zipPath = ZipPathOf(dumpFolder);
  } else {
    const CStringW dumpFolder = DumpFolderOf(GetFileNamePart(folder));
    if (!StageDumpFile(folder, dumpFolder)) {
      LOG_ERROR(L"文件移动失败：%s", folder);
      return false;
    }
    WriteUserInfoFile(dumpFolder, problem, contact);
    folder = dumpFolder;
  }

  if (zipPath.IsEmpty()) {
    if (!ZipLogFolder(folder)) {
      if (mode == kLogFeedback) m_logUploadResult = false;
      LOG_INFO(L"文件压缩失败！！！");
      return false;
    }
    if (mode == kLogDumps) {
      // Everything in the folder is in the zip now.
      ResetFolder(Local(folder));
      RemoveDirectoryW(Local(folder));
    }
    zipPath = ZipPathOf(folder);
  }

  if (!UploadLogFile(accessToken, url, zipPath)) {
    LOG_INFO(L"文件上传服务器失败！！！");
    return false;
  }
  return true;
}
