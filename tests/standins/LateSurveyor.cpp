// Stands in for this library's own plug-in where its answers must come late. Request n (from 1) of
// "Get-HardwareInfo" runs on a thread of its own: it sets the event "LateSurveyorAcceptedN" as it is
// taken, waits for "LateSurveyorReleaseN", answers the processor "answer N" and then a final battery
// answer, and sets "LateSurveyorAnsweredN" once the callback has had both.

#include <windows.h>

#include <atomic>
#include <memory>

#include "Platform/Handle.h"
#include "PluginApi/HardwareInfoResponse.h"
#include "PluginApi/IPlugin.h"

namespace {

CHandle NamedEvent(const wchar_t* stage, int request) {
  return CHandle(CreateEventW(nullptr, TRUE, FALSE, FormatText(L"LateSurveyor%s%d", stage, request)));
}

struct TLateAnswer {
  int request = 0;
  ResponseCallback callback = nullptr;
};

std::unique_ptr<CHardwareInfoResponse> Answer(EHardwareItem category, int status, const CStringW& summary) {
  auto response = std::make_unique<CHardwareInfoResponse>();
  response->category = category;
  response->status = status;
  VisitCategory(category, [&](auto text, auto) { response->summary.*text = summary; });
  return response;
}

DWORD WINAPI AnswerLate(void* parameter) {
  const std::unique_ptr<TLateAnswer> late(static_cast<TLateAnswer*>(parameter));
  const CHandle release = NamedEvent(L"Release", late->request);
  WaitForSingleObject(release.Get(), INFINITE);
  late->callback(Answer(CPU_Item, CResponse::kStatusMoreFollows, FormatText(L"answer %d", late->request)).release());
  late->callback(Answer(Battery_Item, CResponse::kStatusFinal, L"battery").release());
  SetEvent(NamedEvent(L"Answered", late->request).Get());
  return 0;
}

class CLateSurveyor final : public IPlugin {
 public:
  int Reserved(int, int, int) override { return 0; }

  CResponse* HandleAppRequest(CRequest* request, ResponseCallback callback, int) override {
    const std::unique_ptr<CRequest> owned(request);
    if (!request || !callback || request->command != L"Get-HardwareInfo") return nullptr;
    auto late = std::make_unique<TLateAnswer>(TLateAnswer{++m_requests, callback});
    SetEvent(NamedEvent(L"Accepted", late->request).Get());
    const CHandle thread(CreateThread(nullptr, 0, AnswerLate, late.get(), 0, nullptr));
    if (thread) static_cast<void>(late.release());
    return nullptr;
  }

  const char* GetName() override { return "DeviceSurveyor"; }
  void Stop() override {}
  void Cancel() override {}
  virtual ~CLateSurveyor() = default;

 private:
  std::atomic<int> m_requests = 0;
};

}  // namespace

extern "C" IPlugin* GetPluginInstance() {
  static CLateSurveyor plugin;
  return &plugin;
}
