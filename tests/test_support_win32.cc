// The test harness's Windows part: temporary folders; the tests that run
// programs are run from Linux instead (tests/windows_tests.sh).
#include "tests/test_support.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "util/file.h"

namespace vornal::testing {

namespace fs = std::filesystem;

// The header's extern declaration gives this constant external linkage; without it, a const here
// would be invisible to the tests.
const bool can_run_programs = false;

temp_dir::temp_dir() {
  std::random_device seed;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    fs::path candidate =
        fs::temp_directory_path() / ("vornal-test-" + std::to_string(seed() % 1000000000));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a name in use is never
    // shared and another is drawn. Errors also lead to a new attempt, up to 100.
    if (fs::create_directory(candidate, ec)) path_ = to_text(candidate);
  }
  if (path_.empty()) throw std::runtime_error("temporary folder");
}

// Defined so that the shared tests link.
process_result run_process(const std::vector<std::string>&, const std::string&,
                           const std::string&, const std::map<std::string, std::string>&,
                           const std::vector<std::string>&, std::chrono::seconds) {
  throw std::runtime_error("run_process: POSIX only");
}

bool write_to_pipe(int, const std::string&) {
  throw std::runtime_error("write_to_pipe: POSIX only");
}

}  // namespace vornal::testing
