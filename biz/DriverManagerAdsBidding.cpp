// The ads that the advertising service chooses by bidding for a position.

#include <cstddef>
#include <map>
#include <optional>
#include <utility>

#include "Common/identity/IdentityValues.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/HostServices.h"
#include "Common/system/Files.h"
#include "Common/system/Folders.h"
#include "Common/system/Logger.h"
#include "Common/text/Convert.h"
#include "asynchttp/http/HttpRequests.h"
#include "biz/AdBidding.h"
#include "biz/DriverManager.h"
#include "biz/LocalFiles.h"
#include "biz/PictureCache.h"
#include "biz/ServiceCall.h"

namespace {

using TForm = std::map<CStringW, CStringW>;

// The position that is asked for its ads without a content key.
constexpr wchar_t kPositionWithoutContent[] = L"50184";

// The fixed position, 50122, fetches a missing picture twice.
constexpr int kFixedPositionAttempts = 2;

CStringW AdFolder() { return GetDataFolder() + L"AD\\"; }

// Where a position's answer for a content key is kept, in a folder of the position's own.
struct TAseCacheFile {
  CStringW folder;
  CStringW name;

  CStringW Path() const { return folder + name; }
};

// Nothing when the position or the key would lead out of the ad folder or name a device.
std::optional<TAseCacheFile> AseCacheFile(const CStringW& position, const CStringW& contentKey) {
  const CStringW name = FormatText(L"%s_%s.json", position, contentKey);
  if (!IsPlainFileName(position) || !IsPlainFileName(name)) {
    LOG_ERROR(L"ad position or content key refused as a file name");
    return std::nullopt;
  }
  return TAseCacheFile{AdFolder() + position + L"\\", name};
}

// What every bid sends; the host is attached. HttpPostForm sends the fields in ascending order of names.
TForm BidForm(IHostServices& host, const CStringW& serviceTicket, const CStringW& mac) {
  return {
      {L"ostrelId", AnsiToWide(OrEmpty(host.GetOstrelId()))},
      {L"uname", host.GetOid()},
      {L"pctype", HostPcType()},
      {L"mac", mac},
      {L"rvtick", serviceTicket},
      {L"sn", GetSerialNumber()},
      {L"version", GetClientVersion()},
      {L"velarium", IsVelariumEnabled() ? L"1" : L"0"},
      {L"channel", GetChannel()},
  };
}

void KeepBidAnswer(const CStringW& folder, const CStringW& name, const std::string& answer) {
  if (!KeepAnswer(folder, name, answer)) LOG_INFO(L"creat asead file failed");
}

// The texts of an ad, each read into the record's member of its name when it is a string.
template <typename TAd>
using TAdText = std::pair<const char*, CStringW TAd::*>;

const TAdText<TAdBidInfo> kBidTexts[] = {
    {"nurl", &TAdBidInfo::nurl},
    {"heading", &TAdBidInfo::heading},
    {"landingPage", &TAdBidInfo::landingPage},
    {"adUrl", &TAdBidInfo::adUrl},
    {"targetTabTitle", &TAdBidInfo::targetTabTitle},
    {"desc", &TAdBidInfo::desc},
    {"openWith", &TAdBidInfo::openWith},
};
const TAdText<TAseAdInfo> kCachedTexts[] = {
    {"landingPage", &TAseAdInfo::landingPage},
    {"openWith", &TAseAdInfo::openWith},
    {"heading", &TAseAdInfo::heading},
    {"contentDifferentiation", &TAseAdInfo::contentDifferentiation},
    {"desc", &TAseAdInfo::desc},
    {"btn_desc", &TAseAdInfo::btn_desc},
};

// Texts that are not strings stay empty.
template <typename TAd, size_t kCount>
void ReadTexts(const CJsonView& element, const TAdText<TAd> (&texts)[kCount], TAd& ad) {
  for (const auto& [member, field] : texts) {
    if (const auto value = element[member].WideText()) ad.*field = *value;
  }
}

int32_t ReadId(const CJsonView& ad, const char* member) { return ad[member].Int().value_or(0); }

}  // namespace

bool CDriverManager::GetAdviceInfoByASE(std::vector<CRefPtr<TAdBidInfo>>* ads, CStringW serviceTicket) try {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return false;
  // The record's method is not used: a bid is always a form POST.
  const TServiceAddress address =
      ResolveAddress("GetAdviceInfoByASE",
                     BuiltInAddress("advertising", L"/ostrel/bid?positionId=50122&clientType=api", TApiInfo::kPost),
                     ERecordUse::kNonEmptyUrlOnly);
  std::string answer;
  if (!address.IsKnown() || !HttpPostForm(BidForm(*host, serviceTicket, FirstAdapterMac()), answer, address.url)) {
    return false;
  }

  const CStringW folder = AdFolder();
  if (!answer.empty()) KeepBidAnswer(folder, L"aesad.json", answer);
  // One record for each element, also one that is null or holds nothing.
  for (const CJsonView& element : CJsonView::ParseOrNull(answer)["data"].Elements()) {
    CRefPtr<TAdBidInfo> ad(new TAdBidInfo());
    ReadTexts(element, kBidTexts, *ad);
    if (const auto picture = element["adi"].WideText()) {
      ad->picturePath = FetchPicture(folder, *picture, EPictureName::kHashed, kFixedPositionAttempts);
    }
    ad->adId = ReadId(element, "adId");
    ad->materialId = ReadId(element, "materialId");
    ads->push_back(std::move(ad));
  }
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::GetASECommonUrl(CStringW positionId, CStringW serviceTicket, CStringW contentKey) try {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return false;
  const auto cache = AseCacheFile(positionId, contentKey);
  if (!cache) return false;
  const TServiceAddress base = ResolveAddress(
      "GetASECommonUrl", BuiltInAddress("advertising", L"/ostrel/bid", TApiInfo::kPost), ERecordUse::kNonEmptyUrlOnly);
  const CStringW url = FormatText(L"%s?positionId=%s&clientType=api", base.url, EscapeAppendedValue(positionId));

  TForm form = BidForm(*host, serviceTicket, GetLudpMac());
  // The service is asked for this position's ads whatever the content.
  if (positionId != kPositionWithoutContent) form[L"contentDifferentiation"] = contentKey;
  std::string answer;
  const bool ok = base.IsKnown() && HttpPostForm(form, answer, url);
  if (ok && !answer.empty()) {
    KeepBidAnswer(cache->folder, cache->name, answer);
  } else {
    // No stale ads of this position and content may be read later.
    LOG_INFO(L"get ase data failed");
    DeleteFileForce(cache->Path());
  }
  return ok;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

bool CDriverManager::ParseASECommonData(std::vector<CRefPtr<TAseAdInfo>>* ads, CStringW positionId,
                                        CStringW contentKey) try {
  const auto cache = AseCacheFile(positionId, contentKey);
  if (!cache) return false;
  if (!FileExists(cache->Path())) return false;
  // A file that cannot be read holds no ads, as one that holds no JSON.
  std::string text;
  ReadFileToString(cache->Path(), text, false);

  for (const CJsonView& element : CJsonView::ParseOrNull(text)["data"].Elements()) {
    CRefPtr<TAseAdInfo> ad(new TAseAdInfo());
    // Through the table, as the member centre's pictures go.
    if (const auto picture = element["adi"].WideText()) ad->picturePath = DownloadPicture(cache->folder, *picture);
    ReadTexts(element, kCachedTexts, *ad);
    ads->push_back(std::move(ad));
  }
  return true;
} catch (...) {
  LogEscapedException(__func__);
  return false;
}

CStringW CDriverManager::DownloadPicture(CStringW folder, CStringW pictureUrl) try {
  const CStringW path = FetchPicture(folder, pictureUrl, EPictureName::kFromUrl);
  return path.IsEmpty() ? pictureUrl : path;
} catch (...) {
  LogEscapedException(__func__);
  return pictureUrl;
}
