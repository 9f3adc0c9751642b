#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/CStringW.h"

// Messages are made with new and deleted through their virtual destructors, while the module that
// made them is still loaded.

inline constexpr wchar_t kDeviceSurveyorName[] = L"DeviceSurveyor";

using TTextMap = std::map<CStringW, CStringW>;

class CRequest {
 public:
  static constexpr int kAsynchronous = 1;  // Any other value runs on the caller's thread.

  virtual ~CRequest() = default;

  int firstEcho = 0;
  int secondEcho = 0;
  int asynchronous = 0;
  CStringW command;
  CStringW requestName;
  TTextMap parameters;
};

class CResponse {
 public:
  static constexpr int kCodeAnswered = 100;

  static constexpr int kStatusMoreFollows = 1;
  static constexpr int kStatusFailed = 3;  // This and the next are final too; only other plug-ins send them.
  static constexpr int kStatusAborted = 4;
  static constexpr int kStatusFinal = 5;

  CResponse() = default;
  // An answer of DeviceSurveyor.
  CResponse(int first, int second, CStringW type)
      : firstEcho(first),
        secondEcho(second),
        code(kCodeAnswered),
        status(kStatusMoreFollows),
        pluginName(kDeviceSurveyorName),
        typeName(std::move(type)) {}
  virtual ~CResponse() = default;

  int firstEcho = 0;
  int secondEcho = 0;
  int code = 0;
  int status = 0;
  CStringW pluginName;
  CStringW reserved;
  CStringW typeName;  // Tells the receiver which class the object is.
  TTextMap data;
};

struct TDiskRealTimeInfo {
  CStringW totalSize;
  CStringW powerOnHours;
  CStringW temperature;
  CStringW usedRatio;
  CStringW usedSize;
};

class CRealTimeStateResponse : public CResponse {
 public:
  static constexpr wchar_t kTypeName[] = L"RealTimeStateResponse";

  CRealTimeStateResponse() : CResponse(1, 2, kTypeName) {}

  CStringW reservedTexts[3];
  TDiskRealTimeInfo disk;
};

// Capacities are in gigabytes.
struct TMemoryModule {
  uint64_t capacity = 0;
  std::wstring deviceLocator;
  std::wstring manufacturer;
  uint64_t slotCapacity = 0;
  std::wstring typeName;
  uint32_t speed = 0;
  uint32_t configuredClockSpeed = 0;
  uint16_t dataWidth = 0;
  bool onBoard = false;  // Soldered to the main board.
};

// Carries the memory probe's findings to the report; it is never sent.
class MemoryInformationResponse : public CResponse {
 public:
  uint64_t maximumCapacity = 0;
  uint64_t installedCapacity = 0;
  std::vector<TMemoryModule> modules;
};
