// A warm report on the simulated laptop against one on Wine's own WMI, and the time per disk as the
// simulated disks grow from 8 to 64.
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <json/json.h>

#include "PluginApi/HardwareInfoResponse.h"
#include "bench/Measure.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/SimulatedMachine.h"

namespace {

constexpr int kRounds = 9;
constexpr int kFewDisks = 8;
constexpr int kManyDisks = 64;

double g_diskReported = 0;  // When the report handed on its disks, the first of its categories.

void Receive(CResponse* response) {
  if (response->typeName == CHardwareInfoResponse::kTypeName &&
      static_cast<CHardwareInfoResponse*>(response)->category == Disk_Item) {
    g_diskReported = Now();
  }
  delete response;
}

struct TReportTimes {
  double whole = 0;
  double disks = 0;
};

TReportTimes Report(const CLoadedPlugin& plugin) {
  const double start = Now();
  // With a callback, every response is the callback's, the last one too.
  if (!plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo").release(), Receive, 0)) {
    throw std::runtime_error("The report was not answered");
  }
  return {Now() - start, g_diskReported - start};
}

// Each side has a copy of the DLL of its own, so that what one copy keeps for the life of the process
// was learnt from its own machine.
CStringW InstallCopy(const wchar_t* folder) {
  CStringW path = GetExeFolder() + folder + L"\\Plugins\\DeviceSurveyor.dll";
  PutFile(path, GetFile(InstallPlugin()));
  return path;
}

std::string ReadLaptop() { return GetFile(SourcePath(L"tests/machines/laptop.json")); }

Json::Value ParseMachine(const std::string& description) {
  Json::Value machine;
  std::istringstream text(description);
  Json::CharReaderBuilder reader;
  std::string errors;
  if (!Json::parseFromStream(reader, text, &machine, &errors)) throw std::runtime_error(errors);
  return machine;
}

std::string WriteMachine(const Json::Value& machine) { return Json::writeString(Json::StreamWriterBuilder(), machine); }

// The laptop with its one disk repeated: each copy has its own number, serial and device path, so that
// the report reads every one of them as a disk of its own.
std::string LaptopWithDisks(int count) {
  Json::Value machine = ParseMachine(ReadLaptop());
  Json::Value& wmi = machine["wmi"];
  Json::Value& drives = wmi["root\\cimv2"]["Win32_DiskDrive"];
  Json::Value& smart = wmi["root\\wmi"]["MSStorageDriver_ATAPISmartData"];
  Json::Value& physical = wmi["Root\\Microsoft\\Windows\\Storage"]["MSFT_PhysicalDisk"];
  const Json::Value drive = drives[0], smartData = smart[0], physicalDisk = physical[0];
  const Json::Value sectors = machine["disks"]["\\\\.\\PHYSICALDRIVE0"];
  drives.clear();
  smart.clear();
  physical.clear();
  machine["disks"].clear();

  for (int index = 0; index < count; ++index) {
    const std::string number = std::to_string(index);
    const std::string tag = std::string(4 - std::min<size_t>(4, number.size()), '0') + number;
    const std::string devicePath = "\\\\.\\PHYSICALDRIVE" + number;
    std::string serial = physicalDisk["SerialNumber"].asString();
    serial.replace(serial.size() - tag.size(), tag.size(), tag);
    std::string pnp = drive["PNPDeviceID"].asString();
    pnp.replace(pnp.size() - tag.size(), tag.size(), tag);

    Json::Value nextDrive = drive;
    nextDrive["Index"] = index;
    nextDrive["DeviceID"] = devicePath;
    nextDrive["SerialNumber"] = "      " + serial;
    nextDrive["PNPDeviceID"] = pnp;
    drives.append(nextDrive);
    Json::Value nextSmart = smartData;
    nextSmart["InstanceName"] = pnp + "_0";
    smart.append(nextSmart);
    Json::Value nextPhysical = physicalDisk;
    nextPhysical["SerialNumber"] = serial;
    physical.append(nextPhysical);
    machine["disks"][devicePath] = sectors;
  }
  return WriteMachine(machine);
}

// A report on a machine of its own that lives for this report only: one machine at a time.
TReportTimes ReportOn(const std::string& description, const CLoadedPlugin& plugin) {
  CSimulatedMachine machine(description);
  machine.Attach(plugin.Module());
  return Report(plugin);
}

}  // namespace

int main() try {
  const CLoadedPlugin real(InstallCopy(L"Real"));
  const CLoadedPlugin laptop(InstallCopy(L"Laptop"));
  const CLoadedPlugin few(InstallCopy(L"Few"));
  const CLoadedPlugin many(InstallCopy(L"Many"));
  const std::string laptopText = ReadLaptop(), fewText = LaptopWithDisks(kFewDisks),
                    manyText = LaptopWithDisks(kManyDisks);

  // Warm: what each copy computes once per process is behind it.
  Report(real);
  ReportOn(fewText, few);
  ReportOn(manyText, many);
  {
    // One laptop for all its reports: the service that its first report found stopped and started stays
    // running, as it does on a PC.
    CSimulatedMachine machine(laptopText);
    machine.Attach(laptop.Module());
    Report(laptop);
    const TMedians share = MedianPair(
        kRounds, [&] { return Report(laptop).whole; }, [&] { return Report(real).whole; });
    PrintFigure("report-own-share", share.Ratio(), 0.10, share, "s per report");
  }
  // A laptop that has just started: its report finds a service stopped, starts it and waits for it.
  const TMedians cold = MedianPair(
      kRounds, [&] { return ReportOn(laptopText, laptop).whole; }, [&] { return Report(real).whole; });
  std::fprintf(stderr,
               "  report-own-share: %.6g s for the first report on a laptop that has just started, %.2f of Wine's\n",
               cold.numerator, cold.Ratio());

  const TMedians growth = MedianPair(
      kRounds, [&] { return ReportOn(manyText, many).disks / kManyDisks; },
      [&] { return ReportOn(fewText, few).disks / kFewDisks; });
  PrintFigure("report-growth", growth.Ratio(), 1.20, growth, "s per disk");
  std::fprintf(stderr, "  report-growth: each disk beyond %d adds %.6g s\n", kFewDisks,
               (growth.numerator * kManyDisks - growth.denominator * kFewDisks) / (kManyDisks - kFewDisks));
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "report bench: %s\n", error.what());
  return 1;
}
