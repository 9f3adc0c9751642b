#include "tests/plugin/FaultyReport.h"

#include <cctype>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include <gmock/gmock.h>
#include <json/reader.h>

#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "tests/support/HandleCount.h"
#include "tests/support/LoadedPlugin.h"
#include "tests/support/SimulatedMachine.h"

namespace {

// The order of the categories, as receivers rely on it.
constexpr EHardwareItem kOrder[] = {Disk_Item,    Memory_Item,  CPU_Item,       Battery_Item, MainBoard_Item,
                                    Display_Item, Monitor_Item, SoundCard_Item, NetCard_Item};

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

}  // namespace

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

const TReport& CleanReport() {
  static const TReport report = Report(Laptop());
  return report;
}

Json::Value RunningLaptop() {
  Json::Value laptop = Laptop();
  for (const std::string& name : laptop["services"].getMemberNames()) laptop["services"][name] = "running";
  return laptop;
}

const TReport& CleanRunningReport() {
  static const TReport report = Report(RunningLaptop());
  return report;
}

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
  // Loading and freeing the DLL leaves nothing in a process that has met it before, since at unload it
  // gives back what the compiler's runtime took for its threads: a report may leave nothing either.
  EXPECT_EQ(report.handlesLeft, 0);
  EXPECT_EQ(report.objectsLeft, 0);
}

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
