#include "Common/system/Wmi.h"
#include "HardwareInfo/AtaSmartReader.h"
#include "HardwareInfo/SystemResourceRetrieval.h"

namespace {

constexpr TWmiConnectOptions kStorageOptions = {
    .authenticationLevel = RPC_C_AUTHN_LEVEL_DEFAULT,
    .setProxyBlanket = true,
};

// A WQL string literal: the serial number cannot end the quotes or change the query.
CStringW QuoteWql(const CStringW& text) {
  CStringW quoted = L"'";
  for (const wchar_t character : text.View()) {
    if (character == L'\'' || character == L'\\') quoted += L'\\';
    quoted += character;
  }
  return quoted + L"'";
}

}  // namespace

void GetDiskMediaType(const CStringW& serialNumber, TDiskSmartInfo& info) {
  info.mediaType = 0;
  // An empty serial number would pick a disk that reports none.
  if (serialNumber.IsEmpty()) return;
  const CComInitializer com(COINIT_MULTITHREADED);
  if (!com.IsUsable()) return;
  CWmiConnection wmi;
  if (!wmi.Connect(L"Root\\Microsoft\\Windows\\Storage", kStorageOptions)) return;
  const CComPtr<IEnumWbemClassObject> disks =
      wmi.Query(L"SELECT * FROM MSFT_PhysicalDisk WHERE SerialNumber = " + QuoteWql(serialNumber));
  CComPtr<IWbemClassObject> disk;
  if (!disks || NextWmiObject(disks.Get(), disk) != EWmiNext::kObject) return;
  CComVariant mediaType;
  if (GetWmiProperty(disk.Get(), L"MediaType", mediaType)) info.mediaType = WmiInteger(mediaType).value_or(0);
}
