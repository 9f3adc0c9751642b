#include "Common/identity/IdentityValues.h"
#include "Common/suite/ShimModule.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "PluginApi/ShimExports.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/DriverManager.h"
#include "biz/MemorySpec.h"
#include "biz/ServiceCall.h"

namespace {

// What an export of the wrapper DLL answers; empty when it is missing or answers null.
template <typename Export>
CStringW ShimText(Export* function) {
  return function ? Utf8ToWide(function()) : CStringW();
}

std::vector<std::pair<CStringW, CStringW>> ReadItems(const std::string& answer) {
  std::vector<std::pair<CStringW, CStringW>> items;
  for (const CJsonView& item : CJsonView::ParseOrNull(answer)["data"].Elements()) {
    const auto name = item["Name"].WideText();
    const auto notes = item["Notes"].WideText();
    if (name && notes) items.emplace_back(*name, *notes);
  }
  return items;
}

}  // namespace

// True when the service answered and positions are known; a failure while reading keeps those appended.
bool CDriverManager::GetHWInfoFormIPSv2(std::vector<TMemorySpec>* memory, CStringW accessToken) {
  bool answered = false;
  try {
    const TServiceAddress address = ResolveConfigAddress(
        "GetHWInfoFormIPSv2", BuiltInAddress("openApi", L"/api/m/hardware/v0/info", TApiInfo::kPost),
        ERecordUse::kNonEmptyUrlOnly);
    if (!address.IsKnown()) return false;

    Json::Value body;
    body["access_token"] = WideToUtf8(accessToken);
    body["ProductSN"] = WideToUtf8(GetSerialNumber());
    body["isTideWatch"] = "true";  // A text: the service reads it so.
    const std::vector<CStringW> headers = {L"Authorization:Bearer " + ShimText(SHIM_EXPORT(SM_GetOpenAccessToken)),
                                           L"L-App-Name:" + ShimText(SHIM_EXPORT(SM_GetAppName))};
    std::string answer;
    if (!HttpRequestWithHeaders(address.url, kJsonContentType, headers, WriteJson(body), answer, false)) return false;
    answered = true;

    const TMemorySpecReading reading = ReadMemorySpecs(ReadItems(answer));
    memory->insert(memory->end(), reading.positions.begin(), reading.positions.end());
    if (reading.incomplete) {
      // A socket without a stated maximum: the positions before it are all that is known.
      LOG_INFO(L"crash...");
      return true;
    }
    return !memory->empty();
  } catch (...) {
    LOG_INFO(L"crash...");
    return answered;
  }
}
