#include "Common/system/Files.h"

#include <shlwapi.h>

#include <cstring>

#include "Common/text/Convert.h"
#include "Platform/Handle.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// The largest block this process may ask for: a size and its zero byte within a DWORD.
constexpr uint64_t kMaxReadSize = MAXDWORD - 1;

CFileHandle OpenForReading(const CStringW& path) {
  return CFileHandle(
      CreateFileW(path, FILE_READ_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool Measure(HANDLE file, uint64_t& size) {
  LARGE_INTEGER measured{};
  if (!GetFileSizeEx(file, &measured)) return false;
  size = static_cast<uint64_t>(measured.QuadPart);
  return true;
}

// Reads until size bytes have come: a file that ends sooner, or shrinks, is a failure.
bool ReadExactly(HANDLE file, char* buffer, DWORD size) {
  while (size > 0) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, size, &read, nullptr) || read == 0) return false;
    buffer += read;
    size -= read;
  }
  return true;
}

bool WriteExactly(HANDLE file, const char* data, DWORD count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(file, data, count, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += written;
    count -= written;
  }
  return true;
}

CStringW UpToNul(std::string_view bytes, UINT codePage) {
  return CodePageToWide(codePage, std::string(bytes.substr(0, bytes.find('\0'))).c_str());
}

}  // namespace

bool FileExists(const CStringW& path) { return PathFileExistsW(path); }

bool IsDirectory(const CStringW& path) { return PathIsDirectoryW(path); }

CStringW GetFileNamePart(const CStringW& path) { return PathFindFileNameW(path); }

bool DeleteFileForce(const CStringW& path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(path);
}

bool MoveFileReplace(const CStringW& source, const CStringW& destination) {
  return MoveFileExW(source, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}

bool CopyFileOverwrite(const CStringW& source, const CStringW& destination) {
  return CopyFileW(source, destination, FALSE);
}

uint64_t GetFileSize64(const CStringW& path) {
  const CFileHandle file = OpenForReading(path);
  uint64_t size = 0;
  return file && Measure(file.Get(), size) ? size : 0;
}

bool ReadFileBytes(const CStringW& path, std::unique_ptr<char[]>& data, uint64_t& size) {
  if (!PathFileExistsW(path)) return false;
  const CFileHandle file = OpenForReading(path);
  uint64_t measured = 0;
  if (!file || !Measure(file.Get(), measured) || measured > kMaxReadSize) return false;

  auto bytes = std::make_unique<char[]>(measured + 1);
  if (!ReadExactly(file.Get(), bytes.get(), static_cast<DWORD>(measured))) return false;
  data = std::move(bytes);
  size = measured;
  return true;
}

bool ReadFileToString(const CStringW& path, std::string& bytes, bool appendNul) {
  bytes.clear();
  if (!PathFileExistsW(path)) return false;
  const CFileHandle file = OpenForReading(path);
  uint64_t size = 0;
  if (!file || !Measure(file.Get(), size) || size > kMaxReadSize) return false;

  bytes.resize(size + (appendNul ? 1 : 0));
  if (ReadExactly(file.Get(), bytes.data(), static_cast<DWORD>(size))) return true;
  bytes.clear();
  return false;
}

CStringW ReadTextFile(const CStringW& path, int encoding) {
  std::unique_ptr<char[]> data;
  uint64_t size = 0;
  if (!ReadFileBytes(path, data, size)) return {};
  return DecodeText({data.get(), static_cast<size_t>(size)}, encoding);
}

CStringW DecodeText(std::string_view bytes, int encoding) {
  switch (encoding) {
    case kTextUtf16: {
      if (bytes.starts_with(kUtf16Mark)) bytes.remove_prefix(kUtf16Mark.size());
      std::wstring units(bytes.size() / sizeof(wchar_t), L'\0');
      std::memcpy(units.data(), bytes.data(), units.size() * sizeof(wchar_t));
      return units.c_str();
    }
    case kTextUtf8:
      if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
      return UpToNul(bytes, CP_UTF8);
    default: return IsMultiByteUtf8(bytes) ? DecodeText(bytes, kTextUtf8) : UpToNul(bytes, CP_THREAD_ACP);
  }
}

bool IsMultiByteUtf8(std::string_view bytes) {
  int pending = 0;
  bool multiByte = false;
  for (const char character : bytes) {
    const auto byte = static_cast<unsigned char>(character);
    if (pending > 0) {
      if ((byte & 0xC0) != 0x80) return false;
      --pending;
    } else if (byte >= 0x80) {
      // The 1 bits below the top one count the continuation bytes: 110xxxxx has one.
      for (unsigned bit = 0x40; byte & bit; bit >>= 1) ++pending;
      if (pending == 0) return false;
      multiByte = true;
    }
  }
  return pending == 0 && multiByte;
}

bool WriteFileBytes(const CStringW& path, const void* data, DWORD count, CStringW* error) noexcept {
  HRESULT code = S_OK;
  try {
    const CFileHandle file(
        CreateFileW(path, FILE_WRITE_DATA, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      code = HRESULT_FROM_WIN32(GetLastError());
      if (error) error->Format(L"file.Create error:%ld, file path:%s", code, path);
      return false;
    }
    if (!WriteExactly(file.Get(), static_cast<const char*>(data), count)) {
      code = HRESULT_FROM_WIN32(GetLastError());
      if (error) error->Format(L"file.Write error:%ld, file path:%s", code, path);
      return false;
    }
    return true;
  } catch (...) {
    try {
      if (error) error->Format(L"file.catch error:%ld, file path:%s", code, path);
    } catch (...) {
      // Without memory there is no text to give.
    }
    return false;
  }
}
