#include "tests/support/ShimModule.h"

#include "Common/text/Json.h"
#include "tests/support/Certificates.h"

CStringW InstallShimModule(const Json::Value& answers, const CStringW& signer, const CStringW& folder,
                           const CStringW& standIn) {
  CStringW path = folder + L"ShimModule.dll";
  PutFile(path, GetFile(BuildPath(L"tests/standins/" + standIn)));
  PutFile(folder + L"ShimModule.json", WriteJson(answers));
  if (!signer.IsEmpty()) SignFile(path, signer);
  return path;
}
