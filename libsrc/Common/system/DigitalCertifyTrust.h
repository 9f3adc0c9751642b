#pragma once

#include <string>

#include "Platform/CStringW.h"

// Who signed a file, and whether Windows trusts it. Nothing here keeps state or throws.

// The simple display name of the first signer of the file's embedded signature.
bool GetEmbeddedSignerName(const wchar_t* path, CStringW& name);

// The SHA-1 thumbprint of that signer's certificate, in lower-case hexadecimal, in a block that the
// caller frees with LocalFree. Null without an embedded signature.
wchar_t* GetSignerThumbprint(const wchar_t* path);

// The same thumbprint, empty when there is none.
std::wstring sigverify_getThrumbPrint(const wchar_t* path);

// Whether WinVerifyTrust accepts the file: through the catalog that lists it, else through its
// embedded signature.
bool sigverify_check(const wchar_t* path);
