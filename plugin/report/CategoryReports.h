#pragma once

#include "HardwareInfo/SystemResourceRetrieval.h"
#include "PluginApi/HardwareInfoResponse.h"

// The branch of each category: it reads what it needs from the session and fills the category's list
// and summary entry. BuildHardwareInfoResponse finds them in its table.
using TCategoryReport = void (*)(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);

void ReportProcessors(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);
void ReportMainBoard(CSystemResourceRetrieval& session, CHardwareInfoResponse& response);

// What the branches make of the readers' cursors. A null cursor, or one without devices, adds nothing.
void FillProcessorItems(CResourceIterator* processors, CHardwareInfoResponse& response);
void FillMainBoardItems(CResourceIterator* board, CResourceIterator* firmware, CHardwareInfoResponse& response);
