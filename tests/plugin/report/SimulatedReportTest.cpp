#include <gmock/gmock.h>

#include "tests/plugin/report/MachineReport.h"

namespace {

// A card reader ahead of two fixed disks, one of which has no size, and a board whose firmware could fill
// neither its product nor its serial number. No volume but C: lies on a disk, and C: on disk 0.
constexpr char kMachine[] = R"({"wmi": {"root\\cimv2": {
  "Win32_DiskDrive": [
    {"Index": 1, "Model": "Card reader", "MediaType": "Removable Media", "Size": "31914983424",
     "DeviceID": "\\\\.\\PHYSICALDRIVE1", "InterfaceType": "USB"},
    {"Index": 0, "Model": "NVMe SSD", "MediaType": "Fixed hard disk media", "Size": "512110190592",
     "DeviceID": "\\\\.\\PHYSICALDRIVE0", "InterfaceType": "SCSI", "SerialNumber": "  S1A2 "},
    {"Index": 2, "Model": "Data", "MediaType": "Fixed hard disk media", "DeviceID": "\\\\.\\PHYSICALDRIVE2",
     "InterfaceType": "IDE", "SerialNumber": null}],
  "Win32_BaseBoard": [{"Manufacturer": "OSTREL", "Product": "INVALID", "SerialNumber": "INVALID"}],
  "Win32_BIOS": [{"Manufacturer": "OSTREL", "SMBIOSBIOSVersion": "M3JKT3AA",
                  "ReleaseDate": "20221108000000.000000+000", "SerialNumber": "MJ0ABCDE"}]}}})";

TEST(SimulatedReport, ReportsTheFixedDisksAndTheBoardOfTheMachine) {
  const CLoadedPlugin plugin;
  const TResponses responses = AskOn(plugin, kMachine);
  ASSERT_EQ(responses.size(), 9u);

  const CHardwareInfoResponse& disks = Category(responses, Disk_Item);
  ASSERT_EQ(disks.disks.size(), 2u);
  const TDiskItem& system = *disks.disks[0];
  EXPECT_EQ(PairOf(system[TDiskItem::kModel]), (TPair{L"名称", L"NVMe SSD"}));
  EXPECT_EQ(system[TDiskItem::kShownSize].value, L"476.94 GB");
  EXPECT_EQ(system[TDiskItem::kInterfaceType].value, L"PCI-E");
  EXPECT_EQ(system[TDiskItem::kSerialNumber].value, L"S1A2");
  EXPECT_EQ(system[TDiskItem::kPowerOnTime].value, L"");  // The drive did not answer.
  EXPECT_EQ(system[TDiskItem::kTemperature].value, L"0");
  EXPECT_EQ(std::tie(system.isSystemDisk, system.mediaType), std::tuple(1, 0));
  EXPECT_EQ(disks.summary.disk, L"NVMe SSD (512 GB) ");

  const TDiskItem& data = *disks.disks[1];
  EXPECT_EQ(PairsOf(data), (TPairs{{L"名称", L"Data"},
                                   {L"容量", L"0 GB"},
                                   {L"容量Byte", L""},
                                   {L"系统显示容量", L"0.00 GB"},
                                   {L"系统显示容量Byte", L""},
                                   {L"缓存", L"0"},
                                   {L"转速", L""},
                                   {L"接口类型", L"IDE"},
                                   {L"传输速度", L""},
                                   {L"已用时间", L""},
                                   {L"序列号", L""},
                                   {L"温度", L"0"},
                                   {L"使用率", L""},
                                   {L"硬盘使用量", L"0.00 GB"},
                                   {L"硬盘使用量Byte", L"0"}}));
  EXPECT_EQ(data.isSystemDisk, 0);

  const CHardwareInfoResponse& board = Category(responses, MainBoard_Item);
  ASSERT_EQ(board.boards.size(), 2u);
  EXPECT_EQ(PairsOf(*board.boards[0]), (TPairs{{L"主板名称", L"OSTREL "},
                                               {L"品牌", L"OSTREL"},
                                               {L"型号", L""},
                                               {L"序列号", L"MJ0ABCDE"},
                                               {L"主板温度", L""},
                                               {L"品牌", L"OSTREL"},
                                               {L"版本", L"M3JKT3AA"},
                                               {L"发行日期", L"2022-11-08"}}));
  EXPECT_EQ(board.summary.mainBoard, L"OSTREL ");

  // The machine has no processor: the category answers all the same, with nothing in it.
  EXPECT_TRUE(Category(responses, CPU_Item).cpus.empty());
}

TEST(SimulatedReport, GivesTheRealTimeStateOfTheSystemDisk) {
  const CLoadedPlugin plugin;
  const TResponses responses = AskOn(plugin, kMachine, L"Get-RealTimeState");
  ASSERT_EQ(responses.size(), 1u);
  const TDiskRealTimeInfo& state = static_cast<const CRealTimeStateResponse&>(*responses[0]).disk;
  EXPECT_EQ(std::tie(state.totalSize, state.powerOnHours, state.temperature),
            std::tuple(CStringW(L"476.94 GB"), CStringW(L""), CStringW(L"0")));
  EXPECT_NE(state.usedRatio, L"");
}

}  // namespace
