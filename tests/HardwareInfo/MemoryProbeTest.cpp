#include <cstring>

#include <gmock/gmock.h>

#include "Common/identity/SmbiosFirmware.h"
#include "Common/suite/HostServices.h"
#include "HardwareInfo/MachinePatterns.h"
#include "HardwareInfo/MemoryDevices.h"
#include "HardwareInfo/MemoryProbe.h"
#include "HardwareInfo/MemorySlots.h"
#include "tests/Common/identity/SmbiosFixture.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SimulatedMachine.h"

namespace {

using TModule = std::tuple<uint64_t, std::wstring, std::wstring, uint64_t, std::wstring, uint32_t, uint32_t, uint16_t,
                           bool>;  // capacity, locator, maker, slot capacity, type, speeds, width, on-board

TModule Fields(const TMemoryModule& m) {
  return {m.capacity, m.deviceLocator,        m.manufacturer, m.slotCapacity, m.typeName,
          m.speed,    m.configuredClockSpeed, m.dataWidth,    m.onBoard};
}

std::vector<TModule> Fields(const std::vector<TMemoryModule>& modules) {
  std::vector<TModule> fields;
  fields.reserve(modules.size());
  for (const TMemoryModule& module : modules) fields.push_back(Fields(module));
  return fields;
}

TModule EmptySlot(uint64_t slotCapacity) { return {0, L"", L"", slotCapacity, L"", 0, 0, 0, false}; }

std::string Hex(const TBytes& bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const uint8_t byte : bytes) hex += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  return hex;
}

// A machine with these Win32_PhysicalMemory objects, one array of `slots` slots and 32 GB, and 24 GB
// installed; `more` adds members.
std::string MemoryMachine(std::string_view modules, int slots, std::string_view more = "") {
  return R"({"wmi": {"root\\cimv2": {"Win32_PhysicalMemory": [)" + std::string(modules) +
         R"(], "Win32_PhysicalMemoryArray": [{"MaxCapacity": 33554432, "MemoryDevices": )" + std::to_string(slots) +
         R"(}]}}, "installedMemoryKb": 25165824)" + std::string(more) + "}";
}

struct TProbeResult {
  int result;
  MemoryInformationResponse memory;
};

TProbeResult Probe(bool useSmbios) {
  TProbeResult probe;
  probe.result = QueryMemoryInformation(probe.memory, useSmbios);
  return probe;
}

TEST(MemoryProbe, ReadsTheShippedMachines) {
  {
    // The soldered module is on-board by its blank serial number and by its SMBIOS form factor alike;
    // the older rule gives both slots half of 32 GB.
    const CAttachedMachine laptop(SourcePath(L"tests\\machines\\laptop.json"));
    const TProbeResult probe = Probe(true);
    EXPECT_EQ(probe.result, kMemoryProbeDone);
    EXPECT_EQ(probe.memory.installedCapacity, 8u);
    EXPECT_EQ(probe.memory.maximumCapacity, 32u);
    EXPECT_THAT(Fields(probe.memory.modules),
                testing::ElementsAre(TModule{8, L"Controller0-ChannelA", L"Samsung", 16, L"DDR4", 3200, 3200, 64, true},
                                     EmptySlot(16)));
  }
  {
    // WMI lists the modules of slots 1 and 3 first; slots are counted by position all the same.
    const CAttachedMachine desktop(SourcePath(L"tests\\machines\\desktop.json"));
    const TProbeResult probe = Probe(false);
    EXPECT_EQ(probe.result, kMemoryProbeDone);
    EXPECT_EQ(probe.memory.installedCapacity, 16u);
    EXPECT_EQ(probe.memory.maximumCapacity, 128u);
    EXPECT_THAT(Fields(probe.memory.modules),
                testing::ElementsAre(TModule{8, L"DIMM1", L"Samsung", 32, L"DDR4", 3200, 3200, 64, false},
                                     TModule{8, L"DIMM3", L"Samsung", 32, L"DDR4", 3200, 3200, 64, false},
                                     EmptySlot(32), EmptySlot(32)));
  }
}

TEST(MemoryProbe, ReadsEachPropertyOrItsDefault) {
  const CAttachedMachine machine(MemoryMachine(
      R"({"SMBIOSMemoryType": 26, "MemoryType": 24, "Capacity": "17179869184", "Manufacturer": "0443",
          "DeviceLocator": "DIMM A", "SerialNumber": "12345678", "DataWidth": 65600, "Speed": 2666,
          "ConfiguredClockSpeed": 2400},
         {"MemoryType": 24, "Capacity": "  8589934592 bytes", "Manufacturer": "", "SerialNumber": "00000000"},
         {"SMBIOSMemoryType": 40, "Capacity": "18446744073709551616", "SerialNumber": "A1B2C3"},
         {"SMBIOSMemoryType": null, "MemoryType": 27, "Capacity": 5, "SerialNumber": "9"},
         {"SMBIOSMemoryType": 23, "Capacity": "18446744073709551615", "SerialNumber": " -0x1"},
         {"SMBIOSMemoryType": "DDR4", "MemoryType": 30, "SerialNumber": "-3"},
         {"Manufacturer": "Micron", "SerialNumber": ""})",
      0));
  const TProbeResult probe = Probe(false);
  EXPECT_EQ(probe.result, kMemoryProbeDone);
  EXPECT_THAT(Fields(probe.memory.modules),
              testing::ElementsAre(TModule{16, L"DIMM A", L"Ramaxel", 0, L"DDR4", 2666, 2400, 64, false},
                                   TModule{8, L"未知", L"未知", 0, L"DDR3", 0, 0, 0, true},
                                   TModule{0, L"未知", L"未知", 0, L"未知", 0, 0, 0, true},
                                   TModule{0, L"未知", L"未知", 0, L"LPDDR", 0, 0, 0, true},
                                   TModule{17179869183, L"未知", L"未知", 0, L"", 0, 0, 0, true},
                                   TModule{0, L"未知", L"未知", 0, L"LPDDR4", 0, 0, 0, true},
                                   TModule{0, L"未知", L"Micron", 0, L"未知", 0, 0, 0, false}));
  EXPECT_EQ(probe.memory.maximumCapacity, 32u);
  EXPECT_EQ(probe.memory.installedCapacity, 24u);
}

TBytes MemoryDevice(uint8_t formFactor, std::string_view locator) {
  TBytes formatted(0x1C - 4);
  formatted[kMemoryDeviceFormFactor - 4] = formFactor;
  formatted[kMemoryDeviceLocator - 4] = 1;
  return SmbiosStructure(kSmbiosMemoryDevice, formatted, {locator, "BANK 0"});
}

TEST(MemoryProbe, TheSmbiosFormFactorAtTheSameLocatorDecidesWhenAskedFor) {
  const TBytes smbios = SmbiosTableBytes({
      MemoryDevice(kFormFactorSodimm, "channela-dimm0"),
      MemoryDevice(kFormFactorRowOfChips, "CHANNELB-DIMM0"),
      MemoryDevice(0x09, "Slot C"),  // a DIMM says nothing about soldering: the next one decides
      MemoryDevice(kFormFactorSodimm, "Slot C"),
      MemoryDevice(kFormFactorRowOfChips, "Slot D"),
      SmbiosEndOfTable(),
  });
  const CAttachedMachine machine(MemoryMachine(R"({"DeviceLocator": "ChannelA-DIMM0", "SerialNumber": "00000000"},
                                                  {"DeviceLocator": "ChannelB-DIMM0", "SerialNumber": "1234"},
                                                  {"DeviceLocator": "Slot C", "SerialNumber": "0"},
                                                  {"DeviceLocator": "Slot D ", "SerialNumber": "1"})",
                                               0, R"(, "smbios": ")" + Hex(smbios) + R"(")"));
  const auto onBoard = [](bool useSmbios) {
    std::vector<bool> flags;
    for (const TMemoryModule& module : Probe(useSmbios).memory.modules) flags.push_back(module.onBoard);
    return flags;
  };
  EXPECT_THAT(onBoard(false), testing::ElementsAre(true, false, true, false));
  EXPECT_THAT(onBoard(true), testing::ElementsAre(false, true, false, false));
}

TEST(MemoryProbe, AParameterChoosesTheMachinesThatSpreadAroundOnBoardMemory) {
  // Without a model the machine type is empty, which ".*" matches in full and the built-in list does not.
  const CAttachedMachine machine(MemoryMachine(R"({"Capacity": "8589934592", "SerialNumber": "00000000"},
                                                  {"Capacity": "8589934592", "SerialNumber": "1"})",
                                               2));
  struct TCase {
    const char* patterns;
    uint64_t secondSlot;
  } const cases[] = {{"", 16}, {"[", 16}, {"[;.*", 24}, {".*", 24}};
  for (const TCase& test : cases) {
    CFakeHostServices host;
    host.parameters["MemoryMachineMachRegex"] = test.patterns;
    g_pHostServices = &host;
    const TProbeResult probe = Probe(false);
    g_pHostServices = nullptr;
    ASSERT_EQ(probe.memory.modules.size(), 2u) << test.patterns;
    EXPECT_EQ(probe.memory.modules[1].slotCapacity, test.secondSlot) << test.patterns;
  }
}

TEST(MemoryProbe, AFailedStepEndsTheProbeWithItsResult) {
  constexpr char kModules[] = R"({"Capacity": "8589934592"}, {"Capacity": "17179869184"})";
  struct TCase {
    const char* failure;
    int result;
    size_t modules;
  } const cases[] = {
      {R"({"call": "CoCreateInstance", "subject": "WbemLocator"})", kMemoryProbeNoLocator, 0},
      {R"({"call": "IWbemLocator::ConnectServer"})", kMemoryProbeNotConnected, 0},
      {R"({"call": "CoSetProxyBlanket"})", kMemoryProbeNoProxyBlanket, 0},
      {R"({"call": "IWbemServices::ExecQuery", "subject": "Win32_PhysicalMemory"})", kMemoryProbeModulesFailed, 0},
      // The modules read stay, without slot capacities.
      {R"({"call": "IWbemServices::ExecQuery", "subject": "Win32_PhysicalMemoryArray"})", kMemoryProbeArraysFailed, 2},
  };
  for (const TCase& test : cases) {
    const CAttachedMachine machine(MemoryMachine(kModules, 4, R"(, "failures": [)" + std::string(test.failure) + "]"));
    const TProbeResult probe = Probe(true);
    EXPECT_EQ(probe.result, test.result) << test.failure;
    EXPECT_EQ(probe.memory.installedCapacity, 24u) << test.failure;  // from the firmware, before anything fails
    EXPECT_EQ(probe.memory.modules.size(), test.modules) << test.failure;
    for (const TMemoryModule& module : probe.memory.modules) EXPECT_EQ(module.slotCapacity, 0u);
  }
}

TEST(MemoryProbe, WithoutTheFirmwaresFigureTheModulesAreAddedUp) {
  const CAttachedMachine machine(MemoryMachine(R"({"Capacity": "8589934592"}, {"Capacity": "17179869184"})", 2,
                                               R"(, "failures": [{"call": "GetPhysicallyInstalledSystemMemory"}])"));
  EXPECT_EQ(Probe(true).memory.installedCapacity, 24u);
}

// Wine's WMI knows one module as large as the memory, but no memory array; its SMBIOS table has no
// memory devices, so the form factors change nothing.
TEST(MemoryProbe, ReadsWinesMemory) {
  const TProbeResult probe = Probe(true);
  EXPECT_EQ(probe.result, kMemoryProbeDone);
  ASSERT_EQ(probe.memory.modules.size(), 1u);
  const TMemoryModule& module = probe.memory.modules[0];
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  EXPECT_EQ(module.capacity, status.ullTotalPhys >> 30);
  EXPECT_EQ(module.deviceLocator, L"DIMM 0");
  EXPECT_EQ(module.slotCapacity, 0u);
  EXPECT_EQ(probe.memory.maximumCapacity, 0u);
  EXPECT_GT(probe.memory.installedCapacity, 0u);
  EXPECT_EQ(Probe(false).memory.modules[0].onBoard, module.onBoard);
}

// Tables of the rules: the machine's array capacity (GB) and slots, its modules as (capacity, on-board),
// and the slot capacities that result.
struct TSpreadCase {
  uint64_t arrayCapacity;
  uint32_t slots;
  std::vector<std::pair<uint64_t, bool>> modules;
  std::vector<uint64_t> slotCapacities;
  uint32_t onBoard = 0;
};

std::vector<uint64_t> Spread(const TSpreadCase& test, bool aroundOnBoard, uint32_t* onBoard = nullptr) {
  std::vector<TMemoryModule> modules;
  for (const auto& [capacity, soldered] : test.modules) {
    TMemoryModule& module = modules.emplace_back();
    module.capacity = capacity;
    module.slotCapacity = 99;
    module.onBoard = soldered;
  }
  if (aroundOnBoard) {
    *onBoard = SpreadSlotsAroundOnBoard(modules, test.arrayCapacity, test.slots);
  } else {
    SpreadSlotsEvenly(modules, test.arrayCapacity, test.slots);
  }
  std::vector<uint64_t> slotCapacities;
  slotCapacities.reserve(modules.size());
  for (const TMemoryModule& module : modules) slotCapacities.push_back(module.slotCapacity);
  return slotCapacities;
}

TEST(MemorySlots, EveryRowOfTheOlderRuleGetsAnEqualShare) {
  const TSpreadCase cases[] = {
      {32, 2, {{8, false}, {8, true}}, {16, 16}},
      {32, 4, {{8, false}}, {8, 8, 8, 8}},
      {32, 3, {{8, false}}, {10, 10, 10}},
      {32, 1, {{8, false}, {8, false}}, {32, 99}},  // a module beyond the slots keeps what it had
      {32, 0, {{8, false}}, {99}},
  };
  for (const TSpreadCase& test : cases) EXPECT_EQ(Spread(test, false), test.slotCapacities) << test.slots;
}

TEST(MemorySlots, TheNewerRuleSharesWhatOnBoardMemoryLeaves) {
  const TSpreadCase cases[] = {
      {32, 2, {{8, true}, {8, false}}, {8, 24}, 1},
      {32, 2, {{8, false}, {8, false}}, {16, 16}, 0},
      {32, 4, {{8, true}}, {8, 8, 8, 8}, 1},
      {32, 2, {{8, true}, {16, true}}, {8, 16}, 2},  // no slot left to share: (32 - 24) / 2 would go to none
      {16, 2, {{8, true}, {8, true}, {4, true}}, {8, 8, 99}, 2},
      // More soldered than the firmware says the array holds: the empty slot gets nothing, not 2^64 - 24.
      {16, 2, {{40, true}}, {40, 0}, 1},
      {32, 0, {{8, true}}, {99}, 0},
  };
  for (const TSpreadCase& test : cases) {
    uint32_t onBoard = 0;
    EXPECT_EQ(Spread(test, true, &onBoard), test.slotCapacities) << test.arrayCapacity << "/" << test.slots;
    EXPECT_EQ(onBoard, test.onBoard);
  }
}

TEST(MachinePatterns, MatchTheWholeTextAgainstAnyPieceOfTheList) {
  struct TCase {
    const wchar_t* patterns;
    const wchar_t* text;
    bool ignoreCase;
    bool matches;
  } const cases[] = {
      {kOnBoardSlotMachines, L"BrightU QC 2019 Pro", true, true},
      {kOnBoardSlotMachines, L"BrightU QC 2019 Pro", false, false},
      {kOnBoardSlotMachines, L"brightu 2019 qc", true, false},
      {L"SOLA", L"SOLA 14", true, false},       // a full match, not a search
      {L";;(;SOLA.*", L"sola 14", true, true},  // an invalid piece and empty ones match nothing
      {L"(", L"(", true, false},
      {L"", L"", true, false},
      {L"笔记本.*", L"笔记本 14", true, true},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(MatchesAnyPattern(test.patterns, test.text, L";", test.ignoreCase), test.matches)
        << testing::PrintToString(std::wstring(test.patterns)) << " "
        << testing::PrintToString(std::wstring(test.text));
  }
}

TEST(MemoryDevices, TheFirstEightMemoryDevicesAndTheirTexts) {
  std::vector<TBytes> structures;
  for (int i = 0; i < 10; ++i) {
    structures.push_back(SmbiosStructure(kSmbiosMemoryDevice, TBytes(0x0C), {"DIMM" + std::to_string(i)}));
    structures.push_back(SmbiosStructure(kSmbiosSystemInformation, {}, {}));
  }
  TBytes raw = SmbiosTableBytes({});
  for (const TBytes& structure : structures) raw.insert(raw.end(), structure.begin(), structure.end());
  const uint32_t length = static_cast<uint32_t>(raw.size() - 8);
  std::memcpy(raw.data() + 4, &length, sizeof length);

  const TSmbiosTable table = ParseSmbiosTable(raw);
  const auto devices = FindSmbiosMemoryDevices(table);
  ASSERT_EQ(devices.size(), kMaxMemoryDevices);
  EXPECT_EQ(GetSmbiosStringW(*devices[0], 1), L"DIMM0");
  EXPECT_EQ(GetSmbiosStringW(*devices[7], 1), L"DIMM7");
  // Too short for a locator: its number reads as 0.
  EXPECT_EQ(GetSmbiosStringW(*devices[7], devices[7]->Byte(kMemoryDeviceLocator)), L"Null String");
  EXPECT_EQ(GetSmbiosStringW(*devices[7], 2), L"Null String");
  EXPECT_EQ(GetSmbiosStringW(table.structures[1], 1), L"Null String");
  EXPECT_TRUE(FindSmbiosMemoryDevices(ParseSmbiosTable({})).empty());
}

TEST(MemoryDevices, TextsAreInTheOemCodePage) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "written for code page 437";
  const auto raw = SmbiosTableBytes({SmbiosStructure(17, {}, {"M\x82moire"})});  // Outlives the table.
  const TSmbiosTable table = ParseSmbiosTable(raw);
  ASSERT_EQ(table.structures.size(), 1u);
  EXPECT_EQ(GetSmbiosStringW(table.structures[0], 1), L"Mémoire");
}

TEST(MemoryDevices, WinesTableHasNone) {
  const std::vector<uint8_t> raw = ReadSmbiosFirmwareTable();
  const TSmbiosTable table = ParseSmbiosTable(raw);
  EXPECT_NE(table.Find(kSmbiosSystemInformation), nullptr);
  EXPECT_TRUE(FindSmbiosMemoryDevices(table).empty());
}

}  // namespace
