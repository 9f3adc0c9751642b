#pragma once

#include <json/value.h>

#include "tests/support/Sandbox.h"

// Puts the stand-in wrapper DLL into a folder as ShimModule.dll, with what its exports answer (see
// tests/standins/ShimModule.cpp), signed by one of the signers of Certificates.h, or unsigned when the
// signer is empty. standIn may name the one that lacks exports. Answers the DLL's path.
CStringW InstallShimModule(const Json::Value& answers, const CStringW& signer = L"maker",
                           const CStringW& folder = GetExeFolder(), const CStringW& standIn = L"ShimModule.dll");
