#pragma once

#include <vector>

#include "HardwareInfo/SystemResourceRetrieval.h"
#include "PluginApi/HardwareInfoResponse.h"

// The branch of each category: it reads what it needs from the session and fills the category's list
// and summary entry. BuildHardwareInfoResponse finds them in its table.
using TCategoryReport = void (*)(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);

void ReportProcessors(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportMainBoard(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportDisks(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportMonitors(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportNetCards(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportSoundCards(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportMemory(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportDisplayAdapters(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportBatteries(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);

// What the branches make of the readers' cursors. A null cursor, or one without devices, adds nothing.
void FillProcessorItems(CResourceIterator* processors, CHardwareInfoResponse& response);
void FillMainBoardItems(CResourceIterator* board, CResourceIterator* firmware, CHardwareInfoResponse& response);
void FillDiskItems(CResourceIterator* disks, CHardwareInfoResponse& response);
void FillNetCardItems(CResourceIterator* adapters, CHardwareInfoResponse& response);
void FillSoundCardItems(CResourceIterator* devices, CHardwareInfoResponse& response);

struct TMonitorInfo;
void FillMonitorItems(const std::vector<TMonitorInfo>& monitors, CHardwareInfoResponse& response);
// Every adapter that is not virtual; the summary joins each one's name and video memory with " + ".
void FillDisplayItems(CResourceIterator* adapters, CHardwareInfoResponse& response);
// A null cursor, for batteries that cannot be read, gives the one record of an internal battery.
void FillBatteryItems(CResourceIterator* batteries, CHardwareInfoResponse& response);

// The record of the disk at the cursor, given the bytes that its volumes use.
std::unique_ptr<TDiskItem> MakeDiskItem(const CResourceIterator& disk, float usedBytes);

// The first fixed system disk's values.
void FillRealTimeState(CResourceIterator* disks, TDiskRealTimeInfo& state);
