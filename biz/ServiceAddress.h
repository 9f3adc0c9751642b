#pragma once

#include <string_view>

#include "Platform/CStringW.h"
#include "PluginApi/IHostServices.h"

// Where a web service is and how to ask it. An empty URL is nowhere: no request goes out.
struct TServiceAddress {
  CStringW url;
  int method = TApiInfo::kPost;

  bool IsKnown() const { return !url.IsEmpty(); }
};

// The maker's own address of a service: "https://", the deployment's host for it ("account", "device",
// "warranty" and the others of DeploymentSettings.h), then the path with its query. Nowhere when the
// deployment names no host.
TServiceAddress BuiltInAddress(std::string_view service, const wchar_t* path, int method);

// Record form: the host's record for the key, else nowhere. There is no other source without a host.
TServiceAddress HostRecordAddress(const char* key);

// How a record found for the key changes a built-in address.
enum class ERecordUse {
  kWhole,                 // Its URL and method replace the built-in ones.
  kNonEmptyUrlOnly,       // Its URL does, unless it is empty; the method stays.
  kMethodAndNonEmptyUrl,  // Its method does, and its URL unless that is empty.
  kWholeUnlessUrlEmpty,   // Its URL and method do, unless its URL is empty.
};

// Built-in form: the host's record when a host is attached, else the configuration's, changes the address
// as the use says.
TServiceAddress ResolveAddress(const char* key, TServiceAddress builtIn, ERecordUse use = ERecordUse::kWhole);

// Built-in form for the services whose records only the configuration holds: its record changes the address
// as the use says, whether or not a host is attached.
TServiceAddress ResolveConfigAddress(const char* key, TServiceAddress builtIn, ERecordUse use = ERecordUse::kWhole);

// Override-file form: the key's setting in the local override file wins when it is not empty, with the
// built-in method; otherwise as ResolveAddress.
TServiceAddress ResolveOverridableAddress(const char* key, TServiceAddress builtIn,
                                          ERecordUse use = ERecordUse::kWhole);

// Only the record that replaces a built-in address: the host's when a host is attached, else the
// configuration's. Null for none.
const TApiInfo* FindServiceRecord(const char* key);
