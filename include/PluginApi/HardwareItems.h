#pragma once

#include <array>
#include <cstddef>

#include "Platform/CStringW.h"

// One record per device. Receivers read the pairs by position; each record names its positions, and a
// position without a name stays empty.

struct TItemPair {
  CStringW label;
  CStringW value;  // With its unit.
};

template <size_t PairCount>
struct TItemRecord {
  TItemPair& operator[](size_t position) { return pairs[position]; }
  const TItemPair& operator[](size_t position) const { return pairs[position]; }

  std::array<TItemPair, PairCount> pairs;
};

struct TCpuItem : TItemRecord<10> {
  enum : size_t {
    kName,
    kClockSpeed = 2,
    kExternalClock,
    kLevel1DataCache,
    kLevel1CodeCache,
    kLevel2Cache,
    kDataWidth,
    kCores,
    kLogicalProcessors,
  };
};

// The main-board category holds two of these: the board, then the firmware.
struct TBoardItem : TItemRecord<8> {
  enum : size_t {
    kName,
    kMaker,
    kProduct,
    kSerialNumber,
    kTemperature,
    kFirmwareMakerCopy,
    kFirmwareVersionCopy,
    kFirmwareDateCopy,
  };
  enum : size_t { kFirmwareMaker = 1, kFirmwareVersion, kFirmwareDate };
};

// All labels stay empty.
struct TMemoryItem : TItemRecord<11> {
  enum : size_t {
    kMaker = 1,
    kDeviceLocator,
    kType,
    kCapacity,
    kDataWidth,
    kSpeed,
    kConfiguredSpeed,
    kSlotCapacity = 9,
    kOnBoard,
  };
};

struct TDiskItem : TItemRecord<15> {
  enum : size_t {
    kModel,
    kSize,
    kSizeBytes,
    kShownSize,
    kShownSizeBytes,
    kBufferSize,
    kRotationRate,
    kInterfaceType,
    kTransferRate,
    kPowerOnTime,
    kSerialNumber,
    kTemperature,
    kUsedRatio,
    kUsedSize,
    kUsedBytes,
  };

  int isSystemDisk = 0;
  int mediaType = 0;  // As MSFT_PhysicalDisk: 0 unknown, 3 HDD, 4 SSD, 5 SCM.
};

struct TDisplayItem : TItemRecord<8> {
  enum : size_t { kTitle, kMaker, kName, kMemorySize, kMemoryBytes, kDriverVersion, kDriverDate, kHardwareId };
};

struct TMonitorItem : TItemRecord<7> {
  enum : size_t { kTitle, kMaker, kName, kResolution, kRefreshRate, kLargestResolution, kPhysicalSize };
};

struct TNetCardItem : TItemRecord<6> {
  enum : size_t { kName, kMaker, kMacAddress, kConnection, kHardwareId };

  static constexpr wchar_t kConnected[] = L"已连接";
  static constexpr wchar_t kDisconnected[] = L"未连接";
};

struct TSoundCardItem : TItemRecord<4> {
  enum : size_t { kName, kMaker, kHardwareId };
};

struct TBatteryItem : TItemRecord<16> {
  enum : size_t {
    kName,
    kMaker,
    kChemistry,
    kFullChargeCapacity,
    kRemainingCapacity,
    kDesignCapacity,
    kWear,
    kCharge,
    kRemainingTime,
    kCycleCount,
    kPowerState,
    kTemperature,
    kVoltage,
    kSerialNumber,
    kManufactureDate,
    kHealth,
  };
};
