// Stands in for the suite's archiver: packrun a -tzip "ZIP" "FOLDER" -r -y stores the folder's files and
// subfolders, uncompressed, in a new zip archive. Exits with 0, or with 2 when it cannot.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/text/Convert.h"
#include "Platform/Handle.h"

namespace {

constexpr int kFailed = 2;
constexpr uint16_t kNamesInUtf8 = 1 << 11;

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void Put16(std::string& out, uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void Put32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

struct TEntry {
  std::string name;  // UTF-8, with forward slashes.
  std::string bytes;
};

bool ReadWhole(const std::wstring& path, std::string& bytes) {
  const CFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  bytes.resize(GetFileSize(file.Get(), nullptr));
  DWORD read = 0;
  return bytes.empty() || (ReadFile(file.Get(), bytes.data(), bytes.size(), &read, nullptr) && read == bytes.size());
}

bool Collect(const std::wstring& folder, const std::string& prefix, std::vector<TEntry>& entries) {
  WIN32_FIND_DATAW found;
  const CFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search) return false;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string entryName = prefix + WideToUtf8(name.c_str());
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!Collect(folder + L"\\" + name, entryName + "/", entries)) return false;
    } else if (!ReadWhole(folder + L"\\" + name, entries.emplace_back(TEntry{entryName, {}}).bytes)) {
      return false;
    }
  } while (FindNextFileW(search.Get(), &found));
  return true;
}

std::string BuildZip(const std::vector<TEntry>& entries) {
  std::string zip;
  std::string directory;
  for (const TEntry& entry : entries) {
    const uint32_t offset = zip.size();
    const uint32_t crc = Crc32(entry.bytes);
    for (std::string* out : {&zip, &directory}) {
      const bool central = out == &directory;
      Put32(*out, central ? 0x02014B50 : 0x04034B50);
      if (central) Put16(*out, 20);  // Made by
      Put16(*out, 20);               // Needed to extract
      Put16(*out, kNamesInUtf8);
      Put16(*out, 0);  // Stored
      Put32(*out, 0);  // Time and date
      Put32(*out, crc);
      Put32(*out, entry.bytes.size());
      Put32(*out, entry.bytes.size());
      Put16(*out, entry.name.size());
      Put16(*out, 0);  // Extra field
      if (central) {
        for (int field = 0; field < 3; ++field) Put16(*out, 0);  // Comment, disk, internal attributes
        Put32(*out, 0);                                          // External attributes
        Put32(*out, offset);
      }
      out->append(entry.name);
    }
    zip.append(entry.bytes);
  }
  const uint32_t directoryOffset = zip.size();
  zip.append(directory);
  Put32(zip, 0x06054B50);
  Put32(zip, 0);
  Put16(zip, entries.size());
  Put16(zip, entries.size());
  Put32(zip, directory.size());
  Put32(zip, directoryOffset);
  Put16(zip, 0);
  return zip;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count < 5 || std::wstring(arguments[1]) != L"a" || std::wstring(arguments[2]) != L"-tzip") return kFailed;
  std::vector<TEntry> entries;
  if (!Collect(arguments[4], "", entries)) return kFailed;

  const std::string zip = BuildZip(entries);
  const CFileHandle file(CreateFileW(arguments[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.Get(), zip.data(), zip.size(), &written, nullptr) && written == zip.size() ? 0
                                                                                                           : kFailed;
}
