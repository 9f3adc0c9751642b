#include "Common/system/Wmi.h"
#include "Common/text/Convert.h"
#include "HardwareInfo/AtaSmartReader.h"
#include "HardwareInfo/SystemResourceRetrieval.h"
#include "HardwareInfo/VolumeDisk.h"

namespace {

constexpr DWORD kNoAccess = 0;

std::optional<DWORD> GetSystemDiskNumber() {
  wchar_t folder[MAX_PATH] = {};
  if (!GetSystemDirectoryW(folder, MAX_PATH)) return std::nullopt;
  return GetVolumeFirstDisk(folder[0], kNoAccess);
}

CStringW NumberText(int32_t value) { return FormatText(L"%d", value); }

CStringW ToWide(const bvrk::basiclibrary::LString& text) { return AnsiToWide(text.Data()); }

// "SATA/600" is an interface and a speed; a mode without "/" leaves the interface to WMI.
void StoreTransferMode(IWbemClassObject* object, const CStringW& mode, TResourceProperties& properties) {
  const int first = mode.Find(L'/');
  if (first < 0) {
    StoreProperty(properties, L"InterfaceType", WmiText(object, L"InterfaceType"));
    StoreProperty(properties, L"TransferMode", mode);
    return;
  }
  StoreProperty(properties, L"InterfaceType", mode.Left(first));
  StoreProperty(properties, L"TransferMode", mode.Mid(mode.ReverseFind(L'/') + 1));
}

}  // namespace

CResourceIterator* CSystemResourceRetrieval::RetrieveDiskDrive() {
  const std::optional<DWORD> systemDisk = GetSystemDiskNumber();
  if (!systemDisk) return nullptr;
  const CAtaSmartReader reader;

  return ReadEvery(
      DiskDrive_Resource, L"Win32_DiskDrive", [&](IWbemClassObject* object, TResourceProperties& properties) {
        CComVariant value;
        const std::optional<int32_t> index =
            GetWmiProperty(object, L"Index", value) ? WmiInteger(value) : std::optional<int32_t>();
        StoreProperty(properties, L"Index", index ? NumberText(*index) : CStringW());
        StoreProperty(properties, L"Main", index && static_cast<DWORD>(*index) == *systemDisk ? L"true" : L"false");
        StoreProperty(properties, L"Model", WmiText(object, L"Model"));
        StoreProperty(properties, L"Size", WmiText(object, L"Size"));
        StoreProperty(properties, L"MediaType", WmiText(object, L"MediaType"));

        const CStringW serialNumber = WmiText(object, L"SerialNumber");
        TDiskSmartInfo info;
        GetDiskMediaType(serialNumber, info);
        StoreProperty(properties, L"DiskMediaType", NumberText(info.mediaType));

        reader.ReadDisk(WmiText(object, L"DeviceID"), WmiText(object, L"PNPDeviceID"), info);
        StoreProperty(properties, L"PowerOnHours", NumberText(info.powerOnHours));
        StoreProperty(properties, L"Temperature", NumberText(info.temperature));
        StoreProperty(properties, L"BufferSize", NumberText(info.bufferSize));
        StoreProperty(properties, L"PowerOnCount", NumberText(info.powerCycleCount));
        StoreProperty(properties, L"SerialNumber",
                      info.serialNumber.IsEmpty() ? CStringW(serialNumber).Trim() : ToWide(info.serialNumber));
        StoreTransferMode(object, ToWide(info.transferMode), properties);
        StoreProperty(properties, L"RotationRate", ToWide(info.rotationRate));
        return true;
      });
}
