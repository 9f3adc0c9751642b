#include <gmock/gmock.h>

#include "HardwareInfo/AtaSmartReader.h"
#include "HardwareInfo/SystemResourceRetrieval.h"
#include "PluginApi/Messages.h"
#include "tests/HardwareInfo/AtaFixtures.h"
#include "tests/support/SimulatedMachine.h"

namespace {

// Wine lists its disks in WMI and knows the system volume's extents, but answers no ATA command.
TEST(DiskDriveReader, ListsEveryDiskWithTheDefaultsOfADiskThatDoesNotAnswer) {
  CSystemResourceRetrieval session;
  session.Connect();
  CResourceIterator* const disks = session.RetrieveDiskDrive();
  ASSERT_NE(disks, nullptr);
  int systemDisks = 0;
  while (disks->MoveNext()) {
    EXPECT_NE(disks->GetValue(L"Index"), L"");
    systemDisks += disks->GetValue(L"Main") == L"true";
    EXPECT_EQ(disks->GetValue(L"PowerOnHours"), L"-1");
    EXPECT_EQ(disks->GetValue(L"Temperature"), L"0");
    EXPECT_EQ(disks->GetValue(L"DiskMediaType"), L"0");
    EXPECT_EQ(disks->GetValue(L"TransferMode"), L"");
    EXPECT_EQ(disks->GetValue(L"RotationRate"), L"");
  }
  EXPECT_EQ(systemDisks, 1);
}

TEST(AtaSmartReader, ADiskThatCannotBeOpenedGivesTheDefaults) {
  TDiskSmartInfo info;
  EXPECT_TRUE(CAtaSmartReader().ReadDisk(L"\\\\.\\PHYSICALDRIVE77", L"", info));
  EXPECT_EQ(info.powerOnHours, -1);
  EXPECT_EQ(info.temperature, 0);
  EXPECT_EQ(info.bufferSize, 0);
  EXPECT_TRUE(info.transferMode.IsEmpty());
  EXPECT_TRUE(info.serialNumber.IsEmpty());
  EXPECT_TRUE(info.rotationRate.IsEmpty());

  uint8_t buffer[512];
  std::fill(std::begin(buffer), std::end(buffer), 0xAA);
  EXPECT_FALSE(CAtaSmartReader().IdentifyDevice(L"\\\\.\\PHYSICALDRIVE77", buffer));
  EXPECT_EQ(std::count(std::begin(buffer), std::end(buffer), 0), 512);
}

std::string Hex(std::span<const uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const uint8_t byte : bytes) hex += {kDigits[byte >> 4], kDigits[byte & 0x0F]};
  return hex;
}

// A SMART table, as the storage driver's WMI class hands it over, whose only entry is the temperature.
std::string WmiSmartTemperature(uint8_t celsius) {
  return Hex(CSmartTable().Entry(194, celsius).Bytes()).substr(0, 2 * (2 + 12));
}

// Disk 0 speaks ATA; disk 1, which holds the system, does not, and its serial number needs quoting. WMI
// lists the storage driver's entries in another order than the disks, and in another case.
std::string TwoDisks(const std::string& systemVolume, const std::string& failures = "[]") {
  const std::string identify = Hex(CIdentifyData()
                                       .Serial("WD-WCANKH572006")
                                       .Firmware("10.02E04")
                                       .Model("WDC WD2500JS-75NCB3")
                                       .Word(21, 16384)
                                       .Word(76, 0x000E)
                                       .Word(80, 0x00F0)
                                       .Word(217, 7200)
                                       .Bytes());
  const std::string smart = Hex(CSmartTable().Entry(9, 6626).Entry(12, 598).Entry(194, 0).Bytes());
  return R"({"wmi": {
    "root\\cimv2": {"Win32_DiskDrive": [
      {"Index": 0, "DeviceID": "\\\\.\\PHYSICALDRIVE0", "PNPDeviceID": "SCSI\\DISK&VEN_WDC\\4&1&0&000000",
       "Model": "WDC WD2500JS-75NCB3", "Size": "250059350016", "MediaType": "Fixed hard disk media",
       "SerialNumber": "  WD-WCANKH572006", "InterfaceType": "IDE"},
      {"Index": 1, "DeviceID": "\\\\.\\PHYSICALDRIVE1", "PNPDeviceID": "SCSI\\DISK&VEN_NVME\\4&1&0&010000",
       "Model": "NVMe", "MediaType": "Fixed hard disk media", "SerialNumber": " O'Neil\\1 ", "InterfaceType": "SCSI"}]},
    "root\\wmi": {"MSStorageDriver_ATAPISmartData": [
      {"InstanceName": "SCSI\\DISK&VEN_NVME\\4&1&0&010000_0", "VendorSpecific": {"bytes": ")" +
         WmiSmartTemperature(41) + R"("}},
      {"InstanceName": "scsi\\disk&ven_wdc\\4&1&0&000000_0", "VendorSpecific": {"bytes": ")" +
         WmiSmartTemperature(30) + R"("}}]},
    "Root\\Microsoft\\Windows\\Storage": {"MSFT_PhysicalDisk": [
      {"SerialNumber": "O'Neil\\1", "MediaType": 3},
      {"SerialNumber": " O'Neil\\1 ", "MediaType": 4},
      {"SerialNumber": "WD-WCANKH572006", "MediaType": 3}]}},
   "disks": {"\\\\.\\PHYSICALDRIVE0": {"identify": ")" +
         identify + R"(", "smart": ")" + smart + R"("}},
   "volumes": {"C:": )" +
         systemVolume + R"(},
   "failures": )" +
         failures + "}";
}

std::vector<TTextMap> ReadDisks(const std::string& json) {
  const CAttachedMachine machine(json);
  CSystemResourceRetrieval session;
  session.Connect();
  std::vector<TTextMap> disks;
  CResourceIterator* const cursor = session.RetrieveDiskDrive();
  if (!cursor) return disks;
  while (cursor->MoveNext()) {
    TTextMap& disk = disks.emplace_back();
    for (const wchar_t* name :
         {L"Index", L"Main", L"Model", L"Size", L"MediaType", L"SerialNumber", L"DiskMediaType", L"PowerOnHours",
          L"Temperature", L"BufferSize", L"PowerOnCount", L"InterfaceType", L"TransferMode", L"RotationRate"}) {
      if (const CStringW value = cursor->GetValue(name); !value.IsEmpty()) disk[name] = value;
    }
  }
  return disks;
}

TEST(DiskDriveReader, CombinesWmiWithWhatEachDriveAndItsOwnStorageEntriesTell) {
  EXPECT_THAT(ReadDisks(TwoDisks(R"([{"disk": 1}])")),
              testing::ElementsAre(TTextMap{{L"Index", L"0"},
                                            {L"Main", L"false"},
                                            {L"Model", L"WDC WD2500JS-75NCB3"},
                                            {L"Size", L"250059350016"},
                                            {L"MediaType", L"Fixed hard disk media"},
                                            {L"SerialNumber", L"WD-WCANKH572006"},
                                            // The storage classes trim the serial number, WMI does not.
                                            {L"DiskMediaType", L"0"},
                                            {L"PowerOnHours", L"6626"},
                                            {L"Temperature", L"30"},
                                            {L"BufferSize", L"8388608"},
                                            {L"PowerOnCount", L"598"},
                                            {L"InterfaceType", L"SATA"},
                                            {L"TransferMode", L"600"},
                                            {L"RotationRate", L"7200 RPM"}},
                                   TTextMap{{L"Index", L"1"},
                                            {L"Main", L"true"},
                                            {L"Model", L"NVMe"},
                                            {L"MediaType", L"Fixed hard disk media"},
                                            {L"SerialNumber", L"O'Neil\\1"},
                                            {L"DiskMediaType", L"4"},
                                            {L"PowerOnHours", L"-1"},
                                            {L"Temperature", L"41"},
                                            {L"BufferSize", L"0"},
                                            {L"PowerOnCount", L"0"},
                                            {L"InterfaceType", L"SCSI"}}));
}

TEST(DiskDriveReader, ASystemVolumeOnTwoDisksListsNoDisk) {
  EXPECT_THAT(ReadDisks(TwoDisks(R"([{"disk": 0}, {"disk": 1}])")), testing::IsEmpty());
}

// A drive that refuses ATA pass-through still identifies through the SMART interface; one that refuses
// SMART keeps its IDENTIFY values. Without its storage entry, or without WMI's namespace, its temperature
// is unknown.
TEST(DiskDriveReader, ARefusedRequestOrAMissingEntryLeavesItsDefaults) {
  const struct {
    const char* failures;
    const wchar_t *powerOnHours, *temperature;
  } cases[] = {
      {R"([{"call": "DeviceIoControl", "subject": "0x4D02C"}])", L"6626", L"30"},
      {R"([{"call": "DeviceIoControl", "subject": "0x7C088"}])", L"-1", L"30"},
      {R"([{"call": "IWbemClassObject::Get", "subject": "InstanceName"}])", L"6626", L"0"},
      {R"([{"call": "IWbemClassObject::Get", "subject": "VendorSpecific"}])", L"6626", L"0"},
      {R"([{"call": "IWbemLocator::ConnectServer", "subject": "wmi"}])", L"6626", L"0"},
      // The session goes on without its blanket; the storage driver's query does not.
      {R"([{"call": "CoSetProxyBlanket"}])", L"6626", L"0"},
  };
  for (const auto& check : cases) {
    const auto disks = ReadDisks(TwoDisks(R"([{"disk": 1}])", check.failures));
    ASSERT_EQ(disks.size(), 2u) << check.failures;
    EXPECT_EQ(disks[0].at(L"RotationRate"), L"7200 RPM") << check.failures;
    EXPECT_EQ(disks[0].at(L"PowerOnHours"), check.powerOnHours) << check.failures;
    EXPECT_EQ(disks[0].at(L"Temperature"), check.temperature) << check.failures;
  }
}

}  // namespace
