/*
 * Loads system libraries through engine::LoadCallsOnce and checks that the outcome is kept,
 * whether the loader filled its table or failed. One test runs four loaders in turn: one succeeds,
 * one lists an absent library, one looks up an absent symbol and one refuses after its library has
 * opened. They share a single error string, which is checked after each failure for the name or
 * message that caused it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/SharedLibraries.h"

// Each table type has a load of its own: LoadCallsOnce keeps one outcome per type for the run.
namespace {
struct MathCalls {
  decltype(&::cos) cos = nullptr;
};
struct MissingLibrary {};
struct MissingCall {
  void* call = nullptr;
};
struct RefusedStart {};
}  // namespace

TEST(LoadCallsOnce, FillsTheTableOnceAndKeepsEveryFailureWithItsReason) {
  int runs = 0;
  std::string error;
  auto math = [&] {
    return engine::LoadCallsOnce<MathCalls>(error, [&](engine::SharedLibraries& libraries, MathCalls& calls) {
      ++runs;
      if (!libraries.Open({"libm.so.6"})) return false;
      calls.cos = reinterpret_cast<decltype(calls.cos)>(libraries.Find("cos"));
      return calls.cos != nullptr;
    });
  };
  const MathCalls* calls = math();
  ASSERT_NE(calls, nullptr) << error;
  EXPECT_DOUBLE_EQ(calls->cos(0.0), 1.0);
  // The same address comes back and runs stays at 1, so the second use did not enter the loader.
  EXPECT_EQ(math(), calls);
  EXPECT_EQ(runs, 1);

  // One library of the list is there and one is not: that is a failure, and the error must name
  // the absent one.
  EXPECT_EQ(
      engine::LoadCallsOnce<MissingLibrary>(error,
                                            [](engine::SharedLibraries& libraries, MissingLibrary&) {
                                              return libraries.Open({"libm.so.6", "libbrondel-absent.so.1"});
                                            }),
      nullptr);
  EXPECT_NE(error.find("libbrondel-absent.so.1"), std::string::npos) << error;

  EXPECT_EQ(engine::LoadCallsOnce<MissingCall>(error,
                                               [](engine::SharedLibraries& libraries, MissingCall& calls) {
                                                 if (!libraries.Open({"libm.so.6"})) return false;
                                                 calls.call = libraries.Find("brondel_absent_call");
                                                 return calls.call != nullptr;
                                               }),
            nullptr);
  EXPECT_NE(error.find("brondel_absent_call"), std::string::npos) << error;

  // A library that loads but will not start says why, on every later use too.
  int refusals = 0;
  auto refused = [&] {
    return engine::LoadCallsOnce<RefusedStart>(error, [&](engine::SharedLibraries& libraries, RefusedStart&) {
      ++refusals;
      if (!libraries.Open({"libm.so.6"})) return false;
      return libraries.Fail("global init: out of memory");
    });
  };
  EXPECT_EQ(refused(), nullptr);
  EXPECT_EQ(error, "global init: out of memory");
  // Emptied so that the text checked below can only come from the second use, which has to hand
  // out the kept reason without running the loader again.
  error.clear();
  EXPECT_EQ(refused(), nullptr);
  EXPECT_EQ(error, "global init: out of memory");
  EXPECT_EQ(refusals, 1);
}
