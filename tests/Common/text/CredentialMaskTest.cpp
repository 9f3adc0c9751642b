#include <gtest/gtest.h>

#include "Common/text/Convert.h"
#include "Common/text/CredentialMask.h"

namespace {

TEST(CredentialMask, MasksTheValuesOfCredentialsInUrlsFormsAndJson) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"https://h/p?access_token=abc&x=1#top", L"https://h/p?access_token=******&x=1#top"},
      {L"/p?cts_token=a&token=b&rvtick=c&st=d", L"/p?cts_token=******&token=******&rvtick=******&st=******"},
      {L"/p?first=st&list=1&mytoken=keep&my_st=keep", L"/p?first=st&list=1&mytoken=keep&my_st=keep"},
      {L"user=u&password=p%20w&newPassword=n&loginPWD=l&Password=kept",
       L"user=u&password=******&newPassword=******&loginPWD=******&Password=kept"},
      {L"{\"access_token\": \"a\\\"b\", \"st\":\"s\", \"token\":7, \"name\":\"token\"}",
       L"{\"access_token\": \"******\", \"st\":\"******\", \"token\":7, \"name\":\"token\"}"},
      {L"/b?securityCode=VGVz%3D%3D&websiteID=1", L"/b?securityCode=******&websiteID=1"},
      {L"", L""},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(MaskCredentials(text), masked) << WideToUtf8(text);
}

}  // namespace
