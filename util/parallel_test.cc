#include "util/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vornal {
namespace {

// A run over `parts` numbered parts: each is "worked" into its square after
// an uneven pause, so that later parts often finish first.
struct counted_run {
  counted_run(size_t parts, size_t threads, size_t slots)
      : parts(parts), threads(threads), slots(slots) {}
  size_t parts;
  size_t threads;
  size_t slots;
  size_t budget = size_t{1} << 30;
  size_t part_bytes = 1;
  size_t stop_after = SIZE_MAX;  // consume says stop after this many

  std::vector<size_t> input;   // per slot: the part's number
  std::vector<size_t> output;  // per slot: its square
  std::vector<size_t> seen;    // consumed, in order
  size_t next = 0;
  size_t most_in_flight = 0;
  std::mutex lock;
  std::condition_variable company;  // another thread has started work
  std::set<std::thread::id> working_threads;
  std::thread::id caller = std::this_thread::get_id();
  // Part 0 waits (up to a minute) until a second thread works on a part,
  // which can only be when the run really has another thread at work.
  bool part_0_waits_for_company = false;

  void run() {
    input.assign(slots, 0);
    output.assign(slots, 0);
    ordered_work steps;
    steps.produce = [&](size_t slot, size_t* bytes) {
      if (next == parts) return false;
      input[slot] = next++;
      *bytes = part_bytes;
      most_in_flight = std::max(most_in_flight, next - seen.size());
      return true;
    };
    steps.work = [&](size_t slot) {
      {
        std::unique_lock<std::mutex> guard(lock);
        working_threads.insert(std::this_thread::get_id());
        company.notify_all();
        if (part_0_waits_for_company && input[slot] == 0) {
          company.wait_for(guard, std::chrono::minutes(1),
                           [&] { return working_threads.size() >= 2; });
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds((input[slot] * 7919) % 300));
      output[slot] = input[slot] * input[slot];
    };
    steps.consume = [&](size_t slot) {
      EXPECT_EQ(output[slot], input[slot] * input[slot]);
      seen.push_back(input[slot]);
      return seen.size() < stop_after;
    };
    run_in_order(steps, threads, slots, budget);
  }
};

std::vector<size_t> numbers(size_t count) {
  std::vector<size_t> all(count);
  for (size_t i = 0; i < count; ++i) all[i] = i;
  return all;
}

TEST(RunInOrder, ResultsComeBackInTheOrderOfTheParts) {
  for (size_t threads : {1, 2, 3, 8}) {
    counted_run r(300, threads, 2 * threads);
    r.part_0_waits_for_company = threads > 1;
    r.run();
    EXPECT_EQ(r.seen, numbers(300)) << threads << " threads";
    EXPECT_LE(r.most_in_flight, 2 * threads);
    if (threads == 1) {
      EXPECT_EQ(r.most_in_flight, 1u);
      EXPECT_EQ(r.working_threads, std::set<std::thread::id>{r.caller});
    } else {
      // More than one thread works, and no more than asked for: the
      // caller is one of them.
      EXPECT_GE(r.working_threads.size(), 2u) << threads << " threads";
      EXPECT_LE(r.working_threads.size(), threads) << threads << " threads";
    }
  }
}

TEST(RunInOrder, ASinglePartIsWorkedOnByTheCaller) {
  counted_run r(1, 4, 8);
  r.run();
  EXPECT_EQ(r.seen, numbers(1));
  EXPECT_EQ(r.working_threads, std::set<std::thread::id>{r.caller});
}

TEST(RunInOrder, NoPartsAtAll) {
  counted_run r(0, 4, 8);
  r.run();
  EXPECT_TRUE(r.seen.empty());
}

TEST(RunInOrder, TheByteBudgetBoundsThePartsInFlight) {
  // A new part only while fewer than `budget` bytes are out: parts of 10
  // bytes against 25, at most three at once; a part larger than the whole
  // budget still goes, alone.
  const struct {
    size_t parts, threads, slots, budget, part_bytes, most_in_flight;
  } cases[] = {{100, 4, 16, 25, 10, 3}, {5, 2, 4, 25, 100, 1}};
  for (const auto& c : cases) {
    counted_run r(c.parts, c.threads, c.slots);
    r.budget = c.budget;
    r.part_bytes = c.part_bytes;
    r.run();
    EXPECT_EQ(r.seen, numbers(c.parts));
    EXPECT_LE(r.most_in_flight, c.most_in_flight) << c.part_bytes << "-byte parts";
  }
}

TEST(RunInOrder, ConsumeCanStopTheRun) {
  for (size_t threads : {1, 4}) {
    counted_run r(1000, threads, 8);
    r.stop_after = 10;
    r.run();
    EXPECT_EQ(r.seen, numbers(10)) << threads << " threads";
    EXPECT_LE(r.next, 10 + 8u) << "no part is produced after the stop";
  }
}

TEST(ThreadCount, TheEnvironmentsNumberOrTheMachines) {
  const struct {
    const char* setting;
    size_t hardware, count;
  } cases[] = {
      {nullptr, 4, 4}, {nullptr, 0, 1}, {nullptr, 32, most_threads},
      {"1", 4, 1},     {"64", 4, 64},   {"12", 4, 12},
      {"0", 4, 4},     {"65", 4, 4},    {"-2", 4, 4},
      {"", 4, 4},      {"4x", 2, 2},    {"sok", 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(default_thread_count(c.setting, c.hardware), c.count)
        << (c.setting ? c.setting : "(not set)") << ", " << c.hardware << " hardware threads";
  }
}

TEST(ThreadCount, SetForTheProcessAndBackToTheDefault) {
  size_t machine = thread_count();
  EXPECT_GE(machine, 1u);
  set_thread_count(3);
  EXPECT_EQ(thread_count(), 3u);
  set_thread_count(0);
  EXPECT_EQ(thread_count(), machine);
}

}  // namespace
}  // namespace vornal
