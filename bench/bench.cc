// The conversion benchmark: generates big tables reproducibly, runs the
// real vornal binary on them end to end, and compares its time with cp and
// with uchardet on the same files.
//
//   vornal_bench VORNAL_BINARY WORK_FOLDER
//
// Prints medians of 5 runs (3 for the big table and the long lines) after a
// warm-up, each after a sync, MB/s of input and the peak resident memory of
// each run (from the child's rusage), then the targets.
// Exits 1 when a target is missed.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/splitmix.h"

namespace {

namespace fs = std::filesystem;

using vornal::testing::splitmix;

const char* const family_names[] = {"Kovács", "Szőke",  "Nagy",    "Tóth",  "Erdős",
                                    "Gulyás", "Bíró",   "Fekete",  "Horváth", "Öveges",
                                    "Ürmös",  "Lőrincz", "Szabó",  "Varga",  "Kiss"};
const char* const given_names[] = {"Éva",    "Ödön",  "Árpád", "Tünde", "Gergő",
                                   "Zsófia", "Lőrinc", "Ágnes", "Bálint", "Réka",
                                   "Írisz",  "Ünige", "Dávid", "Anna",  "Péter"};
const char* const words[] = {"alma", "körte", "szilva", "őszibarack", "bútor", "ütés",
                             "ének", "zöld",  "piros",  "fehér",      "kék",   "hűs",
                             "tó",   "út",    "kő",     "fű"};

// The Windows-1250 byte of each non-ASCII letter the tables use.
std::string to_windows_1250(const std::string& utf8) {
  static const struct {
    const char* utf8;
    char byte;
  } letters[] = {{"á", '\xE1'}, {"é", '\xE9'}, {"í", '\xED'}, {"ó", '\xF3'}, {"ö", '\xF6'},
                 {"ő", '\xF5'}, {"ú", '\xFA'}, {"ü", '\xFC'}, {"ű", '\xFB'}, {"Á", '\xC1'},
                 {"É", '\xC9'}, {"Í", '\xCD'}, {"Ó", '\xD3'}, {"Ö", '\xD6'}, {"Ő", '\xD5'},
                 {"Ú", '\xDA'}, {"Ü", '\xDC'}, {"Ű", '\xDB'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool found = false;
    for (const auto& letter : letters) {
      size_t n = std::char_traits<char>::length(letter.utf8);
      if (utf8.compare(i, n, letter.utf8) == 0) {
        out += letter.byte;
        i += n;
        found = true;
        break;
      }
    }
    if (!found) {
      std::fprintf(stderr, "no Windows-1250 byte for %s\n", utf8.substr(i, 2).c_str());
      std::exit(2);
    }
  }
  return out;
}

// Writes `records` records of 8 mixed fields to `utf8_path`, and the same
// table in Windows-1250 to `legacy_path` when it is not empty.
void generate_tables(const std::string& utf8_path, const std::string& legacy_path,
              long records) {
  splitmix random{20261215};
  std::FILE* utf8 = std::fopen(utf8_path.c_str(), "wb");
  std::FILE* legacy = legacy_path.empty() ? nullptr : std::fopen(legacy_path.c_str(), "wb");
  std::string line = "az\tnev\tosztaly\tszuletett\tatlag\tkollegista\tido\tmegjegyzes\n";
  std::string block;
  for (long i = 0; i <= records; ++i) {
    if (i > 0) {
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, "%ld\t%s %s\t%d.%c\t%d.%02d.%02d\t%d,%02d\t%s\t%d:%02d\t",
                    i, family_names[random.below(15)], given_names[random.below(15)],
                    9 + random.below(4), "ABCDE"[random.below(5)], 2000 + random.below(10),
                    1 + random.below(12), 1 + random.below(28), 1 + random.below(4),
                    random.below(100), random.below(2) ? "-1" : "0", random.below(24),
                    random.below(60));
      line = buffer;
      std::string note;
      int length = random.below(31);
      while (true) {
        std::string word = words[random.below(16)];
        size_t characters = 0;
        for (char c : note + word) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (static_cast<int>(characters + (note.empty() ? 0 : 1)) > length) break;
        if (!note.empty()) note += ' ';
        note += word;
      }
      line += note + "\n";
    }
    block += line;
    if (block.size() > (1 << 20) || i == records) {
      std::fwrite(block.data(), 1, block.size(), utf8);
      if (legacy != nullptr) {
        std::string converted = to_windows_1250(block);
        std::fwrite(converted.data(), 1, converted.size(), legacy);
      }
      block.clear();
    }
  }
  std::fclose(utf8);
  if (legacy != nullptr) std::fclose(legacy);
}

// Writes a table of one record whose second value is one line of about
// `bytes` bytes of Hungarian words, and, to `lines_path`, the same words
// in records of about 100 bytes.
void generate_long_line(const std::string& path, const std::string& lines_path, size_t bytes) {
  splitmix random{20261216};
  std::FILE* one = std::fopen(path.c_str(), "wb");
  std::FILE* many = std::fopen(lines_path.c_str(), "wb");
  const char* header = "az\tszoveg\n";
  std::fputs(header, one);
  std::fputs(header, many);
  std::fputs("1\t", one);
  std::string block, record;
  size_t written = 0;
  long records = 0;
  while (written < bytes) {
    std::string word = words[random.below(16)];
    std::string piece = (written > 0 ? " " : "") + word;
    block += piece;
    record += piece;
    written += piece.size();
    if (record.size() >= 100) {
      std::fprintf(many, "%ld\t%s\n", ++records, record.c_str());
      record.clear();
    }
    if (block.size() > (1 << 20)) {
      std::fwrite(block.data(), 1, block.size(), one);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), one);
  std::fputs("\n", one);
  if (!record.empty()) std::fprintf(many, "%ld\t%s\n", ++records, record.c_str());
  std::fclose(one);
  std::fclose(many);
}

struct run {
  double seconds;
  long peak_kib;
};

// Runs the command with standard input from `input` (or /dev/null) and
// standard output and error discarded.
run execute(const std::vector<std::string>& args, const std::string& input) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    int null = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    std::exit(2);
  }
  return {seconds, usage.ru_maxrss};
}

struct figures {
  double median_seconds;
  long peak_kib;
};

// Every run, the warm-up too, starts with nothing left for the disk to
// write: otherwise a run would share the machine with the kernel writing out
// the hundreds of megabytes an earlier command wrote, and which run pays for
// it would depend on timing. Each run still writes over the output of the
// run before, as a user converting a folder again does.
figures measure(const std::vector<std::string>& args, const std::string& input, int runs) {
  sync();
  execute(args, input);  // warm-up
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    sync();
    run r = execute(args, input);
    times.push_back(r.seconds);
    peak = std::max(peak, r.peak_kib);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], peak};
}

// A folder holding only the table, and the answers of a conversion: no
// generated keys, automatic first-field key, no relationships.
std::string prepare(const std::string& work, const std::string& name, const std::string& table) {
  std::string folder = work + "/" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::create_symlink(fs::absolute(table), folder + "/adat.txt");
  std::string answers = work + "/" + name + ".answers";
  std::FILE* f = std::fopen(answers.c_str(), "w");
  std::fprintf(f, "bench\n%s\n0\ni\n1\nn\nn\n", folder.c_str());
  std::fclose(f);
  return answers;
}

// Whether the two files hold the same bytes.
bool same_bytes(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa != nullptr && fb != nullptr;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    size_t na = std::fread(ba.data(), 1, ba.size(), fa);
    size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
    same = na == nb && std::equal(ba.begin(), ba.begin() + static_cast<long>(na), bb.begin());
    if (na == 0) break;
  }
  if (fa != nullptr) std::fclose(fa);
  if (fb != nullptr) std::fclose(fb);
  return same;
}

// Converts the folder once more on one thread (VORNAL_THREADS=1) and tells
// whether the script is the same, byte for byte, as the one the measured
// runs wrote with the machine's threads.
bool same_script_on_one_thread(const std::string& vornal, const std::string& work,
                               const std::string& name) {
  std::string script = work + "/" + name + "/bench.sql";
  std::string threaded = work + "/" + name + "/threads.sql";
  fs::rename(script, threaded);
  setenv("VORNAL_THREADS", "1", 1);
  execute({vornal}, work + "/" + name + ".answers");
  unsetenv("VORNAL_THREADS");
  bool same = same_bytes(script, threaded);
  fs::remove(threaded);
  return same;
}

double megabytes(const std::string& path) {
  return static_cast<double>(fs::file_size(path)) / 1e6;
}

bool report_target(const char* what, bool met) {
  std::printf("  %-58s %s\n", what, met ? "met" : "MISSED");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s VORNAL_BINARY WORK_FOLDER\n", argv[0]);
    return 2;
  }
  std::string vornal = fs::absolute(argv[1]).string();
  std::string work = fs::absolute(argv[2]).string();
  fs::create_directories(work);
  const std::string utf8 = work + "/table-1m-utf8.txt";
  const std::string legacy = work + "/table-1m-cp1250.txt";
  const std::string big = work + "/table-10m-utf8.txt";
  if (!fs::exists(utf8) || !fs::exists(legacy)) {
    std::printf("generating 1,000,000 records (UTF-8 and Windows-1250)...\n");
    generate_tables(utf8, legacy, 1000000);
  }
  if (!fs::exists(big)) {
    std::printf("generating 10,000,000 records (UTF-8)...\n");
    generate_tables(big, "", 10000000);
  }
  const std::string line_50 = work + "/line-50mb.txt";
  const std::string line_100 = work + "/line-100mb.txt";
  const std::string lines_100 = work + "/lines-100mb.txt";
  if (!fs::exists(line_50) || !fs::exists(line_100) || !fs::exists(lines_100)) {
    std::printf("generating one line of 50 MB and one of 100 MB...\n");
    generate_long_line(line_50, work + "/lines-50mb.txt", 50000000);
    generate_long_line(line_100, lines_100, 100000000);
    fs::remove(work + "/lines-50mb.txt");
  }
  const int runs = 5;
  std::printf("%-34s %10s %10s %10s\n", "median of 5 runs after a warm-up", "seconds", "MB/s",
              "peak MiB");
  auto line = [](const char* what, const figures& f, double mb) {
    std::printf("%-34s %10.3f %10.1f %10.1f\n", what, f.median_seconds, mb / f.median_seconds,
                static_cast<double>(f.peak_kib) / 1024.0);
  };
  double utf8_mb = megabytes(utf8), legacy_mb = megabytes(legacy), big_mb = megabytes(big);
  std::printf("input: UTF-8 %.1f MB, Windows-1250 %.1f MB, big UTF-8 %.1f MB\n", utf8_mb,
              legacy_mb, big_mb);

  figures cp_utf8 = measure({"cp", utf8, work + "/copy.txt"}, "", runs);
  line("cp, UTF-8", cp_utf8, utf8_mb);
  figures vornal_utf8 = measure({vornal}, prepare(work, "utf8", utf8), runs);
  line("vornal, UTF-8", vornal_utf8, utf8_mb);
  figures detect_legacy = measure({"uchardet", legacy}, "", runs);
  line("uchardet, Windows-1250", detect_legacy, legacy_mb);
  figures vornal_legacy = measure({vornal}, prepare(work, "cp1250", legacy), runs);
  line("vornal, Windows-1250", vornal_legacy, legacy_mb);
  // The big table's runs take long: a median of 3.
  figures cp_big = measure({"cp", big, work + "/copy.txt"}, "", 3);
  line("cp, big UTF-8 (3 runs)", cp_big, big_mb);
  figures vornal_big = measure({vornal}, prepare(work, "big", big), 3);
  line("vornal, big UTF-8 (3 runs)", vornal_big, big_mb);
  fs::remove(work + "/copy.txt");
  // One very long line: the time in proportion to its length, the memory
  // that of the line and little more.
  double line_50_mb = megabytes(line_50), line_100_mb = megabytes(line_100);
  figures vornal_line_50 = measure({vornal}, prepare(work, "line50", line_50), 3);
  line("vornal, one 50 MB line (3 runs)", vornal_line_50, line_50_mb);
  figures vornal_line_100 = measure({vornal}, prepare(work, "line100", line_100), 3);
  line("vornal, one 100 MB line (3 runs)", vornal_line_100, line_100_mb);
  figures vornal_lines_100 = measure({vornal}, prepare(work, "lines100", lines_100), 3);
  line("vornal, the same in lines (3 runs)", vornal_lines_100, megabytes(lines_100));

  double utf8_ratio = vornal_utf8.median_seconds / cp_utf8.median_seconds;
  double big_ratio = vornal_big.median_seconds / cp_big.median_seconds;
  double legacy_ratio = vornal_legacy.median_seconds / detect_legacy.median_seconds;
  // The same table in the two encodings: a single-byte file is read twice
  // (once to judge its encoding), a UTF-8 one once.
  double legacy_to_utf8 = vornal_legacy.median_seconds / vornal_utf8.median_seconds;
  std::printf("\nratios: vornal/cp (UTF-8) %.2f, vornal/cp (big UTF-8) %.2f, "
              "vornal/uchardet (Windows-1250) %.2f,\n"
              "        vornal Windows-1250/UTF-8 (the same table) %.2f\n",
              utf8_ratio, big_ratio, legacy_ratio, legacy_to_utf8);
  std::printf("threads: %s (VORNAL_THREADS, else the machine's)\n",
              std::getenv("VORNAL_THREADS") != nullptr ? std::getenv("VORNAL_THREADS") : "default");
  std::printf("targets:\n");
  bool met = true;
  met &= report_target("UTF-8: vornal at most 5 times cp", utf8_ratio <= 5.0);
  met &= report_target("big UTF-8: vornal at most 5 times cp", big_ratio <= 5.0);
  met &= report_target("Windows-1250: vornal at most 1.5 times uchardet", legacy_ratio <= 1.5);
  met &= report_target("Windows-1250: at most 3 times the same table in UTF-8",
                       legacy_to_utf8 <= 3.0);
  long peak = std::max({vornal_utf8.peak_kib, vornal_legacy.peak_kib, vornal_big.peak_kib,
                        vornal_lines_100.peak_kib});
  met &= report_target("peak resident memory under 64 MiB, every input of short lines",
                       peak < 64 * 1024);
  double line_growth = vornal_line_100.median_seconds / vornal_line_50.median_seconds;
  std::printf("  (one line: 100 MB / 50 MB time %.2f; peak %.1f times the 100 MB line)\n",
              line_growth,
              static_cast<double>(vornal_line_100.peak_kib) * 1024.0 / (line_100_mb * 1e6));
  met &= report_target("one 100 MB line: at most 3 times one of 50 MB", line_growth <= 3.0);
  met &= report_target("one 100 MB line: peak under 64 MiB and 4 times the line",
                       static_cast<double>(vornal_line_100.peak_kib) * 1024.0 <
                           64.0 * 1024 * 1024 + 4.0 * line_100_mb * 1e6);
  for (const char* name : {"utf8", "cp1250", "big", "line100"}) {
    std::string what = std::string("script of ") + name + " the same on one thread";
    met &= report_target(what.c_str(), same_script_on_one_thread(vornal, work, name));
  }
  return met ? 0 : 1;
}
