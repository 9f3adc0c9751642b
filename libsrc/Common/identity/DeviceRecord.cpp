#include "Common/identity/DeviceRecord.h"

#include <windows.h>

#include <string>
#include <utility>

#include "Common/identity/AdapterAddresses.h"
#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"

namespace {

constexpr size_t kRecordSize = 1024;

CStringW ReadWindowsProductName() {
  CStringW name;
  RegReadString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName", HKEY_LOCAL_MACHINE, name);
  return name;
}

CStringW ReadBitness() {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  return system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? L"x64" : L"x86";
}

}  // namespace

CStringW BuildEncryptedBaseData(const char* accountId, const char* userName) {
  CStringW mac;
  GetMacAddress(mac);
  // The services read the members in this order.
  const std::pair<const char*, CStringW> members[] = {
      {"sn", GetSerialNumber()},
      {"mt", GetMachineType()},
      {"mac", mac},
      {"oid", ThreadAnsiToWide(OrEmpty(accountId))},
      {"user_name", ThreadAnsiToWide(OrEmpty(userName))},
      {"os", ReadWindowsProductName()},
      {"bit", ReadBitness()},
      {"channel", GetChannel()},
      {"client_version", GetClientVersion()},
      {"version_code", ReadData32CfgValue(L"versionCode")},
      {"ludpmac", GetLudpMac()},
  };
  std::string record = "{";
  for (const auto& [key, value] : members) {
    if (record.size() > 1) record += ',';
    record += '"' + std::string(key) + "\":\"" + EscapeJson(WideToUtf8(value)) + '"';
  }
  record += '}';
  return EncryptIdentityText(record, kRecordSize);
}
