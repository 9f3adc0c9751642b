#include "plugin/report/HardwareReport.h"

#include "Common/system/Logger.h"
#include "plugin/report/CategoryReports.h"

namespace {

struct TCategoryBranch {
  EHardwareItem category;
  TCategoryReport report;
};

// A category that is not listed answers with an empty list. One row a line, so that each category's
// change stays on its own line.
// clang-format off
constexpr TCategoryBranch kBranches[] = {
    {CPU_Item, ReportProcessors},
    {MainBoard_Item, ReportMainBoard},
    {Memory_Item, ReportMemory},
    {Disk_Item, ReportDisks},
    {Display_Item, ReportDisplayAdapters},
    {Monitor_Item, ReportMonitors},
    {NetCard_Item, ReportNetCards},
    {SoundCard_Item, ReportSoundCards},
    {Battery_Item, ReportBatteries},
};
// clang-format on

}  // namespace

CHardwareInfoResponse* BuildHardwareInfoResponse(EHardwareItem category) {
  auto response = std::make_unique<CHardwareInfoResponse>();
  response->category = category;

  CSystemResourceRetrieval session;
  // Without a connection every reader answers null, and the list stays empty.
  session.Connect();
  for (const TCategoryBranch& branch : kBranches) {
    if (branch.category != category) continue;
    try {
      branch.report(session, *response);
    } catch (const std::exception& error) {
      // The other categories of a report still get their answers, and this one what it had.
      LOG_ERROR(L"category %d failed: %S", static_cast<int>(category), error.what());
    }
  }
  return response.release();
}
