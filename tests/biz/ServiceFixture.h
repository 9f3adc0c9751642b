#pragma once

#include <string>
#include <string_view>

#include "Common/suite/HostServices.h"
#include "tests/support/Deployment.h"
#include "tests/support/FakeHostServices.h"

// MD5 of the bytes as 32 upper-case hexadecimal digits, from libcrypto.
std::string Md5HexOf(std::string_view bytes);

// A host attached to the code linked into the test for as long as this lives.
class CAttachedHost : public CFakeHostServices {
 public:
  CAttachedHost() { g_pHostServices = this; }
  CAttachedHost(const CAttachedHost&) = delete;
  CAttachedHost& operator=(const CAttachedHost&) = delete;
  ~CAttachedHost() { g_pHostServices = nullptr; }
};
