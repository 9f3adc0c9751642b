#pragma once

#include <windows.h>

#include <wbemidl.h>

#include <functional>
#include <memory>
#include <vector>

#include "Common/system/Wmi.h"
#include "HardwareInfo/ResourceIterator.h"
#include "Platform/Com.h"

// One WMI session on the thread that creates it: COM for that thread, one connection to root\cimv2,
// and one cursor per resource category. A reader fills its cursor and hands it out; the cursor
// stays the session's. Every failure shows as a null cursor or an empty text.
class CSystemResourceRetrieval {
 public:
  CSystemResourceRetrieval();
  CSystemResourceRetrieval(const CSystemResourceRetrieval&) = delete;
  CSystemResourceRetrieval& operator=(const CSystemResourceRetrieval&) = delete;
  ~CSystemResourceRetrieval();

  // Makes sure the WMI services run and connects, once.
  bool Connect();

  CResourceIterator* RetrieveProcessor();
  CResourceIterator* RetrieveBIOS();
  CResourceIterator* RetrieveBaseBoard();
  CResourceIterator* RetrieveVideoController();
  CResourceIterator* RetrieveSoundDevice();
  CResourceIterator* RetrieveDiskDrive();
  CResourceIterator* RetrieveNetworkInterface();
  // The batteries from their driver; an empty cursor without one, null when they cannot be listed.
  CResourceIterator* RetrieveBattery();

 private:
  // Fills the map of one object; false leaves the device out.
  using TReadObject = std::function<bool(IWbemClassObject* object, TResourceProperties& properties)>;

  CResourceIterator* ReadFirst(EResourceCategory category, const wchar_t* wmiClass, const TReadObject& read);
  CResourceIterator* ReadEvery(EResourceCategory category, const wchar_t* wmiClass, const TReadObject& read);
  CComPtr<IEnumWbemClassObject> Select(const wchar_t* wmiClass);
  CResourceIterator* Cursor(EResourceCategory category) const;

  CComInitializer m_com;  // first in, last out
  bool m_connected = false;
  CWmiConnection m_wmi;
  std::vector<std::unique_ptr<CResourceIterator>> m_cursors;  // empty without COM
  int m_nextFailures = 0;
};

struct TDiskSmartInfo;

// The media type that the storage management classes give the disk of that serial number, 0 when
// none has it.
void GetDiskMediaType(const CStringW& serialNumber, TDiskSmartInfo& info);

// The readers' diagnostic hook, silent: a consumer learns of a failed query from the null cursor alone,
// and the log is not told of it.
template <typename... TValues>
void DebugTrace(const wchar_t* /*format*/, TValues... /*values*/) {}

// Starts a Windows service, or lets a paused one continue. 1 when it could be opened, else 0.
int EnsureServiceRunning(const wchar_t* serviceName);
