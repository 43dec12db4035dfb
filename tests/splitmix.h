// A small fixed random generator (splitmix64) for generated test and
// benchmark data: the same numbers on every machine and library, which
// std::uniform_int_distribution does not promise.
#ifndef VORNAL_TESTS_SPLITMIX_H
#define VORNAL_TESTS_SPLITMIX_H

#include <cstdint>

namespace vornal::testing {

struct splitmix {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1, of n's type.
  template <typename Number>
  Number below(Number n) {
    return static_cast<Number>(next() % static_cast<uint64_t>(n));
  }
};

}  // namespace vornal::testing

#endif  // VORNAL_TESTS_SPLITMIX_H
