// The privilege service's ads and advice, and the business items offered to this machine.

#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/HostServices.h"
#include "Common/system/DeploymentSettings.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "Common/text/StringUtils.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/BusinessInfo.h"
#include "biz/DriverHardwareInfo.h"
#include "biz/DriverManager.h"
#include "biz/LocalFiles.h"
#include "biz/PictureCache.h"
#include "biz/ServiceCall.h"
#include "biz/Warranty.h"

namespace {

// Where the suite's windows find the first two privilege ads.
constexpr wchar_t kAdKey[] = L"SOFTWARE\\Ostrel\\TideWatch\\AD\\";

struct TAdValues {
  const wchar_t* desc;
  const wchar_t* picture;
};
// By the ad's "index"; the others only leave their pictures.
constexpr TAdValues kAdValues[] = {{L"desc", L"url"}, {L"desct", L"urlt"}};

void WriteAdValue(const wchar_t* name, const CStringW& text) {
  // A failed write leaves the value that was there; the windows show that ad.
  RegWriteValue(kAdKey, name, text, true, HKEY_CURRENT_USER);
}

// A member as text, numbers too: the advice list gives "index" either way.
CStringW TextMember(const CJsonView& object, const char* member) {
  return object[member].AsWideText().value_or(CStringW());
}

}  // namespace

bool CDriverManager::SyncPrivilegeAD() try {
  const auto answer = SendForAnswer(BuildPrivilegeADRequest());
  return answer && ParsePrivilegeADResult(*answer) == 0;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

CRefPtr<CHttpWebRequest> BuildPrivilegeADRequest() {
  if (!g_pHostServices.load()) return {};
  TServiceAddress address = HostRecordAddress("PrivilegeAD");
  if (!address.IsKnown()) return {};
  // The service takes its values as they are; "ostrelID" goes empty, and "macaddres" is spelled so.
  address.url += address.url.Contains(L"?") ? L"&pctype=" : L"?pctype=";
  address.url += EscapeAppendedValue(HostPcType());
  address.url += L"&sn=" + EscapeAppendedValue(GetSerialNumber());
  address.url += L"&ostrelID=&macaddres=" + EscapeAppendedValue(FirstAdapterMac());
  address.url += L"&channel=" + EscapeAppendedValue(GetChannel());
  return MakeJsonRequest(address);
}

int32_t ParsePrivilegeADResult(const std::string& answer) {
  const auto root = CJsonView::Parse(answer);
  if (!root) return 1;
  const CStringW folder = GetDataFolder() + L"headimg\\";
  for (const CJsonView& element : (*root)["data"]["list"].Elements()) {
    if (element.IsNull()) continue;
    const CStringW path = FetchPicture(folder, WideMember(element, "picUrl"), EPictureName::kHashed);
    // An index that is not a number is another index.
    const int index = element["index"].AsInt().value_or(-1);
    if (index < 0 || index >= static_cast<int>(std::size(kAdValues))) continue;
    WriteAdValue(kAdValues[index].desc, WideMember(element, "desc"));
    if (!path.IsEmpty()) WriteAdValue(kAdValues[index].picture, path);
  }
  return 0;
}

bool CDriverManager::SyncPrivilegeAdvice(std::vector<TAdviceItem>* items) try {
  const auto answer = SendForAnswer(BuildPrivilegeAdviceRequest());
  return answer && ParsePrivilegeAdviceResult(*answer, items) == 0;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

CRefPtr<CHttpWebRequest> BuildPrivilegeAdviceRequest() {
  if (!g_pHostServices.load()) return {};
  return MakeJsonRequest(ResolveAddress(
      "PrivilegeAdvice", BuiltInAddress("privilege", L"/v3/a/u/advert/query?advertId=4", TApiInfo::kGet)));
}

int32_t ParsePrivilegeAdviceResult(const std::string& answer, std::vector<TAdviceItem>* items) {
  // Kept as it came, before it is known to be JSON: the suite's windows read the file themselves.
  if (!answer.empty() && !KeepAnswer(GetDataFolder() + L"AD\\", L"showinfo.json", answer)) {
    LOG_INFO(L"creat showinfo file failed");
  }
  const auto root = CJsonView::Parse(answer);
  if (!root) return 1;
  for (const CJsonView& element : (*root)["data"]["list"].Elements()) {
    if (element.IsNull()) continue;
    items->push_back({TextMember(element, "advise"), TextMember(element, "type"), TextMember(element, "time"),
                      TextMember(element, "url"), TextMember(element, "index")});
  }
  return 0;
}

namespace {

// A business item's text: what the answer holds, URL-decoded.
CStringW DecodedMember(const CJsonView& item, const char* member) { return UrlDecode(TextMember(item, member)); }

// What the query tells of this machine and its user, every value URL-encoded. It is gathered before the
// service is looked up: the warranty dates are asked for, and cached, even when the service has no record.
CStringW MachineQuery(IHostServices& host, const TDriverHardwareInfo& hardware) {
  CStringW begin, end;
  // From the registry cache when it holds them; dates that cannot be had go out empty.
  GetWarrantyDates(begin, end, HostAccessToken(), false);
  const std::pair<const wchar_t*, CStringW> values[] = {
      {L"&ostrelId=", ThreadAnsiToWide(OrEmpty(host.GetOstrelId()))},
      {L"&websiteID=", L"10028"},  // The service has always been sent the website twice.
      {L"&pctype=", GetMachineType()},
      {L"&rvtick=", Utf8ToWide(ServiceTicket())},
      {L"&mac=", FirstAdapterMac()},
      {L"&sn=", ThreadAnsiToWide(GetHashedSN())},
      {L"&hdType=", Utf8ToWide(hardware.hdType)},
      {L"&hdSize=", Utf8ToWide(hardware.hdSize)},
      {L"&hdRatio=", Utf8ToWide(hardware.hdRatio)},
      {L"&memoryType=", Utf8ToWide(hardware.memoryType)},
      {L"&memorySize=", Utf8ToWide(hardware.memorySize)},
      {L"&memoryTotalSize=", Utf8ToWide(hardware.memoryTotalSize)},
      {L"&memoryFrequency=", Utf8ToWide(hardware.memoryFrequency)},
      {L"&memoryUsedSlots=", Utf8ToWide(hardware.memoryUsedSlots)},
      {L"&memoryTotalSlots=", Utf8ToWide(hardware.memoryTotalSlots)},
      {L"&warrantyBegin=", begin},
      {L"&warrantyEnd=", end},
  };
  CStringW query;
  for (const auto& [key, value] : values) query += key + UrlEncode(value);
  return query;
}

}  // namespace

bool CDriverManager::GetBusinessInfo(std::vector<CRefPtr<TBusinessInfo>>* items) try {
  LOG_INFO(L"Start Report Info");
  IHostServices* const host = g_pHostServices.load();
  if (!host) return false;
  if (!SyncGetHardwareInfo()) {
    LOG_ERROR(L"SyncGetHardwareInfo Failed");
    return false;
  }
  const CStringW machine = MachineQuery(*host, *driver_hardwareInfo.load());
  // The key is spelled so.
  const TApiInfo* const record = host->GetApi("BusinessInfomation");
  if (!record) {
    LOG_ERROR(L"BusinessInfomation API NULL");
    return false;
  }
  // There is no built-in access code; the settings' getter says when it is missing.
  const auto accessCode = GetAdvertisingAccessCode();
  if (!accessCode) return false;

  const CStringW url = AnsiToWide(record->url) + L"?securityCode=" + UrlEncode(Utf8ToWide(*accessCode)) +
                       L"&websiteID=10028&positionID=50038&width=1&height=1" + machine;
  const auto root = SendForJson(CreateHttpWebRequest(url, record->method));
  if (!root) return false;
  const CJsonView offered = (*root)["data"].At(0)["adm"];
  if (!offered.IsArray()) return false;

  const CStringW folder = GetDataFolder() + L"business\\";
  for (const CJsonView& item : offered.Elements()) {
    // "adurl" is not kept, but an item without it is not shown.
    if (item["adt"].IsNull() || item["adi"].IsNull() || item["btn"].IsNull() || item["adurl"].IsNull()) continue;
    CRefPtr<TBusinessInfo> info(new TBusinessInfo());
    info->adt = DecodedMember(item, "adt");
    const CStringW picture = DecodedMember(item, "adi");
    if (!picture.IsEmpty()) info->picturePath = FetchPicture(folder, picture, EPictureName::kHashed);
    info->btn = DecodedMember(item, "btn");
    info->clickUrl = DecodedMember(item, "clickUrl");
    info->describe = DecodedMember(item, "describe");
    items->push_back(std::move(info));
  }
  return !items->empty();
} catch (...) {
  LogEscapedException(__func__);
  return false;
}
