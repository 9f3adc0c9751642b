#include <windows.h>

#include <iphlpapi.h>
#include <ntddscsi.h>
#include <poclass.h>
#include <setupapi.h>
#include <wbemcli.h>
#include <winioctl.h>

#include <gmock/gmock.h>

#include "Platform/Com.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ServiceState.h"
#include "tests/support/SimulatedMachine.h"

namespace {

constexpr char kMachine[] = R"({
  "wmi": {"root\\cimv2": {
    "Win32_DiskDrive": [
      {"Index": 0, "Size": "512110190592", "SerialNumber": "A'1", "Removable": false, "Signature": null,
       "Capabilities": [3, 4], "Features": ["Text"]},
      {"Index": 1, "SerialNumber": "A'2"}],
    "Win32_Processor": [{"Name": "CPU"}]},
   "root\\wmi": {"MSStorageDriver_ATAPISmartData": [{"VendorSpecific": {"bytes": "1000c2"}}]}},
  "disks": {"\\\\.\\PHYSICALDRIVE0": {"identify": "40 00", "smart": "10 00 09"}},
  "volumes": {"D:": [{"disk": 0}, {"disk": 1}]},
  "batteries": [{"chemistry": "LION", "designedCapacity": 50000, "fullChargedCapacity": 40000}],
  "services": {"RpcSs": "running", "wmiApSrv": "stopped"},
  "failures": [{"call": "IWbemServices::ExecQuery", "subject": "Win32_Processor"}]
})";

CComPtr<IWbemServices> Connect(const wchar_t* space) {
  // {4590F811-1D3A-11D0-891F-00AA004B2E24}
  const CLSID locatorClass = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
  CComPtr<IWbemLocator> locator;
  EXPECT_EQ(CoCreateInstance(locatorClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWbemLocator), locator.PutVoid()),
            S_OK);
  CComPtr<IWbemServices> services;
  if (locator)
    locator->ConnectServer(CComBSTR(space).Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Put());
  return services;
}

std::vector<CComPtr<IWbemClassObject>> Query(IWbemServices& services, const wchar_t* text, HRESULT* result = nullptr) {
  CComPtr<IEnumWbemClassObject> enumerator;
  const HRESULT executed =
      services.ExecQuery(CComBSTR(L"WQL").Get(), CComBSTR(text).Get(),
                         WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, enumerator.Put());
  if (result) *result = executed;
  std::vector<CComPtr<IWbemClassObject>> objects;
  for (ULONG count = 0; enumerator;) {
    CComPtr<IWbemClassObject> object;
    if (enumerator->Next(WBEM_INFINITE, 1, object.Put(), &count) != WBEM_S_NO_ERROR || count != 1) break;
    objects.push_back(std::move(object));
  }
  return objects;
}

TEST(SimulatedMachine, AnswersWmiWithTheTypesOfItsJson) {
  const CAttachedMachine machine(kMachine);
  const CComInitializer com(COINIT_MULTITHREADED);
  const CComPtr<IWbemServices> services = Connect(L"ROOT\\CIMV2");  // Namespaces match in any case.
  ASSERT_TRUE(services);
  const auto disks = Query(*services.Get(), L"SELECT * FROM Win32_DiskDrive");
  ASSERT_EQ(disks.size(), 2u);

  struct TCase {
    const wchar_t* name;
    VARTYPE type;
  } const cases[] = {{L"Size", VT_BSTR},
                     {L"Index", VT_I4},
                     {L"Removable", VT_BOOL},
                     {L"Signature", VT_NULL},
                     {L"Capabilities", VT_ARRAY | VT_I4},
                     {L"Features", VT_ARRAY | VT_BSTR}};
  for (const TCase& test : cases) {
    CComVariant value;
    EXPECT_EQ(disks[0]->Get(test.name, 0, &value, nullptr, nullptr), WBEM_S_NO_ERROR) << test.name;
    EXPECT_EQ(value.vt, test.type) << test.name;
  }
  CComVariant size;
  disks[0]->Get(L"size", 0, &size, nullptr, nullptr);
  EXPECT_STREQ(size.bstrVal, L"512110190592");
  CComVariant absent;
  EXPECT_EQ(disks[1]->Get(L"Size", 0, &absent, nullptr, nullptr), WBEM_E_NOT_FOUND);

  const CComPtr<IWbemServices> wmi = Connect(L"root\\WMI");
  ASSERT_TRUE(wmi);
  const auto smart = Query(*wmi.Get(), L"select VendorSpecific from MSStorageDriver_ATAPISmartData");
  ASSERT_EQ(smart.size(), 1u);
  CComVariant bytes;
  smart[0]->Get(L"VendorSpecific", 0, &bytes, nullptr, nullptr);
  ASSERT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(bytes.parray->rgsabound[0].cElements, 3u);
}

TEST(SimulatedMachine, SelectsByTheWhereClauseAndFailsWhatItLacks) {
  const CAttachedMachine machine(kMachine);
  const CComInitializer com(COINIT_MULTITHREADED);
  const CComPtr<IWbemServices> services = Connect(L"root\\cimv2");
  ASSERT_TRUE(services);

  const auto second = Query(*services.Get(), LR"(SELECT Index FROM Win32_DiskDrive WHERE SerialNumber = 'A\'2')");
  ASSERT_EQ(second.size(), 1u);
  CComVariant index, serial;
  second[0]->Get(L"Index", 0, &index, nullptr, nullptr);
  EXPECT_EQ(index.lVal, 1);
  EXPECT_EQ(second[0]->Get(L"SerialNumber", 0, &serial, nullptr, nullptr), WBEM_E_NOT_FOUND);  // Not selected.

  HRESULT result = S_OK;
  Query(*services.Get(), L"SELECT * FROM Win32_Battery", &result);
  EXPECT_EQ(result, WBEM_E_INVALID_CLASS);
  Query(*services.Get(), L"SELECT * FROM Win32_Processor", &result);
  EXPECT_EQ(result, WBEM_E_FAILED);  // As the description's failure asks.
  Query(*services.Get(), L"SELECT FROM", &result);
  EXPECT_EQ(result, WBEM_E_INVALID_QUERY);
  EXPECT_FALSE(Connect(L"root\\Microsoft\\Windows\\Storage"));
}

struct TDiskRequest {
  const char* name;
  DWORD access;
  DWORD code;
  BYTE command;
  DWORD bufferSize;
  DWORD error;  // ERROR_SUCCESS when the drive answers.
};

TEST(SimulatedMachine, ChecksEachDiskRequestAsTheDriverDoes) {
  const CAttachedMachine machine(kMachine);
  constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
  constexpr DWORD kFull = sizeof(ATA_PASS_THROUGH_EX) + 4 + 512;
  const TDiskRequest requests[] = {
      {"IDENTIFY", kReadWrite, IOCTL_ATA_PASS_THROUGH, 0xEC, kFull, ERROR_SUCCESS},
      {"SMART READ DATA", kReadWrite, IOCTL_ATA_PASS_THROUGH, 0xB0, kFull, ERROR_SUCCESS},
      {"another command", kReadWrite, IOCTL_ATA_PASS_THROUGH, 0xEF, kFull, ERROR_IO_DEVICE},
      {"another control code", kReadWrite, IOCTL_ATA_PASS_THROUGH + 4, 0xEC, kFull, ERROR_INVALID_FUNCTION},
      {"a short buffer", kReadWrite, IOCTL_ATA_PASS_THROUGH, 0xEC, kFull - 1, ERROR_INVALID_PARAMETER},
      {"a handle without write access", GENERIC_READ, IOCTL_ATA_PASS_THROUGH, 0xEC, kFull, ERROR_ACCESS_DENIED},
  };
  for (const TDiskRequest& request : requests) {
    const CFileHandle disk(CreateFileW(L"\\\\.\\PhysicalDrive0", request.access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(disk) << request.name;
    std::vector<BYTE> buffer(kFull);
    auto& header = *reinterpret_cast<ATA_PASS_THROUGH_EX*>(buffer.data());
    header.Length = sizeof(header);
    header.AtaFlags = ATA_FLAGS_DATA_IN;
    header.DataTransferLength = 512;
    header.DataBufferOffset = sizeof(header) + 4;
    header.CurrentTaskFile[0] = request.command == 0xB0 ? 0xD0 : 0;
    header.CurrentTaskFile[3] = request.command == 0xB0 ? 0x4F : 0;
    header.CurrentTaskFile[4] = request.command == 0xB0 ? 0xC2 : 0;
    header.CurrentTaskFile[5] = 0xA0;
    header.CurrentTaskFile[6] = request.command;
    DWORD written = 0;
    const BOOL answered = DeviceIoControl(disk.Get(), request.code, buffer.data(), request.bufferSize, buffer.data(),
                                          request.bufferSize, &written, nullptr);
    EXPECT_EQ(answered ? ERROR_SUCCESS : GetLastError(), request.error) << request.name;
    if (!answered) continue;
    EXPECT_EQ(written, kFull) << request.name;
    EXPECT_EQ(buffer[header.DataBufferOffset], request.command == 0xEC ? 0x40 : 0x10) << request.name;
  }
  EXPECT_FALSE(CFileHandle(CreateFileW(L"\\\\.\\PHYSICALDRIVE1", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(SimulatedMachine, AnswersSmartThroughTheDiskDriverOnlyWithRoomForTheSector) {
  const CAttachedMachine machine(kMachine);
  const CFileHandle disk(
      CreateFileW(L"\\\\.\\PHYSICALDRIVE0", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  SENDCMDINPARAMS command{};
  command.cBufferSize = 512;
  command.irDriveRegs = {0xD0, 1, 1, 0x4F, 0xC2, 0xA0, 0xB0, 0};
  std::vector<BYTE> answer(528);
  DWORD written = 0;
  EXPECT_FALSE(DeviceIoControl(disk.Get(), SMART_RCV_DRIVE_DATA, &command, sizeof(command) - 1, answer.data(), 527,
                               &written, nullptr));
  command.cBufferSize = 256;
  EXPECT_FALSE(DeviceIoControl(disk.Get(), SMART_RCV_DRIVE_DATA, &command, sizeof(command) - 1, answer.data(), 528,
                               &written, nullptr));
  command.cBufferSize = 512;
  ASSERT_TRUE(DeviceIoControl(disk.Get(), SMART_RCV_DRIVE_DATA, &command, sizeof(command) - 1, answer.data(), 528,
                              &written, nullptr));
  EXPECT_EQ(written, 528u);
  EXPECT_EQ(answer[16 + 2], 0x09);
}

TEST(SimulatedMachine, TellsTheExtentsOfAVolume) {
  const CAttachedMachine machine(kMachine);
  VOLUME_DISK_EXTENTS extents{};
  DWORD written = 0;
  const CFileHandle system(
      CreateFileW(L"\\\\.\\C:", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(DeviceIoControl(system.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, &extents, sizeof(extents),
                              &written, nullptr));
  EXPECT_EQ(extents.NumberOfDiskExtents, 1u);
  EXPECT_EQ(extents.Extents[0].DiskNumber, 0u);

  const CFileHandle spanned(
      CreateFileW(L"\\\\.\\D:", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(DeviceIoControl(spanned.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, &extents,
                               sizeof(extents), &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(extents.NumberOfDiskExtents, 2u);
}

TEST(SimulatedMachine, ListsBatteriesThatAnswerOnlyTheirOwnTag) {
  const CAttachedMachine machine(kMachine);
  const GUID batteryClass = {0x72631E54, 0x78A4, 0x11D0, {0xBC, 0xF7, 0x00, 0xAA, 0x00, 0xB7, 0xB3, 0x2A}};
  const HDEVINFO set = SetupDiGetClassDevsW(&batteryClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof(data);
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &batteryClass, 0, &data));
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &batteryClass, 1, &data));
  alignas(8) BYTE storage[1024] = {};
  auto* const detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage);
  detail->cbSize = sizeof(*detail);
  ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, sizeof(storage), nullptr, nullptr));
  const CStringW path = detail->DevicePath;
  SetupDiDestroyDeviceInfoList(set);

  const CFileHandle battery(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(battery);
  ULONG wait = 500, tag = 0;
  DWORD written = 0;
  ASSERT_TRUE(DeviceIoControl(battery.Get(), IOCTL_BATTERY_QUERY_TAG, &wait, sizeof(wait), &tag, sizeof(tag), &written,
                              nullptr));
  BATTERY_QUERY_INFORMATION query{tag, BatteryInformation, 0};
  BATTERY_INFORMATION information{};
  ASSERT_TRUE(DeviceIoControl(battery.Get(), IOCTL_BATTERY_QUERY_INFORMATION, &query, sizeof(query), &information,
                              sizeof(information), &written, nullptr));
  EXPECT_EQ(information.FullChargedCapacity, 40000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(information.Chemistry), 4), "LION");

  query.InformationLevel = BatteryManufactureName;  // The description has no maker.
  wchar_t name[128];
  EXPECT_FALSE(DeviceIoControl(battery.Get(), IOCTL_BATTERY_QUERY_INFORMATION, &query, sizeof(query), name,
                               sizeof(name), &written, nullptr));
  query = {tag + 1, BatteryInformation, 0};
  EXPECT_FALSE(DeviceIoControl(battery.Get(), IOCTL_BATTERY_QUERY_INFORMATION, &query, sizeof(query), &information,
                               sizeof(information), &written, nullptr));
}

TEST(SimulatedMachine, StartsAStoppedServiceAndHasNoOther) {
  const CAttachedMachine machine(kMachine);
  const CServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  ASSERT_TRUE(manager);
  EXPECT_FALSE(OpenServiceW(manager.Get(), L"Winmgmt", SERVICE_ALL_ACCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  const CServiceHandle service(OpenServiceW(manager.Get(), L"WMIAPSRV", SERVICE_ALL_ACCESS));
  ASSERT_TRUE(service);
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(service.Get(), &status));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  ASSERT_TRUE(StartServiceW(service.Get(), 0, nullptr));
  QueryServiceStatus(service.Get(), &status);
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_FALSE(StartServiceW(service.Get(), 0, nullptr));
}

TEST(SimulatedMachine, ShipsMachinesWhoseSourcesAgree) {
  for (const wchar_t* name : {L"laptop", L"desktop"}) {
    const CAttachedMachine machine(SourcePath(FormatText(L"tests/machines/%s.json", name)));
    const CComInitializer com(COINIT_MULTITHREADED);
    const CComPtr<IWbemServices> services = Connect(L"root\\cimv2");
    ASSERT_TRUE(services);
    for (const auto& disk : Query(*services.Get(), L"SELECT * FROM Win32_DiskDrive")) {
      CComVariant path, serial;
      disk->Get(L"DeviceID", 0, &path, nullptr, nullptr);
      disk->Get(L"SerialNumber", 0, &serial, nullptr, nullptr);
      SENDCMDINPARAMS command{};
      command.cBufferSize = 512;
      command.irDriveRegs = {0, 1, 1, 0, 0, 0xA0, 0xEC, 0};
      BYTE answer[528] = {};
      DWORD written = 0;
      const CFileHandle drive(
          CreateFileW(path.bstrVal, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(DeviceIoControl(drive.Get(), SMART_RCV_DRIVE_DATA, &command, sizeof(command) - 1, answer,
                                  sizeof(answer), &written, nullptr));
      // IDENTIFY words 10-19, each word's bytes swapped.
      std::wstring identified;
      for (int offset = 16 + 20; offset < 16 + 40; offset += 2)
        identified += {wchar_t(answer[offset + 1]), wchar_t(answer[offset])};
      EXPECT_EQ(CStringW(identified.c_str()).Trim(), CStringW(serial.bstrVal).Trim()) << name;
    }
  }
}

}  // namespace
