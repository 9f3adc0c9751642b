/*
 * Looks up a request's command in a table, ignoring case, and runs the function listed there, on
 * the caller's thread or on one made for the task. An unknown command is answered with null. Such
 * a thread owns its task and holds a reference to this module, so that the code stays loaded while
 * it runs.
 */
#include "plugin/RequestTask.h"

#include "Common/system/ModulePath.h"
#include "plugin/ReportCommands.h"

namespace {

CResponse* AnswerCapability(TRequestTask& task) {
  auto response = std::make_unique<CResponse>(task.request->firstEcho, task.request->secondEcho, task.typeName);
  response->data[L"Capability"] = L"TRUE";
  return response.release();
}

struct TCommand {
  const wchar_t* name;
  const wchar_t* typeName;  // Null: the command followed by "Response".
  CResponse* (*answer)(TRequestTask& task);
};

constexpr TCommand kCommands[] = {
    {L"Get-Capability", L"CapabilityResponse", AnswerCapability},
    {L"get-OptimizeCandidates", nullptr, AnswerOptimizeCandidates},
    {L"Get-HardwareInfo", L"HardwareInfoResponse", AnswerHardwareInfo},
    {L"Get-MemoryInfo", L"MemoryInfoResponse", AnswerMemoryInfo},
    {L"Get-RealTimeState", L"RealTimeStateResponse", AnswerRealTimeState},
};

const TCommand* FindCommand(const CStringW& name) {
  for (const TCommand& command : kCommands) {
    if (name.EqualsNoCase(command.name)) return &command;
  }
  return nullptr;
}

// Answers the task's reference to this module, once all else is freed.
HMODULE RunToEnd(std::unique_ptr<TRequestTask> task) {
  CResponse* const result = ExecuteRequest(task.get());
  // Nobody takes a thread's return value, so a response that went to no callback is freed.
  if (!task->calledBack) delete result;
  // Detached before the task is destroyed, or the reference would go while this code still runs.
  return task->module.Detach();
}

DWORD WINAPI RequestThreadProc(void* task) {
  // FreeLibraryAndExitThread does not return, so what needs a destructor must be gone by then;
  // RunToEnd sees to that.
  const HMODULE module = RunToEnd(std::unique_ptr<TRequestTask>(static_cast<TRequestTask*>(task)));
  FreeLibraryAndExitThread(module, 0);
}

}  // namespace

CStringW GetResponseTypeName(const CStringW& command) {
  if (command.IsEmpty()) return {};
  const TCommand* const known = FindCommand(command);
  return known && known->typeName ? CStringW(known->typeName) : command + L"Response";
}

CResponse* ExecuteRequest(TRequestTask* task) noexcept {
  CResponse* result = nullptr;
  try {
    if (const TCommand* const command = FindCommand(task->request->command)) result = command->answer(*task);
  } catch (...) {
    // The host is another module: no exception may reach it.
  }
  task->request.reset();
  return result;
}

void StartRequestThread(std::unique_ptr<TRequestTask> task) {
  task->module = ReferenceCurrentModule();
  if (!task->module) return;
  const CHandle thread(CreateThread(nullptr, 0, RequestThreadProc, task.get(), 0, nullptr));
  // The thread may already have freed the task, and release only forgets the pointer. If no thread
  // started, the task is freed on return.
  if (thread) static_cast<void>(task.release());  // It is the thread's now.
}
