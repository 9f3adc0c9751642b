#include <gmock/gmock.h>

#include "Common/suite/HostServices.h"
#include "plugin/report/MemoryReport.h"
#include "tests/plugin/report/MachineReport.h"
#include "tests/support/FakeHostServices.h"

namespace {

// A host whose section "Hardware" is the given text; null is a section that it does not have.
class CConfigHost : public IPluginHost {
 public:
  explicit CConfigHost(const char* hardware) : m_hardware(hardware) {}
  IPlugin* FindPlugin(const wchar_t*) override { return nullptr; }
  const char* GetConfigSection(const char* name) override {
    return std::string_view(name) == "Hardware" ? m_hardware : nullptr;
  }

 private:
  const char* m_hardware;
};

TMemoryModule Module(uint64_t capacity, uint64_t slotCapacity, bool onBoard, const wchar_t* maker = L"Samsung",
                     const wchar_t* locator = L"DIMM0") {
  TMemoryModule module;
  module.capacity = capacity;
  module.slotCapacity = slotCapacity;
  module.onBoard = onBoard;
  module.manufacturer = maker;
  module.deviceLocator = locator;
  module.typeName = L"DDR4";
  return module;
}

// What a receiver reads of a memory item: maker, locator, type, capacity, slot capacity, on-board.
using TShown = std::tuple<CStringW, CStringW, CStringW, CStringW, CStringW, CStringW>;

std::vector<TShown> Shown(const CHardwareInfoResponse& response) {
  std::vector<TShown> shown;
  for (const auto& item : response.memories) {
    const TMemoryItem& m = *item;
    shown.emplace_back(m[TMemoryItem::kMaker].value, m[TMemoryItem::kDeviceLocator].value, m[TMemoryItem::kType].value,
                       m[TMemoryItem::kCapacity].value, m[TMemoryItem::kSlotCapacity].value,
                       m[TMemoryItem::kOnBoard].value);
  }
  return shown;
}

CHardwareInfoResponse Fill(std::vector<TMemoryModule> modules, const CStringW& model = L"",
                           IPluginHost* host = nullptr) {
  MemoryInformationResponse memory;
  memory.modules = std::move(modules);
  CHardwareInfoResponse response;
  FillMemoryItems(memory, model, host, response);
  return response;
}

TEST(MemoryReport, TurnsEveryModuleIntoAnItemAndAddsThemUp) {
  TMemoryModule first = Module(8, 16, false, L"Samsung", L"ChannelA-DIMM0");
  first.speed = 3200;
  first.configuredClockSpeed = 2933;
  first.dataWidth = 64;
  const CHardwareInfoResponse response = Fill({first, Module(8, 99, true), Module(16, 8, false), Module(0, 16, false)});

  ASSERT_EQ(response.memories.size(), 4u);
  EXPECT_EQ(PairsOf(*response.memories[0]), (TPairs{{L"", L""},
                                                    {L"", L"Samsung"},
                                                    {L"", L"ChannelA-DIMM0"},
                                                    {L"", L"DDR4"},
                                                    {L"", L"8"},
                                                    {L"", L"64"},
                                                    {L"", L"3200"},
                                                    {L"", L"2933"},
                                                    {L"", L""},
                                                    {L"", L"16"},
                                                    {L"", L"0"}}));
  // Soldered memory fills its slot exactly; a module is never larger than its slot.
  EXPECT_EQ(Shown(response)[1], (TShown{L"Samsung", L"DIMM0", L"DDR4", L"8", L"8", L"1"}));
  EXPECT_EQ(Shown(response)[2], (TShown{L"Samsung", L"DIMM0", L"DDR4", L"16", L"16", L"0"}));
  EXPECT_EQ(Shown(response)[3], (TShown{L"Samsung", L"DIMM0", L"DDR4", L"0", L"16", L"0"}));
  EXPECT_EQ(response.summary.memory, L"32 GB");
  EXPECT_EQ(response.summary.cpu, L"");

  const CHardwareInfoResponse none = Fill({});
  EXPECT_TRUE(none.memories.empty());
  EXPECT_EQ(none.summary.memory, L"");
}

TEST(MemoryReport, ShowsTheMakersOwnCodesByName) {
  const std::pair<const wchar_t*, const wchar_t*> makers[] = {
      {L"0820", L"Ostrel"},     {L"08c8", L"Ostrel"}, {L"uNKNOWN", L"Ostrel"}, {L"未知", L"Ostrel"},
      {L"0710", L"King Tiger"}, {L"0710 ", L"0710 "}, {L"Micron", L"Micron"},  {L"", L""},
  };
  for (const auto& [reported, shown] : makers) {
    const CHardwareInfoResponse response = Fill({Module(8, 8, false, reported)});
    EXPECT_EQ((*response.memories[0])[TMemoryItem::kMaker].value, shown) << testing::PrintToString(reported);
  }
}

TEST(MemoryReport, TheHostCorrectsTheModulesOfItsModel) {
  const auto unchanged = std::vector<TShown>{{L"Samsung", L"DIMM0", L"DDR4", L"8", L"16", L"0"},
                                             {L"Micron", L"DIMM1", L"DDR4", L"8", L"16", L"0"}};
  struct TCase {
    const char* section;
    const wchar_t* model;
    std::vector<TShown> shown;
    const wchar_t* summary;
  } const cases[] = {
      {R"({"MemRevisionList": [{"brand": "SOLA 14", "slotsnum": 1}]})", L" sola 14 ", {unchanged[0]}, L"8 GB"},
      {R"({"MemRevisionList": [{"brand": "Other", "slotsnum": 0},
                               {"brand": "SOLA 14", "onboard": [true], "memsize": [4], "maxmemsize": [2, 32, 64],
                                "manufacturer": ["金士顿"], "deviceLocator": ["板载"], "memtype": "LPDDR4"},
                               {"brand": "SOLA 14", "slotsnum": 0}]})",
       L"SOLA 14",
       {{L"金士顿", L"板载", L"LPDDR4", L"4", L"4", L"1"}, {L"Micron", L"DIMM1", L"LPDDR4", L"8", L"32", L"0"}},
       L"12 GB"},
      // Entries and members of another type are passed over.
      {R"({"MemRevisionList": [{"brand": "SOLA 14", "onboard": [1, true], "memsize": ["8", 2], "slotsnum": "1",
                                "manufacturer": "Kingston", "memtype": 4}]})",
       L"SOLA 14",
       {unchanged[0], {L"Micron", L"DIMM1", L"DDR4", L"2", L"2", L"1"}},
       L"10 GB"},
      {R"({"MemRevisionList": [{"brand": "SOLA 14", "slotsnum": 5}]})", L"SOLA 14", unchanged, L"16 GB"},
      {R"({"MemRevisionList": [{"brand": "SOLA 14", "slotsnum": 0}]})", L"SOLA 14", {}, L""},
      {R"({"MemRevisionList": [{"brand": "SOLA 14", "slotsnum": -1}]})", L"SOLA 14", {}, L""},
      // None of these applies a correction.
      {R"({"MemRevisionList": [{"brand": "SOLA 15", "slotsnum": 0}]})", L"SOLA 14", unchanged, L"16 GB"},
      {R"({"MemRevisionList": [{"brand": "Invalid", "slotsnum": 0}]})", L"INVALID", unchanged, L"16 GB"},
      {R"({"MemRevisionList": [{"brand": "", "slotsnum": 0}]})", L"", unchanged, L"16 GB"},
      {R"({"MemRevisionList": {"brand": "SOLA 14", "slotsnum": 0}})", L"SOLA 14", unchanged, L"16 GB"},
      {R"({"MemRevisionList": [{"brand": "SOLA 14", "slotsnum": 0})", L"SOLA 14", unchanged, L"16 GB"},
      {nullptr, L"SOLA 14", unchanged, L"16 GB"},
  };
  for (const TCase& test : cases) {
    CConfigHost host(test.section);
    const CHardwareInfoResponse response =
        Fill({Module(8, 16, false), Module(8, 16, false, L"Micron", L"DIMM1")}, test.model, &host);
    EXPECT_EQ(Shown(response), test.shown) << (test.section ? test.section : "no section");
    EXPECT_EQ(response.summary.memory, test.summary) << (test.section ? test.section : "no section");
  }
  const CHardwareInfoResponse withoutHost = Fill({Module(8, 16, false)}, L"SOLA 14", nullptr);
  EXPECT_EQ(Shown(withoutHost), std::vector<TShown>{unchanged[0]});
}

TEST(MemoryReport, TheParameterOrTheBuiltInListNamesTheMemoryFactorModels) {
  CSimulatedMachine machine(R"({"wmi": {"root\\cimv2": {"Win32_BIOS": [{"Manufacturer": "OSTREL"}],
      "Win32_ComputerSystemProduct": [{"Name": "Lumo Slim 9 14IAP", "Version": "Lumo Slim 9 14IAP", "Vendor": "OSTREL"}]}}})");
  machine.Attach(GetModuleHandleW(nullptr));
  const std::pair<const char*, bool> cases[] = {{"", true}, {"abc;xyz", false}, {"*.*", true}, {"x;SLIM 9", true}};
  for (const auto& [parameter, listed] : cases) {
    CFakeHostServices host;
    host.parameters["MemoryFactorMT"] = parameter;
    g_pHostServices = &host;
    EXPECT_EQ(IsMemoryFactorModel(), listed) << parameter;
    g_pHostServices = nullptr;
  }
}

// The laptop's soldered module fills its slot; the empty slot shows its share of the array.
TEST(MemoryReport, AnswersGetMemoryInfoForTheLaptopThroughTheDll) {
  const CLoadedPlugin plugin;
  const auto machine = AttachShippedMachine(plugin, L"laptop");
  const std::vector<TShown> laptop = {{L"Samsung", L"Controller0-ChannelA", L"DDR4", L"8", L"8", L"1"},
                                      {L"", L"", L"", L"0", L"16", L"0"}};
  struct TCase {
    const char* section;
    std::vector<TShown> shown;
  } const cases[] = {
      {nullptr, laptop},
      {R"({"MemRevisionList": [{"brand": "sola 14 GEN 3", "slotsnum": 1}]})", {laptop[0]}},
  };
  for (const TCase& test : cases) {
    CConfigHost host(test.section);
    plugin->m_host = &host;
    const std::unique_ptr<CResponse> response(
        plugin->HandleAppRequest(MakeRequest(L"Get-MemoryInfo").release(), nullptr, 0));
    plugin->m_host = nullptr;
    ASSERT_NE(response, nullptr);
    const auto& memory = static_cast<const CHardwareInfoResponse&>(*response);
    EXPECT_EQ(memory.category, Memory_Item);
    EXPECT_EQ(Shown(memory), test.shown);
    EXPECT_EQ(memory.summary.memory, L"8 GB");
  }
}

}  // namespace
