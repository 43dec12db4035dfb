// Sharing the work of one reading of a file among the machine's cores: the
// file is cut into parts on the calling thread, the parts are worked on by
// the threads (the calling thread among them), and the results come back
// to the calling thread in the order of the file. Waiting threads sleep;
// nothing spins.
#ifndef VORNAL_UTIL_PARALLEL_H
#define VORNAL_UTIL_PARALLEL_H

#include <cstddef>
#include <functional>

namespace vornal {

// The most threads one reading uses, whatever the machine: beyond it the
// calling thread, which reads the file and writes the script, is the limit.
inline constexpr size_t most_threads = 8;

// How many threads work on the parts of a file: the number set by
// `set_thread_count`, else the environment's VORNAL_THREADS (1 to 64),
// else the machine's hardware threads; never more than `most_threads`
// unless set, and at least one.
size_t thread_count();

// The count when none is set: `setting` (the text of VORNAL_THREADS, or
// null) when it is a whole number from 1 to 64, else `hardware_threads`
// between 1 and `most_threads`.
size_t default_thread_count(const char* setting, size_t hardware_threads);

// Sets the count for the whole process (0: back to the default). For tests
// and benchmarks that compare one thread with several.
void set_thread_count(size_t count);

// The three steps of `run_in_order` over the caller's parts, each part named
// by its slot. The parts the caller keeps in the slots are reused: a slot
// handed to `produce` again keeps its buffers' capacity.
struct ordered_work {
  // Fills the next part; false when there is none. `*bytes` is set to the
  // part's size, which bounds the bytes in flight. Runs on the calling
  // thread.
  std::function<bool(size_t slot, size_t* bytes)> produce;
  // Works on a part; runs on any thread, on one part at a time per call.
  std::function<void(size_t slot)> work;
  // Takes a part's result, in the order the parts were produced; false
  // stops the run (no further part is produced or worked on). Runs on the
  // calling thread.
  std::function<bool(size_t slot)> consume;
};

// Runs produce, work and consume over parts held in `slots` slots (the
// caller keeps `slots` parts, indexed 0 to slots - 1) with `threads`
// threads working: the calling thread and `threads - 1` it starts. The
// calling thread works on a part whenever it has none to take back and no
// room to produce one, rather than wait: one thread a core keeps every core
// busy, where a thread more would take turns with the others and hold up
// the part the results wait for. At most `slots` parts are in flight, and
// no new part is produced while those in flight hold `byte_budget` bytes or
// more. With one thread, or with a single part, everything runs on the
// calling thread, in turn: produce, work, consume. Returns once every part
// handed out is consumed or abandoned, and every thread it started has
// ended.
void run_in_order(const ordered_work& steps, size_t threads, size_t slots,
                  size_t byte_budget);

}  // namespace vornal

#endif  // VORNAL_UTIL_PARALLEL_H
