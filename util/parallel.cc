#include "util/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornal {

namespace {

std::atomic<size_t> set_count{0};

}  // namespace

size_t default_thread_count(const char* setting, size_t hardware_threads) {
  if (setting != nullptr) {
    char* end = nullptr;
    long n = std::strtol(setting, &end, 10);
    if (end != setting && *end == '\0' && n >= 1 && n <= 64) return static_cast<size_t>(n);
  }
  return std::clamp<size_t>(hardware_threads, 1, most_threads);
}

size_t thread_count() {
  size_t count = set_count.load();
  if (count != 0) return count;
  static const size_t machine =
      default_thread_count(std::getenv("VORNAL_THREADS"), std::thread::hardware_concurrency());
  return machine;
}

void set_thread_count(size_t count) {
  set_count.store(count);
}

namespace {

// What the calling thread and the workers share, under `lock`. Parts are
// numbered in the order produced; part n lives in slot n % slots.
struct shared_state {
  std::mutex lock;
  std::condition_variable to_workers;  // a part to take, or the end
  std::condition_variable to_caller;   // a part done
  size_t produced = 0, taken = 0, consumed = 0;
  std::vector<char> done;
  bool closing = false;
};

void work_loop(const ordered_work& steps, shared_state& state, size_t slots) {
  std::unique_lock<std::mutex> lock(state.lock);
  for (;;) {
    state.to_workers.wait(lock, [&] { return state.closing || state.taken < state.produced; });
    if (state.closing) return;
    size_t slot = state.taken++ % slots;
    lock.unlock();
    steps.work(slot);
    lock.lock();
    state.done[slot] = 1;
    state.to_caller.notify_one();
  }
}

}  // namespace

void run_in_order(const ordered_work& steps, size_t threads, size_t slots,
                  size_t byte_budget) {
  // One thread: one part at a time, as a plain loop would.
  slots = threads <= 1 ? 1 : std::max<size_t>(slots, 1);
  shared_state state;
  state.done.assign(slots, 0);
  std::vector<size_t> bytes(slots, 0);
  size_t bytes_in_flight = 0;
  std::vector<std::thread> workers;
  // Ends the workers on every way out: those at work finish their part.
  struct joiner {
    shared_state& state;
    std::vector<std::thread>& workers;
    ~joiner() {
      {
        std::lock_guard<std::mutex> guard(state.lock);
        state.closing = true;
      }
      state.to_workers.notify_all();
      for (std::thread& worker : workers) worker.join();
    }
  } end_workers{state, workers};

  std::unique_lock<std::mutex> lock(state.lock);
  bool more = true;
  for (;;) {
    size_t head = state.consumed % slots;
    if (state.consumed < state.produced && state.done[head]) {
      lock.unlock();
      bool go_on = steps.consume(head);
      lock.lock();
      state.done[head] = 0;
      bytes_in_flight -= bytes[head];
      ++state.consumed;
      if (!go_on) return;
      continue;
    }
    bool room = state.produced - state.consumed < slots &&
                (bytes_in_flight < byte_budget || state.produced == state.consumed);
    if (more && room) {
      size_t slot = state.produced % slots;
      lock.unlock();
      size_t size = 0;
      more = steps.produce(slot, &size);
      lock.lock();
      if (!more) continue;
      bytes[slot] = size;
      bytes_in_flight += size;
      ++state.produced;
      // Threads start with the second part: a file of one part is read on
      // the calling thread alone.
      if (workers.empty() && threads > 1 && state.produced == 2) {
        for (size_t i = 1; i < threads; ++i) {
          workers.emplace_back(work_loop, std::cref(steps), std::ref(state), slots);
        }
      }
      state.to_workers.notify_one();
      continue;
    }
    if (state.consumed == state.produced) return;  // nothing more to come
    if (state.taken < state.produced) {
      // A part no thread has taken: the calling thread is one of the
      // threads, and works on it rather than wait.
      size_t slot = state.taken++ % slots;
      lock.unlock();
      steps.work(slot);
      lock.lock();
      state.done[slot] = 1;
      continue;
    }
    state.to_caller.wait(lock, [&] { return state.done[state.consumed % slots] != 0; });
  }
}

}  // namespace vornal
