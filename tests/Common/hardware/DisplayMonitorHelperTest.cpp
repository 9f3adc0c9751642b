#include <windows.h>

#include <thread>

#include <gmock/gmock.h>

#include "Common/hardware/DisplayMonitorHelper.h"
#include "Common/text/Json.h"
#include "Platform/Handle.h"
#include "tests/Common/hardware/EdidFixture.h"
#include "tests/support/SimulatedMachine.h"

namespace {

constexpr char kMonitorClass[] = "{4d36e96e-e325-11ce-bfc1-08002be10318}";

struct TMonitorSpec {
  std::string model;
  int width, height, hz;
  std::vector<std::array<int, 3>> modes;
  std::optional<CEdidFixture> edid;
  std::optional<int> state = {};  // The monitor's state flags, when not active and attached.
};

// Monitor n, from 1, is alone on \\.\DISPLAYn. The instance numbers keep equal models apart.
std::string MachineOf(const std::vector<TMonitorSpec>& specs, const char* failures = "[]") {
  Json::Value machine;
  for (size_t index = 0; index < specs.size(); ++index) {
    const TMonitorSpec& spec = specs[index];
    Json::Value monitor;
    monitor["id"] = "MONITOR\\" + spec.model + "\\" + kMonitorClass + "\\000" + std::to_string(index);
    monitor["width"] = spec.width;
    monitor["height"] = spec.height;
    monitor["hz"] = spec.hz;
    monitor["bits"] = 24 + 8 * (index == 0);
    for (const auto& [width, height, hz] : spec.modes) {
      Json::Value mode;
      mode.append(width);
      mode.append(height);
      mode.append(hz);
      monitor["modes"].append(mode);
    }
    if (spec.edid) monitor["edid"] = spec.edid->Hex();
    if (spec.state) monitor["state"] = *spec.state;
    machine["monitors"].append(monitor);
  }
  return WriteJson(machine).insert(1, std::string("\"failures\": ") + failures + ",");
}

std::pair<int, int> ScreenMillimetres() {
  const HDC dc = GetDC(nullptr);
  const std::pair<int, int> size(GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, VERTSIZE));
  ReleaseDC(nullptr, dc);
  return size;
}

std::vector<TEdidField> FieldsOf(const char* adapter) {
  std::vector<TEdidField> fields;
  CDisplayMonitorHelper::Instance().GetMonitorDataByDeviceId(adapter, fields);
  return fields;
}

MATCHER_P2(Field, key, value, "") { return arg.key == key && arg.value == value; }

TEST(DisplayMonitors, ListEachMonitorWithItsModesAndTheImageSizeOfItsEdid) {
  const CAttachedMachine machine(MachineOf({
      {"DEL4085",
       1920,
       1080,
       60,
       {{1024, 768, 60}, {1600, 1200, 60}, {1920, 1080, 60}, {1920, 1200, 59}},
       CEdidFixture().Maker(0x10, 0xAC).Timing(0, 1920, 1200, 519, 320)},
      {"GSM5B7F", 2560, 1440, 75, {}, CEdidFixture().Maker(0x1E, 0x6D).Timing(0, 2560, 1440, 597, 336)},
  }));
  EXPECT_TRUE(InitMonitor());
  const std::vector<TMonitorInfo> monitors = GetMonitorList();
  ASSERT_EQ(monitors.size(), 2u);

  const TMonitorInfo& first = monitors[0];
  EXPECT_EQ(first.deviceName, "\\\\.\\DISPLAY1");
  EXPECT_TRUE(first.primary);
  EXPECT_EQ(first.colorBits, 32);
  EXPECT_EQ(first.refreshRate, 60);
  EXPECT_EQ(std::pair(first.currentWidth, first.currentHeight), std::pair(1920, 1080));
  // Wider wins; at equal width, taller.
  EXPECT_EQ(std::pair(first.largestWidth, first.largestHeight), std::pair(1920, 1200));
  EXPECT_EQ(std::pair(first.physicalWidth, first.physicalHeight), std::pair(519, 320));
  EXPECT_NEAR(first.diagonal, 24.0048, 1e-4);  // sqrt(519² + 320²) / 25.4

  const TMonitorInfo& second = monitors[1];
  EXPECT_EQ(second.deviceName, "\\\\.\\DISPLAY2");
  EXPECT_FALSE(second.primary);
  EXPECT_EQ(second.colorBits, 24);
  EXPECT_EQ(second.refreshRate, 75);
  EXPECT_EQ(std::pair(second.largestWidth, second.largestHeight), std::pair(2560, 1440));
  EXPECT_EQ(std::pair(second.physicalWidth, second.physicalHeight), std::pair(597, 336));

  // The second adapter's monitor is found as well as the first's.
  const auto devices = CDisplayMonitorHelper::Instance().CurrentMonitors();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_STREQ(devices[1].DeviceName, L"\\\\.\\DISPLAY2\\Monitor0");
  EXPECT_THAT(
      FieldsOf("\\\\.\\DISPLAY2"),
      testing::ElementsAre(Field("Name", "Generic PnP Monitor"), Field("DeviceName", "\\\\.\\DISPLAY2\\Monitor0"),
                           Field("Manufacture", "Goldstar Company Ltd"), Field("MaxBitsPerPixelWidth", "2560"),
                           Field("MaxBitsPerPixelHeight", "1440"), Field("Max.physicalWidth", "597"),
                           Field("Max.physicalHeight", "336"), Field("Max Display Size", "26.970803"),
                           Field("SerialNumber", "00")));
}

TEST(DisplayMonitors, KeepOneEntryPerModelAndTakeTheScreenSizeWhereTheEdidHasNone) {
  const CAttachedMachine machine(MachineOf({
      {"DEL4085", 1920, 1080, 60, {}, CEdidFixture().Maker(0x10, 0xAC).Timing(0, 1920, 1080, 531, 299)},
      {"DEL4085", 1920, 1080, 60, {}, CEdidFixture().Maker(0x10, 0xAC).Timing(0, 1920, 1080, 600, 340)},
      {"SHP1447", 1920, 1080, 60, {}, CEdidFixture().Maker(0x4D, 0x10).Timing(0, 1920, 1080, 0, 0)},
      {"NOE0001", 1280, 1024, 60, {}, std::nullopt},
  }));
  InitMonitor();
  const std::vector<TMonitorInfo> monitors = GetMonitorList();
  ASSERT_EQ(monitors.size(), 4u);
  const auto [screenWidth, screenHeight] = ScreenMillimetres();
  ASSERT_GT(screenWidth, 0);

  EXPECT_EQ(std::pair(monitors[0].physicalWidth, monitors[0].physicalHeight), std::pair(531, 299));
  // The model's entry is the first monitor's, which is not on \\.\DISPLAY2.
  EXPECT_TRUE(FieldsOf("\\\\.\\DISPLAY2").empty());
  EXPECT_THAT(FieldsOf("\\\\.\\DISPLAY1"), testing::Contains(Field("Max.physicalWidth", "531")));
  EXPECT_EQ(std::pair(monitors[1].physicalWidth, monitors[1].physicalHeight), std::pair(screenWidth, screenHeight));
  // No image size in the EDID.
  EXPECT_EQ(std::pair(monitors[2].physicalWidth, monitors[2].physicalHeight), std::pair(screenWidth, screenHeight));
  // No EDID at all: parsed as zeros.
  EXPECT_THAT(
      FieldsOf("\\\\.\\DISPLAY4"),
      testing::ElementsAre(Field("Name", "Generic PnP Monitor"), Field("DeviceName", "\\\\.\\DISPLAY4\\Monitor0"),
                           Field("Manufacture", "Unknown Manufacturer"), Field("SerialNumber", "00")));
  EXPECT_EQ(monitors[3].physicalWidth, screenWidth);
}

TEST(DisplayMonitors, LeaveOutAMonitorThatIsNotBothActiveAndAttached) {
  const CAttachedMachine machine(MachineOf({
      {"ACT0001", 1920, 1080, 60, {}, std::nullopt, DISPLAY_DEVICE_ACTIVE},
      {"ATT0002", 1920, 1080, 60, {}, std::nullopt, DISPLAY_DEVICE_ATTACHED},
      {"BTH0003", 1920, 1080, 60, {}, std::nullopt, DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED},
  }));
  std::vector<DISPLAY_DEVICEW> devices;
  EXPECT_TRUE(GetCurrentMonitor(devices));
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_STREQ(devices[0].DeviceName, L"\\\\.\\DISPLAY3\\Monitor0");
}

// Monitor n has the model MON(100 - n), so that \\.\DISPLAY10's entry comes first in the map, and an
// image 300 + n millimetres wide.
std::vector<TMonitorSpec> TenMonitors() {
  std::vector<TMonitorSpec> specs;
  for (int n = 1; n <= 10; ++n) {
    specs.push_back({"MON" + std::to_string(100 - n),
                     1920,
                     1080,
                     60,
                     {},
                     CEdidFixture().Maker(0x10, 0xAC).Timing(0, 1920, 1080, 300 + n, 200)});
  }
  return specs;
}

TEST(DisplayMonitors, TellTheFirstAdapterFromTheTenth) {
  const CAttachedMachine machine(MachineOf(TenMonitors()));
  InitMonitor();
  const std::vector<TMonitorInfo> monitors = GetMonitorList();
  ASSERT_EQ(monitors.size(), 10u);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(monitors[n - 1].physicalWidth, 300 + n) << n;
  EXPECT_TRUE(FieldsOf("\\\\.\\DISPLAY").empty());
}

TEST(DisplayMonitors, GiveEachOfSeveralReportsAtOnceAWholeList) {
  const CAttachedMachine machine(MachineOf(TenMonitors()));
  constexpr int kReports = 4;
  CHandle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::vector<std::thread> reports;
  reports.reserve(kReports);
  std::vector<int> wrong(kReports);
  for (int report = 0; report < kReports; ++report) {
    reports.emplace_back([&, report] {
      WaitForSingleObject(start.Get(), INFINITE);
      for (int round = 0; round < 5; ++round) {
        InitMonitor();
        const std::vector<TMonitorInfo> monitors = GetMonitorList();
        bool whole = monitors.size() == 10;
        for (size_t n = 0; whole && n < monitors.size(); ++n) whole = monitors[n].physicalWidth == 301 + int(n);
        wrong[report] += !whole;
      }
    });
  }
  SetEvent(start.Get());
  for (std::thread& report : reports) report.join();
  EXPECT_EQ(wrong, std::vector<int>(kReports));
}

TEST(DisplayMonitors, TakeTheScreenSizeWhenTheDisplayKeyCannotBeRead) {
  const CAttachedMachine machine(
      MachineOf({{"DEL4085", 1920, 1080, 60, {}, CEdidFixture().Timing(0, 1920, 1080, 531, 299)}},
                R"([{"call": "RegOpenKeyExW", "subject": "Enum\\DISPLAY"}])"));
  InitMonitor();
  const std::vector<TMonitorInfo> monitors = GetMonitorList();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].physicalWidth, ScreenMillimetres().first);
  EXPECT_TRUE(FieldsOf("\\\\.\\DISPLAY1").empty());
}

TEST(DisplayMonitors, ReadWinesOwnScreen) {
  InitMonitor();
  const std::vector<TMonitorInfo> monitors = GetMonitorList();
  ASSERT_GE(monitors.size(), 1u);
  const auto primary = std::ranges::find(monitors, true, &TMonitorInfo::primary);
  ASSERT_NE(primary, monitors.end());
  EXPECT_THAT(primary->deviceName, testing::StartsWith("\\\\.\\DISPLAY"));
  EXPECT_EQ(primary->currentWidth, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(primary->currentHeight, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GE(primary->largestWidth, primary->currentWidth);
  EXPECT_GT(primary->colorBits, 0);
  EXPECT_GT(primary->physicalWidth, 0);
  EXPECT_GT(primary->diagonal, 0);
}

}  // namespace
