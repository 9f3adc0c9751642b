// The privilege service's ads and advice, and the business items offered to this machine.

#include "Common/suite/HostServices.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "biz/BusinessInfo.h"
#include "biz/DriverManager.h"
#include "biz/LocalFiles.h"
#include "biz/ServiceCall.h"

namespace {

// A member as text, numbers too: the advice list gives "index" either way.
CStringW TextMember(const CJsonView& object, const char* member) {
  return object[member].AsWideText().value_or(CStringW());
}

}  // namespace

bool CDriverManager::SyncPrivilegeAdvice(std::vector<TAdviceItem>* items) {
  const auto answer = SendForAnswer(BuildPrivilegeAdviceRequest());
  return answer && ParsePrivilegeAdviceResult(*answer, items) == 0;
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
