#include <gmock/gmock.h>

#include "Common/system/ModulePath.h"
#include "HardwareInfo/BatteryProbe.h"
#include "HardwareInfo/SystemResourceRetrieval.h"
#include "PluginApi/Messages.h"
#include "tests/support/ShimModule.h"
#include "tests/support/SimulatedMachine.h"

namespace {

// The properties of every battery in the cursor.
std::vector<TTextMap> Batteries(CResourceIterator* cursor) {
  std::vector<TTextMap> batteries;
  if (!cursor) return batteries;
  while (cursor->MoveNext()) {
    TTextMap properties;
    for (const wchar_t* name :
         {L"Manufacture", L"FullChargedCapacity", L"DesignCapacity", L"BatteryDepletion", L"Capacity", L"Temperature",
          L"SerialNumber", L"Voltage", L"CycleCount", L"ManufactureDate", L"Chemistry", L"Product", L"PowerState",
          L"Percentage", L"BatteryLifeTime"}) {
      const CStringW value = cursor->GetValue(name);
      if (!value.IsEmpty()) properties[name] = value;
    }
    batteries.push_back(std::move(properties));
  }
  return batteries;
}

TTextMap Properties(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> pairs) {
  TTextMap properties;
  for (const auto& [name, value] : pairs) properties[name] = value;
  return properties;
}

class BatteryProbe : public testing::Test {
 protected:
  // The machine is put under this program, which holds the probe.
  void UseMachine(const std::string& json) {
    m_machine.reset();  // One at a time.
    m_machine = std::make_unique<CAttachedMachine>(json);
  }

  // Where the wrapper DLL allows it, the power plug-in beside the executable answers per battery.
  static void InstallPowerPlugin(int isTdw, const CStringW& folder = GetExeFolder()) {
    Json::Value shim;
    shim["isTdw"] = isTdw;
    InstallShimModule(shim);
    InstallStandIn(L"KrestPowerPlugin.dll", folder + L"Modules\\");
    PutFile(folder + L"Modules\\KrestPowerPlugin.json",
            R"({"batteries": [{"cycleCount": 321, "date": "2022-03-14"}, {"cycleCount": 7, "date": "2021-01-02"}]})");
  }

  CSystemResourceRetrieval m_session;
  std::unique_ptr<CAttachedMachine> m_machine;
};

constexpr char kTwoBatteries[] = R"({
  "batteries": [
    {"manufacturer": "SMP", "uniqueId": "5B10W13975SMP", "chemistry": "LiP", "technology": 1,
     "designedCapacity": 50000, "fullChargedCapacity": 40000, "powerState": 2, "capacity": 30000, "voltage": 12345},
    {"uniqueId": "01AV431", "chemistry": "LION", "technology": 1, "designedCapacity": 50000,
     "fullChargedCapacity": 52000, "powerState": 5, "capacity": 51000, "voltage": 17200}],
  "power": {"acLineStatus": 0, "batteryFlag": 1, "batteryLifePercent": 78, "batteryLifeTime": 7260}})";

TEST_F(BatteryProbe, DescribesEachBatteryWithWhatThePowerPluginAddsByNumber) {
  InstallPowerPlugin(0);
  UseMachine(kTwoBatteries);
  EXPECT_THAT(Batteries(m_session.RetrieveBattery()),
              testing::ElementsAre(Properties({{L"Manufacture", L"SMP"},
                                               {L"FullChargedCapacity", L"40000"},
                                               {L"DesignCapacity", L"50000"},
                                               {L"BatteryDepletion", L"20.00"},
                                               {L"Capacity", L"30000"},
                                               {L"Temperature", L"1"},
                                               {L"SerialNumber", L"5B10W13975SMP"},
                                               {L"Voltage", L"12345"},
                                               {L"CycleCount", L"321"},
                                               {L"ManufactureDate", L"2022-03-14"},
                                               {L"Chemistry", L"锂聚合物电池"},
                                               {L"Product", L"5B10W13975SMP - 锂聚合物电池"},
                                               {L"PowerState", L"放电"},
                                               {L"Percentage", L"78"},
                                               {L"BatteryLifeTime", L"7260"}}),
                                   // No manufacturer's name, more than designed, on line and charging.
                                   Properties({{L"Manufacture", L"N/A"},
                                               {L"FullChargedCapacity", L"52000"},
                                               {L"DesignCapacity", L"50000"},
                                               {L"BatteryDepletion", L"0.00"},
                                               {L"Capacity", L"51000"},
                                               {L"Temperature", L"1"},
                                               {L"SerialNumber", L"01AV431"},
                                               {L"Voltage", L"17200"},
                                               {L"CycleCount", L"7"},
                                               {L"ManufactureDate", L"2021-01-02"},
                                               {L"Chemistry", L"锂电池"},
                                               {L"Product", L"01AV431 - 锂电池"},
                                               {L"PowerState", L"电源连接在充电"},
                                               {L"Percentage", L"78"}})));
}

TEST_F(BatteryProbe, WithoutTheWrappersLeaveThePowerPluginIsNotAsked) {
  InstallPowerPlugin(1);
  UseMachine(kTwoBatteries);
  const auto batteries = Batteries(m_session.RetrieveBattery());
  ASSERT_EQ(batteries.size(), 2u);
  EXPECT_FALSE(batteries[0].contains(L"CycleCount"));
  EXPECT_FALSE(batteries[0].contains(L"ManufactureDate"));
  EXPECT_EQ(GetModuleHandleW(L"KrestPowerPlugin.dll"), nullptr);
}

// The plug-in is found beside the executable, never through the current folder.
TEST_F(BatteryProbe, IgnoresAPowerPluginInTheCurrentFolder) {
  const CStringW planted = GetExeFolder() + L"planted\\";
  InstallPowerPlugin(0, planted);
  ASSERT_TRUE(SetCurrentDirectoryW(planted));
  UseMachine(kTwoBatteries);
  const auto batteries = Batteries(m_session.RetrieveBattery());
  ASSERT_EQ(batteries.size(), 2u);
  EXPECT_FALSE(batteries[0].contains(L"CycleCount"));
}

TEST_F(BatteryProbe, NamesTheChemistryByItsWholeCodeIgnoringCase) {
  const struct {
    const char* code;
    const wchar_t* text;
  } cases[] = {{"LI P", L"锂聚合物电池"}, {"li p", L"锂聚合物电池"}, {"LIP", L"锂聚合物电池"}, {"Lip", L"锂聚合物电池"},
               {"LION", L"锂电池"},       {"LI-I", L"锂电池"},       {"NiMH", L"锂电池"},      {"LIPO", L"锂电池"}};
  std::string machine = R"({"batteries": [)";
  for (const auto& check : cases) {
    machine += std::string(check.code == cases[0].code ? "" : ",") + R"({"uniqueId": "1", "chemistry": ")" +
               check.code + R"("})";
  }
  UseMachine(machine + "]}");
  const auto batteries = Batteries(m_session.RetrieveBattery());
  ASSERT_EQ(batteries.size(), std::size(cases));
  for (size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(batteries[index].at(L"Chemistry"), cases[index].text) << cases[index].code;
  }
}

TEST_F(BatteryProbe, SkipsABatteryThatCannotBeOpenedHasNoTagOrDoesNotDescribeItself) {
  UseMachine(R"({"batteries": [{"uniqueId": "closed"}, {"uniqueId": "no tag", "tag": 0}, {"uniqueId": "kept"}],
                 "failures": [{"call": "CreateFileW", "subject": "#PNP0C0A#1#"}]})");
  const auto batteries = Batteries(m_session.RetrieveBattery());
  ASSERT_EQ(batteries.size(), 1u);
  EXPECT_EQ(batteries[0].at(L"SerialNumber"), L"kept");
  // Without the status, a state that is not on line, and the system's unknown time.
  EXPECT_EQ(batteries[0].at(L"PowerState"), L"未知");

  UseMachine(R"({"batteries": [{"uniqueId": "silent"}],
                 "failures": [{"call": "DeviceIoControl", "subject": "0x294044"}]})");
  EXPECT_THAT(Batteries(m_session.RetrieveBattery()), testing::IsEmpty());
}

// Drivers say 0xFFFFFFFF for a capacity or voltage that they do not know.
TEST_F(BatteryProbe, NumbersAreSignedSoAnUnknownValueIsMinusOne) {
  UseMachine(R"({"batteries": [{"uniqueId": "1", "powerState": 2, "capacity": -1, "voltage": -1}]})");
  const auto batteries = Batteries(m_session.RetrieveBattery());
  ASSERT_EQ(batteries.size(), 1u);
  EXPECT_EQ(batteries[0].at(L"Capacity"), L"-1");
  EXPECT_EQ(batteries[0].at(L"Voltage"), L"-1");
}

TEST_F(BatteryProbe, NoBatteryIsAnEmptyCursorAndAClassThatCannotBeListedIsNone) {
  UseMachine(R"({})");
  CResourceIterator* const none = m_session.RetrieveBattery();
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->MoveNext());

  UseMachine(R"({"batteries": [{"uniqueId": "1"}], "failures": [{"call": "SetupDiGetClassDevsW"}]})");
  EXPECT_EQ(m_session.RetrieveBattery(), nullptr);
}

TEST(BatteryDepletion, IsTheLostShareOfTheDesignedCapacity) {
  EXPECT_FLOAT_EQ(ComputeDepletion(50000, 40000), 20.0f);
  EXPECT_FLOAT_EQ(ComputeDepletion(57000, 51300), 10.0f);
  EXPECT_FLOAT_EQ(ComputeDepletion(50000, 50001), 0.0f);
  EXPECT_FLOAT_EQ(ComputeDepletion(0, 100), 0.0f);
}

}  // namespace
