#include "Common/identity/IdentityValues.h"

#include <optional>
#include <vector>

#include "Common/crypto/Digests.h"
#include "Common/crypto/Rc4.h"
#include "Common/identity/AdapterAddresses.h"
#include "Common/identity/MachineIdentity.h"
#include "Common/suite/ClientEnvironment.h"
#include "Common/suite/ConfigManager.h"
#include "Common/suite/HostServices.h"
#include "Common/system/CachedText.h"
#include "Common/system/DeploymentSettings.h"
#include "Common/text/Convert.h"
#include "Common/text/StringUtils.h"
#include "Platform/ScopeExit.h"

namespace {

constexpr size_t kEncryptedFieldSize = 260;
constexpr wchar_t kEveryMachine[] = L"*.*";

// The machine type and the physical adapter share the client environment's lock, as its callers expect.
template <typename LookUp>
CStringW UnderIdentityLock(CStringW& cache, LookUp&& lookUp) {
  EnterCriticalSection(GetIdentityLock());
  const CScopeExit leave([] { LeaveCriticalSection(GetIdentityLock()); });
  if (cache.IsEmpty()) cache = lookUp();
  return cache;
}

}  // namespace

CStringW EncryptIdentityText(const std::string& text, size_t size) {
  std::vector<char> buffer(size, '\0');
  if (!Rc4Base64Encrypt(text, buffer.data(), buffer.size())) return {};
  return ThreadAnsiToWide(buffer.data());
}

CStringW GetSerialNumber() {
  static CCachedText cache;
  bool failed = false;
  const CStringW serial = cache.Get([&failed] {
    wchar_t text[kMachineTextSize] = {};
    try {
      failed = QueryMachineSerial(text) == 0;
    } catch (...) {
      // What the query wrote before it failed is what there is.
    }
    return CStringW(text);
  });
  return failed ? CStringW() : serial;
}

std::string GetHashedSN() {
  static CCriticalSection lock;
  static std::string cache;
  const CScopedLock locked(lock);
  wchar_t serial[kMachineTextSize] = {};
  // An empty serial is hashed too: the digest is then the salt's own.
  if (cache.empty() && QueryMachineSerial(serial) != 0) {
    const std::string text = WideToThreadAnsi(serial);
    char hex[kSha256HexSize];
    if (SaltedSha256Hex(text.data(), text.size(), hex)) cache = hex;
  }
  return cache;
}

CStringW GetEncryptedSN() {
  static CCachedText cache;
  return cache.Get([] {
    const CStringW serial = GetSerialNumber();
    return EncryptIdentityText(WideToUtf8(serial.IsEmpty() ? L"-" : serial.GetString()), kEncryptedFieldSize);
  });
}

CStringW GetMachineType() {
  static CStringW cache;
  return UnderIdentityLock(cache, [] {
    wchar_t model[kMachineTextSize] = {};
    QueryMachineModel(model);
    return CStringW(model);
  });
}

CStringW GetLudpMac() {
  static CStringW cache;
  return UnderIdentityLock(cache, [] {
    try {
      return GetPhysicalAdapterMac();
    } catch (...) {
      return CStringW();
    }
  });
}

CStringW GetDeviceId() {
  static CCachedText cache;
  return cache.Get([] {
    CStringW id = GetSerialNumber();
    if (id.IsEmpty() && GetMacAddress(id)) id.Remove(L'-');
    return id;
  });
}

CStringW GetDeviceDomain() {
  IHostServices* const host = g_pHostServices;
  CStringW domain = AnsiToWide(host ? OrEmpty(host->GetParameter("DeviceDomain"))
                                    : OrEmpty(GetConfigManager().GetConfig("DeviceDomain")));
  if (domain.IsEmpty()) {
    if (const std::optional<std::string> fallback = GetDefaultDeviceDomain()) domain = Utf8ToWide(*fallback);
  }
  return domain.MakeLower();
}

bool IsMemoryFactorMT(const CStringW& defaultList) {
  CStringW list = Utf8ToWide(GetPluginParameter("MemoryFactorMT"));
  if (list.IsEmpty()) list = defaultList;
  if (list.IsEmpty()) return false;
  if (list == kEveryMachine) return true;

  CStringW machineType = GetMachineType();
  machineType.MakeLower();
  std::vector<CStringW> pieces;
  SplitString(list, L";", pieces);
  for (CStringW& piece : pieces) {
    if (machineType.Contains(piece.MakeLower())) return true;
  }
  return false;
}
