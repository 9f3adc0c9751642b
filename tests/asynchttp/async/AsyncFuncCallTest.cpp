#include <utility>

#include <gmock/gmock.h>

#include "asynchttp/async/AsyncFuncCall.h"
#include "tests/asynchttp/async/CallProbe.h"

namespace {

using tdwutil::any_cast;
using tdwutil::CAny;
using tdwutil::tuple1;
using testing::ElementsAre;

struct TUpload {
  void Run(CStringW folder, const char* token, int kind, CStringW first, CStringW second) {
    seen = {std::move(folder), CStringW(token ? L"token" : L""), FormatText(L"%d", kind), std::move(first),
            std::move(second)};
  }
  std::vector<CStringW> seen;
};

TEST(AsyncFuncCall, WideTextPointersBecomeTextsOnlyWhenTheCallRuns) {
  TUpload upload;
  wchar_t first[] = L"before";
  const wchar_t* const second = L"fixed";
  const auto call = tdwutil::MakeAsyncMemFun(&upload, &TUpload::Run, CStringW(L"logs"), "t", 3,
                                             static_cast<const wchar_t*>(first), second);
  first[0] = L'B';
  call->Invoke();

  EXPECT_THAT(upload.seen, ElementsAre(L"logs", L"token", L"3", L"Before", L"fixed"));
  EXPECT_EQ(call->GetObject(), &upload);
  EXPECT_TRUE(call->GetArgs().empty());
}

TEST(AsyncFuncCall, AOneArgumentCallLendsACopyAndANullTargetIsNotCalled) {
  CCallProbe probe;
  {
    auto call = tdwutil::MakeAsyncMemFun(&probe, &CCallProbe::Record, probe.MakeArgument());
    CAny arguments = call->GetArgs();
    EXPECT_TRUE(any_cast<tuple1<TProbeArgument>>(&arguments)->first);

    auto orphan =
        tdwutil::MakeAsyncMemFun(static_cast<CCallProbe*>(nullptr), &CCallProbe::Record, probe.MakeArgument());
    orphan->Invoke();
    EXPECT_TRUE(probe.threads.empty());
  }
  EXPECT_TRUE(probe.freed.IsSet());
}

}  // namespace
