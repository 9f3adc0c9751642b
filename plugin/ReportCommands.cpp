#include "plugin/ReportCommands.h"

#include "Common/system/Logger.h"
#include "plugin/DeviceSurveyor.h"
#include "plugin/report/HardwareReport.h"

namespace {

struct TReportStep {
  EHardwareItem category;
  const wchar_t* name;
};

// The order in which receivers get the categories; the last one carries the final status.
constexpr TReportStep kHardwareReport[] = {
    {Disk_Item, L"Disk_Item"},       {Memory_Item, L"Memory_Item"},       {CPU_Item, L"CPU_Item"},
    {Battery_Item, L"Battery_Item"}, {MainBoard_Item, L"MainBoard_Item"}, {Display_Item, L"Display_Item"},
    {Monitor_Item, L"Monitor_Item"}, {SoundCard_Item, L"SoundCard_Item"}, {NetCard_Item, L"NetCard_Item"},
};

bool IsCancelled(const TRequestTask& task) { return task.plugin->IsCancelled(); }

// Without a callback, a response that only goes there is dropped.
void HandOn(TRequestTask& task, std::unique_ptr<CResponse> response) {
  if (!task.callback) return;
  task.calledBack = true;
  task.callback(response.release());
}

}  // namespace

// Answered also once the plug-in is stopped.
CResponse* AnswerOptimizeCandidates(TRequestTask& task) {
  auto response =
      std::make_unique<CResponse>(task.request->firstEcho, task.request->secondEcho, L"GetOptimizeCandidatesResponse");
  response->status = CResponse::kStatusFinal;
  const std::unique_ptr<CRealTimeStateResponse> state(BuildRealTimeState());
  response->data[L"DiskRatio"] = state->disk.usedRatio;
  if (!task.callback) return response.release();
  // Handed on and returned: the receiver owns it all the same.
  CResponse* const result = response.get();
  HandOn(task, std::move(response));
  return result;
}

CResponse* AnswerHardwareInfo(TRequestTask& task) {
  CResponse* last = nullptr;
  std::unique_ptr<CResponse> unsent;  // The last response, when there is no callback to take it.
  for (const TReportStep& step : kHardwareReport) {
    if (IsCancelled(task)) return nullptr;
    LOG_INFO(L"start %s", step.name);
    std::unique_ptr<CResponse> response(BuildHardwareInfoResponse(step.category));
    if (IsCancelled(task)) return nullptr;
    const bool isLast = &step == std::end(kHardwareReport) - 1;
    if (isLast) {
      response->status = CResponse::kStatusFinal;
      if (IsCancelled(task)) return nullptr;
    }
    last = response.get();
    if (!task.callback && isLast) unsent = std::move(response);
    HandOn(task, std::move(response));
    if (IsCancelled(task)) return nullptr;
  }
  LOG_INFO(L"end Get-HardwareInfo");
  return unsent ? unsent.release() : last;
}

CResponse* AnswerMemoryInfo(TRequestTask& task) {
  if (IsCancelled(task)) return nullptr;
  return BuildHardwareInfoResponse(Memory_Item);
}

CResponse* AnswerRealTimeState(TRequestTask& task) {
  if (IsCancelled(task)) return nullptr;
  std::unique_ptr<CResponse> response(BuildRealTimeState());
  if (IsCancelled(task)) return nullptr;
  HandOn(task, std::move(response));
  return nullptr;
}
