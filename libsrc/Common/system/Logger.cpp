#include "Common/system/Logger.h"

#include <sddl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "Common/system/ModulePath.h"
#include "Common/system/OverrideFile.h"
#include "Common/text/Convert.h"
#include "Platform/ScopeExit.h"

namespace {

constexpr UINT kDefaultSizeCap = 1024 * 1024;
constexpr uint32_t kRequestsPerSizeCheck = 500;
constexpr wchar_t kScrambledEnding[] = L".logdat";

// The other modules of the suite open the mutex with CreateMutex, which asks for every right.
constexpr wchar_t kMutexSecurity[] = L"D:(A;;GA;;;WD)";
// Everyone may read and append (0x12008D); the system, administrators and the owner may do anything.
constexpr wchar_t kErrorLogSecurity[] = L"D:(A;;0x12008D;;;WD)(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;OW)";

struct TLevelStyle {
  const wchar_t* tag;
  WORD consoleColor;
};

TLevelStyle GetLevelStyle(int level) {
  constexpr WORD kGrey = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  switch (level) {
    case kLogError: return {L"[ERR]", FOREGROUND_RED};
    case kLogWarning: return {L"[WAR]", FOREGROUND_INTENSITY | FOREGROUND_BLUE};
    case kLogInfo: return {L"[INF]", FOREGROUND_INTENSITY | FOREGROUND_GREEN};
    case kLogTrace: return {L"[TRA]", FOREGROUND_INTENSITY | FOREGROUND_RED | FOREGROUND_GREEN};
    case kLogDebug: return {L"[DBG]", kGrey};
    default: return {L"[NONE]", kGrey};
  }
}

CLocalPtr<void> MakeSecurityDescriptor(const wchar_t* definition) {
  CLocalPtr<void> descriptor;
  ConvertStringSecurityDescriptorToSecurityDescriptorW(definition, SDDL_REVISION_1, descriptor.Put(), nullptr);
  return descriptor;
}

CStringW GetTemporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(std::size(folder), folder);
  return folder;
}

// A link is refused: through it an unprivileged user could make a service write to any file.
CFileHandle OpenForAppending(const CStringW& path) {
  CFileHandle file(CreateFileW(path, FILE_GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.Get(), &information)) return {};
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {};
  return file;
}

bool IsAtLeast(const CStringW& path, uint64_t size) {
  const CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER fileSize{};
  return file && GetFileSizeEx(file.Get(), &fileSize) && static_cast<uint64_t>(fileSize.QuadPart) >= size;
}

CStringW BuildLine(int level, const wchar_t* sourcePath, int sourceLine, const CStringW& message) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return FormatText(L"%.2d-%.2d %.2d:%.2d:%.2d:%.3d : %s %s(%d) %s\n", now.wMonth, now.wDay, now.wHour, now.wMinute,
                    now.wSecond, now.wMilliseconds, GetLevelTag(level), PathFindFileNameW(sourcePath), sourceLine,
                    message);
}

}  // namespace

CLogger& CLogger::Instance() {
  static CLogger logger;
  return logger;
}

void CLogger::SetFolder(const CStringW& folder) {
  const CScopedLock lock(m_lock);
  m_folder = folder;
}

void CLogger::Init() {
  ReadSettings();
  if (!BuildLogPath()) return;
  CheckSize();

  const CLocalPtr<void> descriptor = MakeSecurityDescriptor(kMutexSecurity);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), /*bInheritHandle=*/TRUE};
  m_mutex.Reset(CreateMutexW(&attributes, FALSE, CStringW(L"Global\\TDWLOG_") + PathFindFileNameW(m_logPath)));
}

void CLogger::ReadSettings() {
  m_scramble = true;
  m_sizeCap = kDefaultSizeCap;
  if (!PathFileExistsW(kOverrideFile)) return;

  const auto read = [](const wchar_t* key, int fallback) {
    return GetPrivateProfileIntW(kOverrideSection, key, fallback, kOverrideFile);
  };
  m_level = static_cast<int>(read(L"g_ostrel_global_log_level", m_level));
  m_sizeCap = read(L"g_ostrel_global_max_size", kDefaultSizeCap);
  m_scramble = read(L"g_ostrel_log_encryped", m_scramble) != 0;
  m_consoleEcho = read(L"g_ostrel_log_printf", m_consoleEcho) != 0;
  m_debugEcho = read(L"g_ostrel_log_outputdebug", m_consoleEcho) != 0;
}

bool CLogger::BuildLogPath() {
  CStringW folder = m_folder.IsEmpty() ? GetTemporaryFolder() : m_folder;
  if (folder.Right(1) != L"\\") folder += L'\\';
  const CStringW stem = folder + PathFindFileNameW(GetCurrentModulePath());
  m_logPath = stem + L".log";

  if (!PathIsDirectoryW(folder)) SHCreateDirectoryExW(nullptr, folder, nullptr);
  const DWORD attributes = GetFileAttributesW(folder.Left(folder.GetLength() - 1));  // The link, not its target.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;

  if (m_scramble) {
    DeleteFileW(stem + L".normal.log");  // The plain twin of a scrambled log.
    m_logPath += kScrambledEnding;
  }
  m_errorLogPath = folder + L"ErrorLog" + (m_scramble ? kScrambledEnding : L".log");
  m_logFileName = WideToUtf8(PathFindFileNameW(m_logPath));
  return true;
}

void CLogger::CheckSize() {
  if (m_sizeCheckRequests++ % kRequestsPerSizeCheck != 0) return;
  DeleteIfOversized(m_logPath);
  DeleteIfOversized(m_errorLogPath);
}

void CLogger::DeleteIfOversized(const CStringW& path) {
  if (!IsAtLeast(path, m_sizeCap)) return;
  m_file.Reset();
  DeleteFileW(path);
}

void CLogger::WriteLine(int level, const wchar_t* sourcePath, int sourceLine, const CStringW& message) {
  const CScopedLock lock(m_lock);
  if (m_logPath.IsEmpty()) Init();

  if (m_mutex) WaitForSingleObject(m_mutex.Get(), INFINITE);
  const CScopeExit release([this] {
    if (m_mutex) ReleaseMutex(m_mutex.Get());
  });

  const CStringW line = BuildLine(level, sourcePath, sourceLine, message);
  if (m_consoleEcho) WriteConsoleColored(level, line);
  if (m_logFileName.empty()) return;

  CheckSize();
  if (!m_file) m_file = OpenForAppending(m_logPath);
  if (!m_file) return;

  if (m_debugEcho) OutputDebugStringW(line);
  const std::string bytes = WideToUtf8(line);
  WriteRecord(bytes, m_file.Get());
  if (level == kLogError) WriteErrorLog(bytes);
}

// One write: a count parted from its bytes by another writer would spoil every later record.
void CLogger::WriteRecord(std::string bytes, HANDLE file) const {
  if (m_scramble) {
    const uint32_t count = InvertBytes(bytes);
    bytes.insert(0, reinterpret_cast<const char*>(&count), sizeof(count));
  }
  DWORD written = 0;
  WriteFile(file, bytes.data(), bytes.size(), &written, nullptr);
}

void CLogger::WriteErrorLog(const std::string& line) {
  const CFileHandle file = OpenForAppending(m_errorLogPath);
  if (!file) return;
  if (!std::exchange(m_errorLogShared, true)) {
    const CLocalPtr<void> descriptor = MakeSecurityDescriptor(kErrorLogSecurity);
    if (descriptor) SetFileSecurityW(m_errorLogPath, DACL_SECURITY_INFORMATION, descriptor.Get());
  }

  // Other modules hold other mutexes, and not every file system appends atomically. The locked byte
  // lies far beyond the records, so that readers are not held up; closing the file releases it.
  OVERLAPPED farByte{};
  farByte.OffsetHigh = 1;
  LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &farByte);
  WriteRecord(m_logFileName + line, file.Get());
}

const wchar_t* GetLevelTag(int level) { return GetLevelStyle(level).tag; }

void WriteConsoleColored(int level, const CStringW& line) {
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleTextAttribute(console, GetLevelStyle(level).consoleColor);
  DWORD written = 0;
  WriteConsoleW(console, line.GetString(), line.GetLength(), &written, nullptr);
}

size_t InvertBytes(std::span<char> bytes) {
  for (char& byte : bytes) byte = static_cast<char>(~byte);
  return bytes.size();
}
