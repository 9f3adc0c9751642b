/*
 * Takes requests from the host and either answers them on the calling thread or hands them to a
 * new one, in which case the lock covers only the start and not the work.
 */
#include "plugin/DeviceSurveyor.h"

#include "Common/suite/ShimModule.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "plugin/RequestTask.h"

CDeviceSurveyor& CDeviceSurveyor::Instance() {
  static CDeviceSurveyor plugin;
  return plugin;
}

CDeviceSurveyor::CDeviceSurveyor() : m_name(WideToUtf8(kDeviceSurveyorName)) {
  // The suite keeps the logs of all its modules below its storage folder.
  if (const auto getStoragePath = SHIM_EXPORT(SM_GetStoragePath)) {
    const CStringW storage = getStoragePath();
    if (!storage.IsEmpty()) CLogger::Instance().SetFolder(storage + L"logs\\");
  }
}

CDeviceSurveyor::~CDeviceSurveyor() { DeleteFileW(L"LocalCache.bin"); }

CResponse* CDeviceSurveyor::HandleAppRequest(CRequest* request, ResponseCallback callback, int context) {
  if (!request) return nullptr;
  const CScopedLock lock(m_lock, CScopedLock::kTry);
  if (!lock.IsLocked()) return nullptr;

  // Owned only once the lock is held: a request turned away above is not freed here.
  std::unique_ptr<CRequest> accepted(request);
  try {
    auto task = std::make_unique<TRequestTask>();
    task->plugin = this;
    task->context = context;
    task->callback = callback;
    // Read before the request moves into the task, which leaves the local pointer null.
    task->typeName = GetResponseTypeName(accepted->command);
    task->request = std::move(accepted);

    if (task->request->asynchronous != CRequest::kAsynchronous) return ExecuteRequest(task.get());
    StartRequestThread(std::move(task));
  } catch (...) {
    // The host is another module: no exception may reach it.
  }
  return nullptr;
}
