#include <tuple>

#include <gmock/gmock.h>

#include "biz/ServiceAddress.h"
#include "tests/biz/ServiceFixture.h"
#include "tests/support/Deployment.h"
#include "tests/support/Sandbox.h"

namespace {

auto Parts(const TServiceAddress& address) { return std::tuple(CStringW(address.url), address.method); }

TEST(ServiceAddress, BuildsTheMakersAddressFromTheDeploymentsHost) {
  InstallSettings(MakeSettings("services.example:8443"));
  EXPECT_EQ(Parts(BuiltInAddress("warranty", L"/api/v2/x?key=1", TApiInfo::kGet)),
            std::tuple(CStringW(L"https://services.example:8443/api/v2/x?key=1"), TApiInfo::kGet));
}

TEST(ServiceAddress, IsNowhereWhenTheDeploymentNamesNoHost) {
  InstallSettings(MakeSettings());
  EXPECT_FALSE(BuiltInAddress("warranty", L"/api/v2/x", TApiInfo::kPost).IsKnown());
}

TEST(ServiceAddress, TakesTheHostsRecordWithAHostAndTheConfigurationsWithout) {
  PutFile(L"c:\\config.xml", R"(<suite version="7"><Globle><API>{
      "Warranty": {"Url": "https://config.example/w", "Method": "get"},
      "ConfigOnly": {"Url": "https://config.example/c", "Method": "get"},
      "Empty": {"Url": "", "Method": "get"}}</API></Globle></suite>)");
  const TServiceAddress builtIn{L"https://built.in/w", TApiInfo::kPost};
  const auto builtInParts = Parts(builtIn);
  const auto configParts = std::tuple(CStringW(L"https://config.example/w"), TApiInfo::kGet);

  EXPECT_EQ(Parts(ResolveAddress("Warranty", builtIn)), configParts);
  EXPECT_EQ(Parts(ResolveAddress("Warranty", builtIn, ERecordUse::kNonEmptyUrlOnly)),
            std::tuple(CStringW(L"https://config.example/w"), TApiInfo::kPost));
  EXPECT_EQ(Parts(ResolveAddress("Empty", builtIn, ERecordUse::kNonEmptyUrlOnly)), builtInParts);
  EXPECT_EQ(Parts(ResolveAddress("Warranty", builtIn, ERecordUse::kWholeUnlessUrlEmpty)), configParts);
  EXPECT_EQ(Parts(ResolveAddress("Empty", builtIn, ERecordUse::kWholeUnlessUrlEmpty)), builtInParts);
  EXPECT_EQ(Parts(ResolveAddress("Absent", builtIn)), builtInParts);
  EXPECT_FALSE(HostRecordAddress("Warranty").IsKnown()) << "the record form needs a host";

  CAttachedHost host;
  host.apis["Warranty"] = {"https://host.example/w", TApiInfo::kPost};
  const auto hostParts = std::tuple(CStringW(L"https://host.example/w"), TApiInfo::kPost);
  EXPECT_EQ(Parts(ResolveAddress("Warranty", builtIn)), hostParts);
  EXPECT_EQ(Parts(HostRecordAddress("Warranty")), hostParts);
  EXPECT_EQ(Parts(ResolveAddress("ConfigOnly", builtIn)), builtInParts) << "a host's services replace the suite's";
  EXPECT_FALSE(HostRecordAddress("ConfigOnly").IsKnown());

  SetOverride(L"Warranty", L"https://override.example/w");
  EXPECT_EQ(Parts(ResolveOverridableAddress("Warranty", {L"https://built.in/w", TApiInfo::kGet})),
            std::tuple(CStringW(L"https://override.example/w"), TApiInfo::kGet));
  EXPECT_EQ(Parts(ResolveOverridableAddress("ConfigOnly", builtIn)), builtInParts);
}

}  // namespace
