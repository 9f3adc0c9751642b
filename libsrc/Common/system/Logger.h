#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "Common/system/CriticalSection.h"
#include "Platform/CStringW.h"
#include "Platform/Handle.h"

enum ELogLevel : int { kLogError = 1, kLogWarning, kLogInfo, kLogTrace, kLogDebug };

// LOG_INFO(L"start %s", name). The arguments of a line below the level are not evaluated.
#define LOG_ERROR(...) LOG_AT(kLogError, __VA_ARGS__)
#define LOG_INFO(...) LOG_AT(kLogInfo, __VA_ARGS__)
#define LOG_TRACE(...) LOG_AT(kLogTrace, __VA_ARGS__)
#define LOG_AT(level, format, ...)                                                                        \
  (CLogger::Instance().IsEnabled(level)                                                                   \
       ? CLogger::Instance().Write(level, format, L"" __FILE_NAME__, __LINE__ __VA_OPT__(, ) __VA_ARGS__) \
       : void())

// The process-wide log. Lines go to a file named after this module, and errors also to the ErrorLog
// file that all modules logging into the folder share. The first line that is written reads the
// settings from the override file. The logger reports no failure and throws nothing.
class CLogger {
 public:
  static CLogger& Instance();

  // Instead of the temporary folder. Has no effect once a line has been written.
  void SetFolder(const CStringW& folder);

  bool IsEnabled(int level) const noexcept { return level <= m_level.load(std::memory_order_relaxed); }

  template <typename... Args>
  void Write(int level, const wchar_t* format, const wchar_t* sourcePath, int sourceLine,
             const Args&... args) noexcept {
    if (!IsEnabled(level)) return;
    try {
      WriteLine(level, sourcePath, sourceLine, FormatText(format, args...));
    } catch (...) {
      // There is nowhere left to report it.
    }
  }

 private:
  CLogger() = default;

  void Init();
  void ReadSettings();
  bool BuildLogPath();
  void CheckSize();
  void DeleteIfOversized(const CStringW& path);
  void WriteLine(int level, const wchar_t* sourcePath, int sourceLine, const CStringW& message);
  void WriteRecord(std::string bytes, HANDLE file) const;
  void WriteErrorLog(const std::string& line);

  bool m_scramble = false;
  bool m_consoleEcho = false;
  std::atomic<int> m_level = kLogInfo;
  uint64_t m_sizeCap = 0;
  CStringW m_logPath;  // Empty until Init.
  CHandle m_mutex;     // Shared with every process that writes this file.
  CStringW m_folder;
  CStringW m_errorLogPath;
  std::string m_logFileName;  // UTF-8; empty when the folder cannot be used.
  bool m_debugEcho = false;
  CCriticalSection m_lock;  // Guards all but the level.
  CFileHandle m_file;
  uint32_t m_sizeCheckRequests = 0;
  bool m_errorLogShared = false;
};

const wchar_t* GetLevelTag(int level);
void WriteConsoleColored(int level, const CStringW& line);

// The scrambling of a record, and its own inverse. Answers the number of bytes.
size_t InvertBytes(std::span<char> bytes);
