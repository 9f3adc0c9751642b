#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "asynchttp/async/AsyncCallback.h"
#include "tests/support/Sandbox.h"

namespace {

using tdwutil::any_cast;
using tdwutil::CAny;
using tdwutil::CAsyncCallback;
using tdwutil::CAsyncResult;
using tdwutil::IAsyncCallback;
using testing::ElementsAre;

// A user value and a result payload whose copies can be counted.
using TToken = std::shared_ptr<int>;

class COwner : public tdwutil::CEventObserver {
 public:
  ~COwner() override {
    CancelCallbacks();
    if (gone) *gone = true;
  }

  void OnChunk(CAsyncResult* result, CAny user) {
    calls.push_back(*any_cast<std::string>(&result->data) + "/" + std::to_string(**any_cast<TToken>(&user)));
  }
  void OnZero(CAsyncResult*) { calls.push_back("zero"); }
  void OnThree(CAsyncResult*, CAny first, CAny second, CAny third) {
    calls.push_back(std::to_string(*any_cast<int>(&first) + *any_cast<int>(&second) + *any_cast<int>(&third)));
  }

  std::vector<std::string> calls;
  bool* gone = nullptr;
};

CAsyncResult* MakeChunk(const std::string& bytes, const TToken& payload) {
  auto result = std::make_unique<CAsyncResult>(CAsyncResult::kSucceeded);
  result->value = payload;
  result->data = bytes;
  return result.release();
}

void Deliver(IAsyncCallback* callback, CAsyncResult* result, bool last) {
  callback->autoDelete = last;
  callback->OnResult(result);
}

TEST(AsyncCallback, StaysListedThroughTheChunksAndFreesEverythingAtTheLast) {
  const auto user = std::make_shared<int>(7);
  const auto payload = std::make_shared<int>(0);
  COwner owner;
  IAsyncCallback* const callback = tdwutil::MakeAsyncCallback(&owner, &COwner::OnChunk, CAny(user));
  EXPECT_EQ(owner.GetState()->callbacks.count(callback), 1u);

  Deliver(callback, MakeChunk("a", payload), false);
  EXPECT_EQ(owner.GetState()->callbacks.count(callback), 1u);
  EXPECT_EQ(payload.use_count(), 1);  // The result is freed after each delivery.
  Deliver(callback, MakeChunk("b", payload), true);

  EXPECT_THAT(owner.calls, ElementsAre("a/7", "b/7"));
  EXPECT_TRUE(owner.GetState()->callbacks.empty());
  EXPECT_EQ(user.use_count(), 1);  // The callback, with its copy of the user value, is gone.
  EXPECT_EQ(payload.use_count(), 1);
}

TEST(AsyncCallback, AnOwnerGoneBeforeOrBetweenDeliveriesIsNotCalled) {
  const auto user = std::make_shared<int>(1);
  const auto payload = std::make_shared<int>(0);
  bool gone = false;
  auto owner = std::make_unique<COwner>();
  owner->gone = &gone;
  IAsyncCallback* const early = tdwutil::MakeAsyncCallback(owner.get(), &COwner::OnChunk, CAny(user));
  IAsyncCallback* const streaming = tdwutil::MakeAsyncCallback(owner.get(), &COwner::OnChunk, CAny(user));
  // A request that is cancelled deletes its callback undelivered; the owner must not find it later.
  delete tdwutil::MakeAsyncCallback(owner.get(), &COwner::OnChunk, CAny(user));
  Deliver(streaming, MakeChunk("first chunk", payload), false);
  ASSERT_EQ(owner->calls.size(), 1u);
  owner.reset();
  ASSERT_TRUE(gone);

  Deliver(streaming, MakeChunk("late chunk", payload), false);
  Deliver(streaming, MakeChunk("end", payload), true);
  Deliver(early, MakeChunk("late", payload), true);
  EXPECT_EQ(user.use_count(), 1);
  EXPECT_EQ(payload.use_count(), 1);
}

TEST(AsyncCallback, WithoutAnOwnerOnlyFrees) {
  const auto user = std::make_shared<int>(1);
  const auto payload = std::make_shared<int>(0);
  Deliver(tdwutil::MakeAsyncCallback<COwner>(nullptr, &COwner::OnChunk, CAny(user)), MakeChunk("x", payload), true);
  EXPECT_EQ(user.use_count(), 1);
  EXPECT_EQ(payload.use_count(), 1);
}

TEST(AsyncCallback, CallsTheFirstHandlerThatIsSetWithTheUserValuesItTakes) {
  COwner owner;
  auto* const three = new CAsyncCallback<COwner>(&owner, &COwner::OnChunk, CAny());
  three->Attach(&owner);  // Forgets the handler given first.
  three->SetHandler(&COwner::OnThree, 1, 20, 300);
  Deliver(three, new CAsyncResult(CAsyncResult::kFailed), true);

  auto* const both = new CAsyncCallback<COwner>(&owner, &COwner::OnChunk, CAny());
  both->SetHandler(&COwner::OnThree, 1, 2, 3);
  both->SetHandler(&COwner::OnZero);
  Deliver(both, new CAsyncResult(CAsyncResult::kFailed), true);

  EXPECT_THAT(owner.calls, ElementsAre("321", "zero"));
}

TEST(AsyncCallback, AnOwnerDestroyedWhileAHandlerRunsWaitsForIt) {
  const CTestEvent entered;
  const CTestEvent release;
  bool ownerAliveInHandler = false;
  bool gone = false;

  struct CBlockingOwner : COwner {
    // NOLINTNEXTLINE(performance-unnecessary-value-param): a handler takes a copy of its user value.
    void OnBlock(CAsyncResult*, CAny) {
      entered->Set();
      if (release->Wait()) *aliveSeen = !*goneFlag;
    }
    const CTestEvent* entered = nullptr;
    const CTestEvent* release = nullptr;
    bool* aliveSeen = nullptr;
    bool* goneFlag = nullptr;
  };
  auto* const owner = new CBlockingOwner;
  owner->entered = &entered;
  owner->release = &release;
  owner->aliveSeen = &ownerAliveInHandler;
  owner->goneFlag = &gone;
  owner->gone = &gone;
  IAsyncCallback* const callback = tdwutil::MakeAsyncCallback<CBlockingOwner>(owner, &CBlockingOwner::OnBlock, 0);

  std::jthread deliverer([callback] { Deliver(callback, new CAsyncResult(CAsyncResult::kSucceeded), true); });
  ASSERT_TRUE(entered.Wait());
  const CTestEvent destroyed;
  std::jthread destroyer([owner, &destroyed] {
    delete owner;
    destroyed.Set();
  });
  // The destruction must not finish while the handler still runs.
  EXPECT_FALSE(destroyed.Wait(300));
  release.Set();
  destroyer.join();
  deliverer.join();
  EXPECT_TRUE(ownerAliveInHandler);
  EXPECT_TRUE(gone);
}

TEST(EventObserver, TellsItsSourcesWhenItGoes) {
  // Addresses as numbers: the observer is gone by the time they are compared.
  struct CSource : tdwutil::IEventSource {
    void OnObserverGone(tdwutil::CEventObserver* observer) override {
      told.push_back(reinterpret_cast<uintptr_t>(observer));
    }
    std::vector<uintptr_t> told;
  } source;
  auto observer = std::make_unique<tdwutil::CEventObserver>();
  const auto address = reinterpret_cast<uintptr_t>(observer.get());
  observer->AddSource(&source);
  observer.reset();
  EXPECT_THAT(source.told, ElementsAre(address));
}

}  // namespace
