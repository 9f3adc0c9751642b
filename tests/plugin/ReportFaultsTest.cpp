#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <type_traits>

#include <gmock/gmock.h>
#include <json/reader.h>
#include <json/value.h>

#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "PluginApi/HardwareInfoResponse.h"
#include "tests/support/HandleCount.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/SimulatedMachine.h"

// A report of the simulated laptop, through the built DLL, while one thing goes wrong: a call that the
// machine answers fails, or answers fewer bytes than it would, or the properties of one WMI class are null or of
// another type than usual. It still gives nine responses in their order, leaves the categories that never met the fault
// as a clean report has them, and gives back every handle and WMI object. Each case runs in a process of its own, since
// the DLL computes many values once.
//
// scripts/test fails a table of calls, one of each kind, and cuts short a table of answers; with
// SURVEYOR_FAULT_SWEEP=1 every call that a clean report meets is failed, one at a time, and every answer of
// those kinds cut short.

namespace {

using TCall = std::pair<std::string, CStringW>;  // A call and its subject, as the machine records them.

// The machine matches subjects ignoring case, so that "ROOT\CIMV2" and "root\cimv2" fail as one.
struct TCallOrder {
  bool operator()(const TCall& left, const TCall& right) const {
    return std::pair(left.first, CStringW(left.second).MakeLower()) <
           std::pair(right.first, CStringW(right.second).MakeLower());
  }
};
using TCalls = std::set<TCall, TCallOrder>;

// One call of each kind, across the categories.
const TCall kTableOfCalls[] = {
    {"CoCreateInstance", L"WbemAdministrativeLocator"},
    {"IWbemLocator::ConnectServer", L"root\\cimv2"},
    {"CoSetProxyBlanket", L""},
    {"OpenSCManagerW", L""},
    {"StartServiceW", L"wmiApSrv"},
    {"IWbemServices::ExecQuery", L"SELECT * FROM Win32_DiskDrive"},
    {"IEnumWbemClassObject::Next", L"Win32_PhysicalMemory"},
    {"IWbemClassObject::Get", L"Win32_VideoController.AdapterRAM"},
    {"GetPhysicallyInstalledSystemMemory", L""},
    {"CreateFileW", L"\\\\.\\PHYSICALDRIVE0"},
    {"DeviceIoControl", L"0x7C088"},   // SMART_RCV_DRIVE_DATA: the temperature comes from WMI instead.
    {"DeviceIoControl", L"0x294044"},  // IOCTL_BATTERY_QUERY_INFORMATION
    {"SetupDiGetClassDevsW", L""},
    {"EnumDisplayDevicesW", L"\\\\.\\DISPLAY1"},
    {"RegQueryValueExW", L"EDID"},
};

// The order of the categories, as receivers rely on it.
constexpr EHardwareItem kOrder[] = {Disk_Item,    Memory_Item,  CPU_Item,       Battery_Item, MainBoard_Item,
                                    Display_Item, Monitor_Item, SoundCard_Item, NetCard_Item};

// What a receiver of one category keeps: its status, summary and every pair of every record.
struct TAnswer {
  EHardwareItem category{};
  int status = 0;
  std::vector<CStringW> lines;
  TCalls calls;  // Answered by the machine while the category was built.
};

struct TReport {
  std::vector<TAnswer> answers;
  long handlesLeft = 0;  // Beyond those before the plug-in was loaded, once it is freed again.
  long objectsLeft = 0;  // The machine's WMI objects still held once the report has returned.
};

// The report being received, and the machine that answers it.
TReport* g_report = nullptr;
const CSimulatedMachine* g_machine = nullptr;
size_t g_callsSeen = 0;

// What the volumes use is read from the drive that the tests run on, which changes as they write.
template <typename Record>
bool IsLive(const Record&, size_t position) {
  if constexpr (std::is_same_v<Record, TDiskItem>) {
    return position == TDiskItem::kUsedRatio || position == TDiskItem::kUsedSize || position == TDiskItem::kUsedBytes;
  }
  return false;
}

std::vector<CStringW> LinesOf(const CHardwareInfoResponse& response) {
  std::vector<CStringW> lines;
  VisitCategory(response.category, [&](auto summary, auto list) {
    lines.push_back(L"summary=" + response.summary.*summary);
    for (const auto& record : response.*list) {
      lines.push_back(L"record");
      for (size_t position = 0; position < record->pairs.size(); ++position) {
        const TItemPair& pair = record->pairs[position];
        lines.push_back(pair.label + L'=' + (IsLive(*record, position) ? L"(live)" : pair.value));
      }
    }
  });
  return lines;
}

void Receive(CResponse* response) {
  const std::unique_ptr<CResponse> owned(response);
  const auto& hardware = static_cast<const CHardwareInfoResponse&>(*response);
  TAnswer answer{hardware.category, hardware.status, LinesOf(hardware), {}};
  const std::vector<sim::TAnsweredCall> calls = g_machine->AnsweredCalls();
  for (size_t index = g_callsSeen; index < calls.size(); ++index)
    answer.calls.emplace(calls[index].call, calls[index].subject);
  g_callsSeen = calls.size();
  g_report->answers.push_back(std::move(answer));
}

TReport Report(const Json::Value& machineDescription) {
  TReport report;
  const long handles = CountOwnHandles();
  const long objects = CSimulatedMachine::LiveComObjects();
  {
    const CLoadedPlugin plugin;
    CSimulatedMachine machine(WriteJson(machineDescription));
    machine.Attach(plugin.Module());
    machine.StartRecording();
    g_report = &report;
    g_machine = &machine;
    g_callsSeen = 0;
    plugin->HandleAppRequest(MakeRequest(L"Get-HardwareInfo").release(), Receive, 0);
    g_machine = nullptr;
    g_report = nullptr;
    report.objectsLeft = CSimulatedMachine::LiveComObjects() - objects;
  }
  report.handlesLeft = CountOwnHandles() - handles;
  return report;
}

Json::Value Laptop() {
  const std::string text = GetFile(SourcePath(L"tests/machines/laptop.json"));
  const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  Json::Value laptop;
  if (!reader->parse(text.data(), text.data() + text.size(), &laptop, nullptr)) {
    throw std::runtime_error("tests/machines/laptop.json is not JSON");
  }
  return laptop;
}

// The laptop as it is, its clean report run once per process.
const TReport& CleanReport() {
  static const TReport report = Report(Laptop());
  return report;
}

// The laptop with its services already running, so that no report waits for one to start: the WMI
// classes are read all the same.
Json::Value RunningLaptop() {
  Json::Value laptop = Laptop();
  for (const std::string& name : laptop["services"].getMemberNames()) laptop["services"][name] = "running";
  return laptop;
}

const TReport& CleanRunningReport() {
  static const TReport report = Report(RunningLaptop());
  return report;
}

// What loading and freeing the DLL leaves in a process that has met it before, with no request at all:
// the thread library of the compiler, linked into the DLL, keeps a handle on the loading thread, an
// event and two semaphores. A report may leave no more.
long LoadAndFreeCost() {
  static const long cost = [] {
    const long before = CountOwnHandles();
    { const CLoadedPlugin plugin; }
    return CountOwnHandles() - before;
  }();
  return cost;
}

bool ContainsNoCase(const CStringW& text, const CStringW& part) {
  return CStringW(text).MakeLower().Find(CStringW(part).MakeLower()) >= 0;
}

// The report holds nine answers in their order, the last one final, the categories for which
// `metFault` is false as the clean report has them, and it gave back what it took.
void ExpectSound(const TReport& report, const TReport& clean, const std::function<bool(const TAnswer&)>& metFault) {
  ASSERT_EQ(report.answers.size(), std::size(kOrder));
  ASSERT_EQ(clean.answers.size(), std::size(kOrder));
  for (size_t index = 0; index < std::size(kOrder); ++index) {
    const TAnswer& answer = report.answers[index];
    EXPECT_EQ(answer.category, kOrder[index]);
    const bool last = index + 1 == std::size(kOrder);
    EXPECT_EQ(answer.status, last ? CResponse::kStatusFinal : CResponse::kStatusMoreFollows);
    if (!metFault(clean.answers[index])) {
      EXPECT_EQ(answer.lines, clean.answers[index].lines) << "category " << answer.category;
    }
  }
  EXPECT_EQ(report.handlesLeft, LoadAndFreeCost());
  EXPECT_EQ(report.objectsLeft, 0);
}

TEST(ReportFaults, CleanReportAnswersInOrderAndGivesBackWhatItTook) {
  ASSERT_GT(CountOwnHandles(), 0);  // Else a leaked handle would go unseen.
  const TReport& clean = CleanReport();
  // The first report of a process also leaves what Wine sets up once; the second one is measured.
  ExpectSound(Report(Laptop()), clean, [](const TAnswer&) { return false; });
  // A report that met no device would prove nothing.
  for (const TAnswer& answer : clean.answers) EXPECT_GT(answer.lines.size(), 1u) << "category " << answer.category;
}

TEST(ReportFaults, TableNamesOnlyCallsThatTheReportMakes) {
  TCalls answered;
  for (const TAnswer& answer : CleanReport().answers) answered.insert(answer.calls.begin(), answer.calls.end());
  for (const TCall& call : kTableOfCalls)
    EXPECT_TRUE(answered.contains(call)) << call.first << " " << WideToUtf8(call.second);
}

// What a test name may hold.
std::string NameOf(std::string_view call, const CStringW& subject) {
  std::string name;
  for (const char character : std::string(call) + "_" + WideToUtf8(subject)) {
    if (std::isalnum(static_cast<unsigned char>(character))) {
      name += character;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

std::vector<TCall> CallsToFail() {
  if (!std::getenv("SURVEYOR_FAULT_SWEEP")) return {std::begin(kTableOfCalls), std::end(kTableOfCalls)};
  TCalls answered;
  for (const TAnswer& answer : CleanReport().answers) answered.insert(answer.calls.begin(), answer.calls.end());
  return {answered.begin(), answered.end()};
}

std::vector<std::string> NamesOfCalls() {
  std::vector<std::string> names;
  for (const TCall& call : CallsToFail()) {
    std::string name = NameOf(call.first, call.second);
    // Subjects that differ only in their punctuation.
    while (std::ranges::find(names, name) != names.end()) name += "_";
    names.push_back(name);
  }
  return names;
}

class FailedCall : public testing::TestWithParam<TCall> {};

TEST_P(FailedCall, LeavesNineAnswersAndTheOtherCategories) {
  const auto& [call, subject] = GetParam();
  Json::Value laptop = Laptop();
  Json::Value failure;
  failure["call"] = call;
  failure["subject"] = WideToUtf8(subject);
  failure["whole"] = true;
  laptop["failures"].append(failure);

  const TReport& clean = CleanReport();  // First, so that the faulty report is not the process's first.
  ExpectSound(Report(laptop), clean, [&](const TAnswer& answer) { return answer.calls.contains(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Laptop, FailedCall, testing::ValuesIn(CallsToFail()),
                         [](const testing::TestParamInfo<TCall>& info) { return NamesOfCalls()[info.index]; });

// The calls that hand back bytes which the report decodes, each of which may give fewer than it was asked
// for and still succeed: the disks' and batteries' device requests, a monitor's EDID and the SMBIOS table.
const TCall kShortCalls[] = {
    {"DeviceIoControl", L"0x4D02C"},   // IOCTL_ATA_PASS_THROUGH: IDENTIFY and SMART
    {"DeviceIoControl", L"0x7C088"},   // SMART_RCV_DRIVE_DATA
    {"DeviceIoControl", L"0x294040"},  // IOCTL_BATTERY_QUERY_TAG
    {"DeviceIoControl", L"0x294044"},  // IOCTL_BATTERY_QUERY_INFORMATION
    {"DeviceIoControl", L"0x29404C"},  // IOCTL_BATTERY_QUERY_STATUS
    {"DeviceIoControl", L"0x560000"},  // IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS
    {"RegQueryValueExW", L"EDID"},    {"GetSystemFirmwareTable", L""},
};

// How much less a short answer gives. Off by one is the likeliest to go unseen, so scripts/test tries it
// and half; the sweep tries all three, on every call of those kinds that a clean report makes.
const char* const kShortenings[] = {"one byte", "half", "all"};

// A call that a report of the laptop makes only once a query has failed: the SMBIOS table, read for the
// machine's serial number and model when WMI cannot give them.
const std::pair<std::string_view, const char*> kRoadsToShortCalls[] = {
    {"GetSystemFirmwareTable", "Win32_ComputerSystemProduct"},
};

Json::Value LaptopReaching(const TCall& call) {
  Json::Value laptop = Laptop();
  for (const auto& [name, query] : kRoadsToShortCalls) {
    if (name != call.first) continue;
    Json::Value failure;
    failure["call"] = "IWbemServices::ExecQuery";
    failure["subject"] = query;
    laptop["failures"].append(failure);
  }
  return laptop;
}

bool TakesARoad(const TCall& call) {
  return std::ranges::any_of(kRoadsToShortCalls, [&](const auto& road) { return road.first == call.first; });
}

TEST(ReportFaults, ShortCallsAreOnesThatTheReportMakes) {
  for (const TCall& call : kShortCalls) {
    const TReport report = TakesARoad(call) ? Report(LaptopReaching(call)) : CleanReport();
    EXPECT_TRUE(std::ranges::any_of(report.answers, [&](const TAnswer& answer) { return answer.calls.contains(call); }))
        << call.first << " " << WideToUtf8(call.second);
  }
}

using TShortAnswer = std::tuple<TCall, std::string>;

std::vector<TShortAnswer> ShortAnswers() {
  std::vector<TCall> calls(std::begin(kShortCalls), std::end(kShortCalls));
  std::vector<std::string> shortenings(std::begin(kShortenings), std::end(kShortenings) - 1);
  if (std::getenv("SURVEYOR_FAULT_SWEEP")) {
    std::erase_if(calls, [](const TCall& call) { return !TakesARoad(call); });
    TCalls answered;
    for (const TAnswer& answer : CleanReport().answers) answered.insert(answer.calls.begin(), answer.calls.end());
    for (const TCall& call : answered) {
      if (std::ranges::any_of(kShortCalls, [&](const TCall& kind) { return kind.first == call.first; })) {
        calls.push_back(call);
      }
    }
    shortenings.push_back(std::end(kShortenings)[-1]);
  }
  std::vector<TShortAnswer> answers;
  for (const TCall& call : calls) {
    for (const std::string& shortening : shortenings) answers.emplace_back(call, shortening);
  }
  return answers;
}

class ShortAnswer : public testing::TestWithParam<TShortAnswer> {};

TEST_P(ShortAnswer, LeavesNineAnswersAndTheOtherCategories) {
  // Named, not bound: a lambda below takes the call.
  const TCall& call = std::get<0>(GetParam());
  const std::string& shortening = std::get<1>(GetParam());
  Json::Value laptop = LaptopReaching(call);
  const TReport& clean = CleanReport();
  const TReport cleanOnTheRoad = TakesARoad(call) ? Report(laptop) : clean;
  Json::Value failure;
  failure["call"] = call.first;
  failure["subject"] = WideToUtf8(call.second);
  failure["whole"] = true;
  failure["short"] = shortening;
  laptop["failures"].append(failure);

  ExpectSound(Report(laptop), cleanOnTheRoad, [&](const TAnswer& answer) { return answer.calls.contains(call); });
}

std::string NameOfShortAnswer(const testing::TestParamInfo<TShortAnswer>& info) {
  const auto& [call, shortening] = info.param;
  return NameOf(call.first, call.second) + "_" + NameOf(shortening, L"") + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Laptop, ShortAnswer, testing::ValuesIn(ShortAnswers()), NameOfShortAnswer);

// How a property may arrive unlike the laptop's: null, or of another type than the reader expects.
enum class EOddity { kNull, kOtherType };

Json::Value OtherType(const Json::Value& value) {
  if (value.isString() || value.isObject()) return 7;  // A text, or a safe array of bytes.
  if (value.isNull()) return Json::nullValue;
  return "unexpected";  // A number, a truth value or an array.
}

// The classes that the laptop describes, and what else must fail for the report to read one.
struct TWmiClass {
  std::string space;
  std::string name;
};

std::vector<TWmiClass> LaptopClasses() {
  std::vector<TWmiClass> classes;
  const Json::Value laptop = Laptop();
  for (const std::string& space : laptop["wmi"].getMemberNames()) {
    for (const std::string& name : laptop["wmi"][space].getMemberNames()) classes.push_back({space, name});
  }
  return classes;
}

// A class that a report reads only when another road fails.
const std::pair<std::string_view, TCall> kFallbacks[] = {
    {"MSStorageDriver_ATAPISmartData", {"DeviceIoControl", L"0x7C088"}},
};

class OddProperties : public testing::TestWithParam<std::tuple<TWmiClass, EOddity>> {};

TEST_P(OddProperties, LeaveNineAnswersAndTheOtherCategories) {
  // Named rather than bound, so that the lambdas below may use them.
  const TWmiClass& wmiClass = std::get<0>(GetParam());
  const EOddity oddity = std::get<1>(GetParam());
  Json::Value laptop = RunningLaptop();
  for (Json::Value& instance : laptop["wmi"][wmiClass.space][wmiClass.name]) {
    for (const std::string& property : instance.getMemberNames()) {
      instance[property] = oddity == EOddity::kNull ? Json::Value() : OtherType(instance[property]);
    }
  }
  for (const auto& [name, call] : kFallbacks) {
    if (name != wmiClass.name) continue;
    Json::Value failure;
    failure["call"] = call.first;
    failure["subject"] = WideToUtf8(call.second);
    failure["whole"] = true;
    laptop["failures"].append(failure);
  }

  const CStringW className = Utf8ToWide(wmiClass.name);
  const TReport& clean = CleanRunningReport();
  ExpectSound(Report(laptop), clean, [&](const TAnswer& answer) {
    return std::ranges::any_of(answer.calls,
                               [&](const TCall& call) { return ContainsNoCase(call.second, className); }) ||
           std::ranges::any_of(kFallbacks, [&](const auto& fallback) {
             return fallback.first == wmiClass.name && answer.calls.contains(fallback.second);
           });
  });
}

std::string NameOfOddity(const testing::TestParamInfo<std::tuple<TWmiClass, EOddity>>& info) {
  const auto& [wmiClass, oddity] = info.param;
  return wmiClass.name + (oddity == EOddity::kNull ? "_Null" : "_OtherType");
}

INSTANTIATE_TEST_SUITE_P(Laptop, OddProperties,
                         testing::Combine(testing::ValuesIn(LaptopClasses()),
                                          testing::Values(EOddity::kNull, EOddity::kOtherType)),
                         NameOfOddity);

}  // namespace
