#include "Common/identity/MachineIdentity.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Common/identity/MachineRules.h"
#include "Common/identity/SmbiosSystemInfo.h"
#include "Common/identity/WmiIdentityRecords.h"
#include "Common/system/DeploymentSettings.h"
#include "Common/text/Convert.h"

namespace {

constexpr wchar_t kMakerManufacturer[] = L"OSTREL";

// Cut where it does not fit, never between the two bytes of one character.
template <size_t Size>
void CopyText(char (&buffer)[Size], std::string_view text) {
  size_t length = 0;
  while (length < text.size()) {
    const size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[length])) ? 2 : 1;
    if (length + step > Size - 1 || length + step > text.size()) break;
    length += step;
  }
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

template <size_t Size>
void CopyText(wchar_t (&buffer)[Size], const CStringW& text) {
  const size_t length = std::min<size_t>(text.GetLength(), Size - 1);
  std::wmemcpy(buffer, text.GetString(), length);
  buffer[length] = L'\0';
}

// The model of the maker's desktop whose firmware carries this BIOS code, from the deployment's table.
std::optional<std::string> BiosCodeModel(std::string_view biosVersion) {
  const auto codes = GetBiosCodes();
  if (!codes) return std::nullopt;
  const auto version = TrimmedText(biosVersion);
  for (const auto& row : *codes) {
    if (WideToAnsi(Utf8ToWide(row.biosCode)) == version) return WideToAnsi(Utf8ToWide(row.model));
  }
  return std::nullopt;
}

}  // namespace

int getVendor(char (&vendor)[kTextBufferSize]) {
  int result = 0;
  const auto product = ReadComputerSystemProduct(result);
  CopyText(vendor, product.vendor);
  return result;
}

bool isOstrel() {
  char vendor[kTextBufferSize] = {};
  return getVendor(vendor) != 0 && IsMakerVendor(vendor);
}

int getVersion(char (&version)[kTextBufferSize]) {
  int ignored = 0;
  if (const auto model = BiosCodeModel(ReadBiosInfo(ignored).biosVersion)) {
    CopyText(version, *model);
    return 1;
  }
  int result = 0;
  CopyText(version, ReadComputerSystemProduct(result).version);
  return result;
}

int getName(char (&name)[kNameBufferSize]) {
  int result = 0;
  const auto bios = ReadBiosInfo(result);
  if (result == 0) return 0;
  if (const auto model = BiosCodeModel(bios.biosVersion)) {
    CopyText(name, *model);
    return 1;
  }
  const auto product = ReadComputerSystemProduct(result);
  if (result == 0) return 0;
  CopyText(name, ChooseModel(product.name, product.version, isOstrel()));
  return 1;
}

bool isKrest() {
  char version[kTextBufferSize] = {};
  return isOstrel() && getVersion(version) != 0 && IsBusinessLineVersion(version);
}

int getSN(char (&serial)[kNameBufferSize]) {
  int result = 0;
  const auto product = ReadComputerSystemProduct(result);
  const auto identifyingNumber = std::string(TrimmedText(product.identifyingNumber));

  std::string text;
  if (isKrest()) {
    text = std::string(TrimmedText(product.name)) + identifyingNumber;
  } else if (!isOstrel() || IsValidSerialLength(identifyingNumber.c_str())) {
    // Another vendor's number is taken whatever its length; the maker's must look like a serial.
    text = identifyingNumber;
  } else {
    int boardResult = 0;
    const auto board = ReadBaseBoardInfo(boardResult);
    // A failed board query answers for the whole.
    if (boardResult == 0) result = 0;
    const auto boardSerial = std::string(TrimmedText(board.serialNumber));
    if (IsValidSerialLength(boardSerial.c_str())) text = boardSerial;
  }
  CopyText(serial, text);
  return result;
}

std::unique_ptr<wchar_t[]> AnsiToWideNew(const char* text) {
  std::unique_ptr<wchar_t[]> wide;
  AnsiToWideBuffer(text, wide);
  return wide;
}

int QueryMachineSerial(wchar_t (&serial)[kMachineTextSize]) {
  char text[kNameBufferSize] = {};
  const int result = getSN(text);
  if (result != 0 && text[0] != '\0') {
    CopyText(serial, CStringW(AnsiToWideNew(text).get()));
  } else {
    CopyText(serial, GetSmbiosSystemInfo().serialNumber);
  }
  return result;
}

int QueryMachineModel(wchar_t (&model)[kMachineTextSize]) {
  char text[kNameBufferSize] = {};
  const int result = getName(text);
  if (result != 0 && text[0] != '\0') {
    CopyText(model, ThreadAnsiToWide(text));
  } else {
    const auto& firmware = GetSmbiosSystemInfo();
    CopyText(model, firmware.manufacturer.EqualsNoCase(kMakerManufacturer) ? firmware.version : firmware.productName);
  }
  return result;
}
