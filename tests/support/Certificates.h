#pragma once

#include <string>

#include "Platform/CStringW.h"

// Each run has new certificates, as NAME.pem, NAME.der and NAME.key:
//   maker, stranger    sign code as "Ostrel Test Signing" and as "Someone Else"
//   partner            signs code as "A MICROSOFT Test Partner"
//   localhost          serves HTTPS as localhost
//   wrong-name         serves HTTPS under another name
//   untrusted          serves HTTPS as localhost, but comes from an authority that nobody trusts
CStringW CertificatePath(const CStringW& fileName);

// Puts the authority behind all of them but the last into the Root store.
void TrustTestAuthority();

// Gives a DLL or program an Authenticode signature that Windows trusts.
void SignFile(const CStringW& path, const CStringW& signer = L"maker");

// The SHA-1 thumbprint of one of the certificates, in lower case, as openssl reads it.
std::wstring CertificateThumbprint(const CStringW& name);

// Changes a byte that the signature covers and that nothing else reads: the DOS stub's message.
void TamperWith(const CStringW& path);
