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

// The calling thread's side of one run: it produces the parts, takes the
// results back in order, starts the workers and works itself. Every step
// is taken with `lock_` held.
class ordered_run {
 public:
  ordered_run(const ordered_work& steps, size_t threads, size_t slots, size_t byte_budget)
      : steps_(steps), threads_(threads), slots_(slots), byte_budget_(byte_budget),
        bytes_(slots, 0) {
    state_.done.assign(slots, 0);
  }

  // Ends the workers on every way out: those at work finish their part.
  ~ordered_run() {
    if (lock_.owns_lock()) lock_.unlock();
    {
      std::lock_guard<std::mutex> guard(state_.lock);
      state_.closing = true;
    }
    state_.to_workers.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void run() {
    lock_ = std::unique_lock<std::mutex>(state_.lock);
    for (;;) {
      if (state_.consumed < state_.produced && state_.done[state_.consumed % slots_]) {
        if (!consume_oldest()) return;
      } else if (more_ && room_for_a_part()) {
        produce_next();
      } else if (state_.consumed == state_.produced) {
        return;  // nothing more to come
      } else if (state_.taken < state_.produced) {
        // A part no thread has taken: the calling thread is one of the
        // threads, and works on it rather than wait.
        work_on_next();
      } else {
        state_.to_caller.wait(lock_, [&] { return state_.done[state_.consumed % slots_] != 0; });
      }
    }
  }

 private:
  // Takes back the oldest part's result, done; false when it stops the run.
  bool consume_oldest() {
    size_t head = state_.consumed % slots_;
    lock_.unlock();
    bool go_on = steps_.consume(head);
    lock_.lock();
    state_.done[head] = 0;
    bytes_in_flight_ -= bytes_[head];
    ++state_.consumed;
    return go_on;
  }

  bool room_for_a_part() const {
    return state_.produced - state_.consumed < slots_ &&
           (bytes_in_flight_ < byte_budget_ || state_.produced == state_.consumed);
  }

  // Produces the next part, if there is one, and hands it to the workers.
  void produce_next() {
    size_t slot = state_.produced % slots_;
    lock_.unlock();
    size_t size = 0;
    more_ = steps_.produce(slot, &size);
    lock_.lock();
    if (!more_) return;
    bytes_[slot] = size;
    bytes_in_flight_ += size;
    ++state_.produced;
    // Threads start with the second part: a file of one part is read on
    // the calling thread alone.
    if (workers_.empty() && threads_ > 1 && state_.produced == 2) {
      for (size_t i = 1; i < threads_; ++i) {
        workers_.emplace_back(work_loop, std::cref(steps_), std::ref(state_), slots_);
      }
    }
    state_.to_workers.notify_one();
  }

  void work_on_next() {
    size_t slot = state_.taken++ % slots_;
    lock_.unlock();
    steps_.work(slot);
    lock_.lock();
    state_.done[slot] = 1;
  }

  const ordered_work& steps_;
  const size_t threads_, slots_, byte_budget_;
  shared_state state_;
  std::vector<size_t> bytes_;  // each slot's part's size
  size_t bytes_in_flight_ = 0;
  bool more_ = true;  // produce has not yet said there is no part
  std::vector<std::thread> workers_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace

void run_in_order(const ordered_work& steps, size_t threads, size_t slots,
                  size_t byte_budget) {
  // One thread: one part at a time, as a plain loop would.
  slots = threads <= 1 ? 1 : std::max<size_t>(slots, 1);
  ordered_run(steps, threads, slots, byte_budget).run();
}

}  // namespace vornal
