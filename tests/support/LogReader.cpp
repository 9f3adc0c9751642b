#include "tests/support/LogReader.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "tests/support/Sandbox.h"

CStringW TemporaryPath(const CStringW& fileName) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  return folder + fileName;
}

std::vector<std::string> ReadLogRecords(const CStringW& path) {
  const std::string file = Exists(path) ? GetFile(path) : "";
  std::vector<std::string> records;
  for (std::string_view rest = file; !rest.empty();) {
    uint32_t count = 0;
    if (rest.size() < sizeof(count)) throw std::runtime_error("The log ends inside a count");
    std::memcpy(&count, rest.data(), sizeof(count));
    rest.remove_prefix(sizeof(count));
    if (rest.size() < count) throw std::runtime_error("The log ends inside a record");

    for (char& byte : records.emplace_back(rest.substr(0, count))) byte ^= '\xFF';
    rest.remove_prefix(count);
  }
  return records;
}

std::vector<std::string> ReadLog(const CStringW& modulePath) {
  const CStringW fileName = modulePath.Mid(modulePath.ReverseFind(L'\\') + 1) + L".log.logdat";
  std::vector<std::string> lines = ReadLogRecords(TemporaryPath(fileName));
  for (std::string& line : lines) {
    const size_t tag = line.find('[');
    const size_t message = line.find(") ") + 2;
    line = line.substr(tag, line.find(']') + 2 - tag) + line.substr(message, line.size() - message - 1);
  }
  return lines;
}
