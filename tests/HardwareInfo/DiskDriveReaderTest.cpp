#include <gtest/gtest.h>

#include "HardwareInfo/AtaSmartReader.h"
#include "HardwareInfo/SystemResourceRetrieval.h"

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

}  // namespace
