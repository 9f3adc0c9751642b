#pragma once

#include <string>
#include <utility>

#include "Platform/CStringW.h"

// Where a web service is and how to ask it.
struct TApiInfo {
  static constexpr int kGet = 1;
  static constexpr int kPost = 2;

  std::string url;
  int method = kPost;
};

struct THostEvent {
  CStringW name;
  int succeeded = 0;
  int reserved = 0;
};

// The host application as the web-service client sees it. Its operations are called on any thread
// and report no errors: an empty text or a null record means "none". Narrow texts and records stay
// the host's and are copied at once.
class IHostServices {
 public:
  virtual void FireEvent(const THostEvent& event) = 0;
  virtual void TrackEvent(const wchar_t* category, const wchar_t* eventCode, const wchar_t* page, int first, int second,
                          const std::pair<CStringW, CStringW>* detail) = 0;
  virtual CStringW GetOid() = 0;
  virtual CStringW GetServiceTicket(bool& flag, const char* realm) = 0;
  virtual bool IsLoggedIn() = 0;
  virtual void GetPcType(wchar_t* buffer, int size) = 0;
  virtual void GetMachineNumber(wchar_t* buffer, int size) = 0;
  virtual const TApiInfo* GetApi(const char* serviceKey) = 0;
  virtual const char* GetParameter(const char* name) = 0;
  virtual const char* GetAccessToken() = 0;
  virtual CStringW GetCtsToken() = 0;
  virtual const char* GetOstrelId() = 0;

 protected:
  ~IHostServices() = default;
};
