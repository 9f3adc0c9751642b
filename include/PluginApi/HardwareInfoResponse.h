#pragma once

#include <memory>
#include <vector>

#include "PluginApi/HardwareItems.h"
#include "PluginApi/Messages.h"

enum EHardwareItem : int {
  CPU_Item = 1,
  MainBoard_Item,
  Memory_Item,
  Disk_Item,
  Display_Item,
  Monitor_Item,
  NetCard_Item,
  SoundCard_Item,
  Battery_Item,
};

// One line per category.
struct THardwareSummary {
  CStringW cpu;
  CStringW mainBoard;
  CStringW memory;
  CStringW disk;
  CStringW display;
  CStringW netCard;
  CStringW monitor;
  CStringW soundCard;
  CStringW battery;
};

template <typename Item>
using TItemList = std::vector<std::unique_ptr<Item>>;

// The answer for one category: its list and its summary are filled, all others are empty.
class CHardwareInfoResponse : public CResponse {
 public:
  static constexpr wchar_t kTypeName[] = L"HardwareInfoResponse";

  CHardwareInfoResponse() : CResponse(1, 1, kTypeName) {}

  CStringW reservedTexts[9];
  EHardwareItem category{};
  THardwareSummary summary;
  TItemList<TCpuItem> cpus;
  TItemList<TMemoryItem> memories;
  TItemList<TBoardItem> boards;
  TItemList<TDiskItem> disks;
  TItemList<TDisplayItem> displays;
  TItemList<TMonitorItem> monitors;
  TItemList<TNetCardItem> netCards;
  TItemList<TSoundCardItem> soundCards;
  TItemList<TBatteryItem> batteries;
};

// Calls visit(summary, items) with the pointers to the two members that a category fills. Does
// nothing for an unknown category.
template <typename Visitor>
void VisitCategory(EHardwareItem category, Visitor&& visit) {
  using Summary = THardwareSummary;
  using Response = CHardwareInfoResponse;
  switch (category) {
    case CPU_Item: return visit(&Summary::cpu, &Response::cpus);
    case MainBoard_Item: return visit(&Summary::mainBoard, &Response::boards);
    case Memory_Item: return visit(&Summary::memory, &Response::memories);
    case Disk_Item: return visit(&Summary::disk, &Response::disks);
    case Display_Item: return visit(&Summary::display, &Response::displays);
    case Monitor_Item: return visit(&Summary::monitor, &Response::monitors);
    case NetCard_Item: return visit(&Summary::netCard, &Response::netCards);
    case SoundCard_Item: return visit(&Summary::soundCard, &Response::soundCards);
    case Battery_Item: return visit(&Summary::battery, &Response::batteries);
  }
}
