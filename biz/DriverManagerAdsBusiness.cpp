// The privilege service's ads and advice, and the business items offered to this machine.

#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/HostServices.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "biz/BusinessInfo.h"
#include "biz/DriverManager.h"
#include "biz/LocalFiles.h"
#include "biz/PictureCache.h"
#include "biz/ServiceCall.h"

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

int32_t ParsePrivilegeADResult(std::string answer) {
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

int32_t ParsePrivilegeAdviceResult(std::string answer, std::vector<TAdviceItem>* items) {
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
