// Stands in for the suite's thermal plug-in. HeatLedger.json beside it gives the video memory that it
// answers to "get-gpumemsize", in megabytes, as {"gpumemsize": "4096"}; without it the answer is null.
// Like the real one it answers only the request that the suite sends: synchronous, without a callback.

#include <memory>
#include <string>

#include "PluginApi/IPlugin.h"
#include "StandInConfig.h"

namespace {

class CHeatLedger final : public IPlugin {
 public:
  int Reserved(int, int, int) override { return 0; }

  CResponse* HandleAppRequest(CRequest* request, ResponseCallback callback, int) override {
    const std::unique_ptr<CRequest> owned(request);
    if (!request || callback || request->asynchronous != 0 || request->command != L"get-gpumemsize") return nullptr;
    const auto size = ReadStandInConfig()["gpumemsize"].WideText();
    if (!size) return nullptr;
    auto response = std::make_unique<CResponse>();
    response->firstEcho = request->firstEcho;
    response->secondEcho = request->secondEcho;
    response->status = CResponse::kStatusFinal;
    response->typeName = L"get-gpumemsizeResponse";
    response->data[L"data"] = *size;
    return response.release();
  }

  const char* GetName() override { return "HeatLedger"; }
  void Stop() override {}
  void Cancel() override {}
  virtual ~CHeatLedger() = default;
};

}  // namespace

extern "C" IPlugin* GetPluginInstance() {
  static CHeatLedger plugin;
  return &plugin;
}
