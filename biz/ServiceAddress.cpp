#include "biz/ServiceAddress.h"

#include "Common/suite/ConfigManager.h"
#include "Common/suite/ConfigValue.h"
#include "Common/suite/HostServices.h"
#include "Common/system/DeploymentSettings.h"
#include "Common/text/Convert.h"

namespace {

TServiceAddress FromRecord(const TApiInfo& record) { return {AnsiToWide(record.url), record.method}; }

TServiceAddress ApplyRecord(const TApiInfo* record, TServiceAddress builtIn, ERecordUse use) {
  if (!record) return builtIn;
  if (use == ERecordUse::kWhole || (use == ERecordUse::kWholeUnlessUrlEmpty && !record->url.empty())) {
    return FromRecord(*record);
  }
  if (use == ERecordUse::kMethodAndNonEmptyUrl) builtIn.method = record->method;
  if (use != ERecordUse::kWholeUnlessUrlEmpty && !record->url.empty()) builtIn.url = AnsiToWide(record->url);
  return builtIn;
}

}  // namespace

TServiceAddress BuiltInAddress(std::string_view service, const wchar_t* path, int method) {
  const auto host = GetServiceHost(service);
  if (!host || host->empty()) return {{}, method};
  return {FormatText(L"https://%s%s", Utf8ToWide(*host), path), method};
}

TServiceAddress HostRecordAddress(const char* key) {
  IHostServices* const host = g_pHostServices.load();
  const TApiInfo* const record = host ? host->GetApi(key) : nullptr;
  return record ? FromRecord(*record) : TServiceAddress{};
}

const TApiInfo* FindServiceRecord(const char* key) {
  if (IHostServices* const host = g_pHostServices.load()) return host->GetApi(key);
  return GetConfigManager().GetApi(key);
}

TServiceAddress ResolveAddress(const char* key, TServiceAddress builtIn, ERecordUse use) {
  return ApplyRecord(FindServiceRecord(key), std::move(builtIn), use);
}

TServiceAddress ResolveConfigAddress(const char* key, TServiceAddress builtIn, ERecordUse use) {
  return ApplyRecord(GetConfigManager().GetApi(key), std::move(builtIn), use);
}

TServiceAddress ResolveOverridableAddress(const char* key, TServiceAddress builtIn, ERecordUse use) {
  const CStringW overridden = GetConfigValue(AnsiToWide(key), CStringW());
  if (!overridden.IsEmpty()) return {overridden, builtIn.method};
  return ResolveAddress(key, std::move(builtIn), use);
}
