/*
 * Checks when CRefPtr and CWeakRefPtr delete their object by counting destructor runs in an atomic
 * that lives outside it and can still be read afterwards. TBase does the counting, and TDerived
 * also sets a flag that shows whether destruction began at the derived class. The tests cover
 * owners on many threads, resetting and assigning, and weak references.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "asynchttp/async/RefPtr.h"
#include "tests/support/Sandbox.h"

namespace {

struct TBase {
  explicit TBase(std::atomic<int>& deleted) : deletions(deleted) {}
  // Virtual because the tests hold a TDerived through CRefPtr<TBase>; deleting it through a plain
  // destructor would be undefined.
  virtual ~TBase() { ++deletions; }
  std::atomic<int>& deletions;
};

struct TDerived : TBase {
  TDerived(std::atomic<int>& deleted, bool& derivedGone) : TBase(deleted), gone(derivedGone) {}
  ~TDerived() override { gone = true; }
  bool& gone;
};

TEST(RefPtr, TheLastOfManyCopiesOnManyThreadsDeletesOnceThroughTheVirtualDestructor) {
  std::atomic<int> deletions = 0;
  bool derivedGone = false;
  CRefPtr<TBase> shared(new TDerived(deletions, derivedGone));
  const CTestEvent start;
  {
    std::vector<std::jthread> threads;
    constexpr int kThreads = 8;
    threads.reserve(kThreads);
    for (int thread = 0; thread < kThreads; ++thread) {
      // Each thread gets an owner of its own, copied here before any of them starts.
      threads.emplace_back([&start, copy = shared] {
        if (!start.Wait()) return;
        // Takes and drops a reference each round, 8 * 2000 = 16000 times in all on one count. A
        // lost update would delete too early or not at all.
        for (int round = 0; round < 2000; ++round) static_cast<void>(CRefPtr<TBase>(copy));
      });
    }
    // Released together so that the threads contend. The closing brace then joins them, which
    // leaves shared as the last owner.
    start.Set();
  }
  EXPECT_EQ(deletions, 0);
  shared = CRefPtr<TBase>();
  EXPECT_EQ(deletions, 1);
  EXPECT_TRUE(derivedGone);
  EXPECT_FALSE(shared);
}

TEST(RefPtr, ResetLetsGoOfOneReferenceOnly) {
  std::atomic<int> deletions = 0;
  CRefPtr<TBase> first(new TBase(deletions));
  CRefPtr<TBase> second = first;
  first.Reset();
  EXPECT_FALSE(first);
  EXPECT_EQ(deletions, 0);

  TBase* const replacement = new TBase(deletions);
  // second is the sole owner since first let go, so taking the replacement deletes the old object
  // and leaves the new one alone.
  second.Reset(replacement);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(second.Get(), replacement);

  CRefPtr<TBase> copy = second;
  // If this gained or lost a reference, the count would miss 1 after copy lets go or 2 after
  // second does.
  second = copy;  // The same block on both sides.
  copy.Reset();
  EXPECT_EQ(deletions, 1);
  second.Reset();
  EXPECT_EQ(deletions, 2);

  CRefPtr<TBase> empty;
  CRefPtr<TBase> emptyCopy = empty;
  empty.Reset();
  EXPECT_FALSE(emptyCopy);
}

TEST(RefPtr, AWeakReferenceGivesOwnersWhileTheObjectLivesAndDoesNotKeepItAlive) {
  std::atomic<int> deletions = 0;
  CRefPtr<TBase> owner(new TBase(deletions));
  const CWeakRefPtr<TBase> weak(owner);
  CWeakRefPtr<TBase> copy;
  copy = weak;
  {
    const CRefPtr<TBase> locked = copy.Lock();
    EXPECT_EQ(locked.Get(), owner.Get());
    // locked is now the only owner, so the deletion waits for the end of its scope.
    owner.Reset();
    EXPECT_EQ(deletions, 0);
  }
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(weak.Lock());
  EXPECT_FALSE(CWeakRefPtr<TBase>().Lock());
}

}  // namespace
