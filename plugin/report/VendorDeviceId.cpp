#include "plugin/report/HardwareReport.h"

namespace {

// "VEN_" and four digits of the vendor's code, then the "&" before the device's code.
constexpr int kPastVendorCode = 9;
constexpr int kShortestId = 11;

}  // namespace

CStringW ExtractVendorDeviceId(const CStringW& pnpDeviceId) {
  if (pnpDeviceId.GetLength() < kShortestId) return {};
  CStringW id = pnpDeviceId;
  id.MakeUpper();
  const int vendor = id.Find(L"VEN_");
  if (vendor < 0) return {};
  const int end = id.Find(L'&', vendor + kPastVendorCode);
  return end < 0 ? CStringW() : id.Mid(vendor, end - vendor);
}
