#pragma once

#include "Common/suite/HostServices.h"
#include "tests/support/Deployment.h"
#include "tests/support/FakeHostServices.h"

// A host attached to the code linked into the test for as long as this lives.
class CAttachedHost : public CFakeHostServices {
 public:
  CAttachedHost() { g_pHostServices = this; }
  CAttachedHost(const CAttachedHost&) = delete;
  CAttachedHost& operator=(const CAttachedHost&) = delete;
  ~CAttachedHost() { g_pHostServices = nullptr; }
};
