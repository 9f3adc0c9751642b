// HttpGet and a download to a file against the same exchanges in bare WinInet calls, all on loopback,
// and how far memory grows while the download runs.
#include <windows.h>

#include <psapi.h>
#include <wininet.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Common/system/CriticalSection.h"
#include "asynchttp/http/HttpClientSession.h"
#include "asynchttp/http/HttpRequests.h"
#include "bench/Measure.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestServer.h"

namespace {

using tdwutil::CInternetHandle;

constexpr int kRequestRounds = 31;
constexpr int kDownloadRounds = 5;
constexpr uint64_t kDownloadBytes = 256ull << 20;
constexpr size_t kAnswerBytes = 2048;  // A service's answer, about.
constexpr DWORD kReadBytes = 64 * 1024;
constexpr double kMiB = 1 << 20;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// The same GET that HttpGet sends, with nothing around it: open, connect, send, read, close.
// With checkConnected it also asks, as the client must on every connection, whether Windows is online.
uint64_t BareExchange(int port, const wchar_t* path, HANDLE file, bool checkConnected = false) {
  const CInternetHandle internet(InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  const CInternetHandle connection(InternetConnectW(internet.Get(), L"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                                    nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (checkConnected) {
    DWORD flags = 0;
    wchar_t name[1024] = {};
    InternetGetConnectedStateExW(&flags, name, 1023, 0);
  }
  const CInternetHandle request(HttpOpenRequestW(connection.Get(), L"GET", path, L"HTTP/1.1", nullptr, nullptr,
                                                 INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
  Check(request && HttpSendRequestW(request.Get(), nullptr, 0, nullptr, 0), "bare WinInet did not send");
  std::vector<char> buffer(kReadBytes);
  uint64_t total = 0;
  for (DWORD count = 0;; total += count) {
    Check(InternetReadFile(request.Get(), buffer.data(), kReadBytes, &count), "bare WinInet did not read");
    if (count == 0) break;
    DWORD written = 0;
    if (file) Check(WriteFile(file, buffer.data(), count, &written, nullptr) && written == count, "no write");
  }
  return total;
}

// With flush it also puts the file on the disk before closing it, as the client must.
void BareDownload(int port, const CStringW& path, bool flush = false) {
  const CFileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  Check(static_cast<bool>(file), "no file for bare WinInet");
  Check(BareExchange(port, L"/download", file.Get()) == kDownloadBytes, "bare WinInet fell short");
  if (flush) FlushFileBuffers(file.Get());
}

// Sampled until it ends: how far the process's working set and its committed bytes rose above what
// they were at its start, whichever rose more.
class CMemoryWatch {
 public:
  CMemoryWatch() : m_start(Sample()), m_peak(m_start) {
    m_thread = std::thread([this] {
      while (WaitForSingleObject(m_stop.Get(), 1) == WAIT_TIMEOUT) Rise(Sample());
    });
  }
  ~CMemoryWatch() {
    SetEvent(m_stop.Get());
    m_thread.join();
  }
  double GrowthMiB() {
    Rise(Sample());
    const CScopedLock lock(m_lock);
    const size_t growth = std::max(m_peak.workingSet - m_start.workingSet, m_peak.committed - m_start.committed);
    return static_cast<double>(growth) / kMiB;
  }

 private:
  struct TSample {
    size_t workingSet = 0;
    size_t committed = 0;
  };

  // Wine fills in the counters of the original structure only.
  static TSample Sample() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return {counters.WorkingSetSize, counters.PagefileUsage};
  }

  void Rise(const TSample& sample) {
    const CScopedLock lock(m_lock);
    m_peak.workingSet = std::max(m_peak.workingSet, sample.workingSet);
    m_peak.committed = std::max(m_peak.committed, sample.committed);
  }

  const TSample m_start;
  CCriticalSection m_lock;
  TSample m_peak;
  CHandle m_stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::thread m_thread;
};

}  // namespace

int main() try {
  CTestServer server;
  server.Answer("/answer", {200, std::string(kAnswerBytes, 'x')});
  server.Answer("/download", {.generatedLength = kDownloadBytes});
  const int port = server.Port();
  const CStringW answerUrl = server.Url("/answer"), downloadUrl = server.Url("/download");

  const auto httpGet = [&] {
    std::string answer;
    Check(HttpGet(answer, answerUrl) && answer.size() == kAnswerBytes, "HttpGet failed");
  };
  const auto bareGet = [&] { Check(BareExchange(port, L"/answer", nullptr) == kAnswerBytes, "bare GET failed"); };
  httpGet();
  bareGet();
  const TMedians request = MedianPair(
      kRequestRounds, [&] { return SecondsOf(httpGet); }, [&] { return SecondsOf(bareGet); });
  PrintFigure("http-request", request.Ratio(), 1.25, request, "s per exchange");
  const TMedians checked = MedianPair(
      kRequestRounds, [&] { return SecondsOf(httpGet); },
      [&] { return SecondsOf([&] { BareExchange(port, L"/answer", nullptr, true); }); });
  std::fprintf(stderr, "  http-request: against bare WinInet with the online check of each connection, %.2f (%.6g s)\n",
               checked.Ratio(), checked.denominator);

  const CStringW productFile = GetExeFolder() + L"download.bin", bareFile = GetExeFolder() + L"bare.bin";
  std::vector<double> growth;
  const TMedians download = MedianPair(
      kDownloadRounds,
      [&] {
        DeleteFileW(productFile);
        CMemoryWatch watch;
        const double seconds =
            SecondsOf([&] { Check(DownloadUrlToFile(false, downloadUrl, productFile, {}), "the download failed"); });
        growth.push_back(watch.GrowthMiB());
        return seconds;
      },
      [&] { return SecondsOf([&] { BareDownload(port, bareFile); }); });
  PrintFigure("download-time", download.Ratio(), 1.25, download, "s per download");
  const TMedians flushed = MedianPair(
      kDownloadRounds,
      [&] {
        DeleteFileW(productFile);
        return SecondsOf([&] { DownloadUrlToFile(false, downloadUrl, productFile, {}); });
      },
      [&] { return SecondsOf([&] { BareDownload(port, bareFile, true); }); });
  std::fprintf(stderr,
               "  download-time: against bare WinInet that flushes its file as the client must, %.2f (%.6g s)\n",
               flushed.Ratio(), flushed.denominator);

  const double mib = Median(growth);
  std::printf("download-mib value=%.2f limit=8\n", mib);
  std::fprintf(stderr, "  download-mib: growth of each download %s MiB\n",
               [&] {
                 std::string all;
                 for (const double each : growth) all += (all.empty() ? "" : " ") + std::to_string(each);
                 return all;
               }()
                   .c_str());
  DeleteFileW(productFile);
  DeleteFileW(bareFile);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "http bench: %s\n", error.what());
  return 1;
}
