// answer-table: computes the answer for every n from 1 to 9999999 with fl2's
// own count, on threads, and writes the table that the build puts inside fl2.
//
//   answer-table [-j JOBS] [-n LAST] [--target NAME] OUT
//
// OUT gets 10,000,000 bytes, byte n being the answer for n when it is below
// 255 and 255 when it is not (byte 0, for n = 0, is 0); then the n whose byte
// is 255 (770 of them), in increasing order, each as n and its answer, both
// four bytes with the least significant first.
//
// The count is fl2.cpp's, compiled into this program (FL2_NO_MAIN, no table)
// with fl2's definitions: the target is the one fl2 would take on this CPU,
// or the one FL2_TARGET pins at build time, or NAME. JOBS threads (default:
// one per CPU this process may use) take blocks of 4096 n in turn. In a
// cross build CMake runs this program through CMAKE_CROSSCOMPILING_EMULATOR.
// -n LAST stops at n = LAST, leaving the bytes of larger n 0: for checks on
// a few lines, never a table for fl2. Progress, in per cent of n done and
// seconds so far, goes to stdout. An answer out of [1, n] (a fault of the
// count) fails the run with a message and status 1; OUT is only written
// whole. The build compiles this program optimised whatever its type: at
// -O0 the count takes about 50 times as long.

#define FL2_NO_MAIN
#include "../fl2.cpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr long n_max = 9999999;
constexpr long block = 4096;
constexpr unsigned char escape = 255;

long n_last = n_max; // -n
std::vector<unsigned char> table(n_max + 1);
std::atomic<long> next_block{0};
std::atomic<long> done_n{0};
std::atomic<bool> failed{false};
std::mutex lock;                                    // for the two below
std::vector<std::pair<uint32_t, uint32_t>> escaped; // (n, answer), in no order
std::string failure;

void worker()
{
  const long blocks = (n_last + block) / block; // blocks of n = 0.. (n = 0 skipped)
  std::vector<std::pair<uint32_t, uint32_t>> mine;
  for (long b; !failed && (b = next_block++) < blocks;) {
    const long first = std::max(1L, b * block);
    const long last = std::min(n_last, b * block + block - 1);
    for (long n = first; n <= last; ++n) {
      const int32_t v = func(static_cast<int32_t>(n));
      // Every answer for n >= 1 lies in [1, n].
      if (v < 1 || v > n) {
        const std::lock_guard<std::mutex> hold(lock);
        if (!failed.exchange(true))
          failure = "the count for n = " + std::to_string(n) + " is " + std::to_string(v) +
                    ", not in [1, n]";
        return;
      }
      table[static_cast<size_t>(n)] = v < escape ? static_cast<unsigned char>(v) : escape;
      if (v >= escape)
        mine.emplace_back(static_cast<uint32_t>(n), static_cast<uint32_t>(v));
    }
    done_n += last - first + 1;
  }
  const std::lock_guard<std::mutex> hold(lock);
  escaped.insert(escaped.end(), mine.begin(), mine.end());
}

int usage(FILE* to, int status)
{
  (void)fprintf(to, "usage: answer-table [-j JOBS] [-n LAST] [--target NAME] OUT\n"
                    "  LAST from 1 to 9999999; NAME one of:");
  for (const target_code& t : targets)
    (void)fprintf(to, " %s", t.name);
  (void)fprintf(to, "\n");
  return status;
}

} // namespace

int main(int argc, char** argv)
{
  long jobs = 0;
  const char* target_name = nullptr;
  const char* out_name = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "--help")
      return usage(stdout, 0);
    const bool has_value = i + 1 < argc;
    if (a == "-j" && has_value && (jobs = strtol(argv[++i], nullptr, 10)) >= 1)
      continue;
    if (a == "-n" && has_value && (n_last = strtol(argv[++i], nullptr, 10)) >= 1 && n_last <= n_max)
      continue;
    if (a == "--target" && has_value) {
      target_name = argv[++i];
      continue;
    }
    if (a.empty() || a[0] == '-' || out_name != nullptr)
      return usage(stderr, 2);
    out_name = argv[i];
  }
  if (out_name == nullptr)
    return usage(stderr, 2);

  choose_target();
  if (target_name != nullptr) {
    active = nullptr;
    for (const target_code& t : targets)
      if (t.name == std::string_view(target_name))
        active = &t;
    if (active == nullptr) {
      (void)fprintf(stderr, "answer-table: this build has no target %s\n", target_name);
      return usage(stderr, 2);
    }
    if (!active->cpu_has()) {
      (void)fprintf(stderr, "answer-table: this CPU cannot run the %s target\n", target_name);
      return 1;
    }
  }
  if (jobs == 0) {
    // The CPUs this process may run on, which taskset or a container may
    // make fewer than the machine's.
    cpu_set_t cpus;
    jobs = sched_getaffinity(0, sizeof cpus, &cpus) == 0
               ? CPU_COUNT(&cpus)
               : static_cast<long>(std::thread::hardware_concurrency());
    jobs = std::max(1L, jobs);
  }

  const auto t0 = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  printf("answer table: computing the answers for n = 1..%ld with the %s target on %ld threads\n",
         n_last, active->name, jobs);
  (void)fflush(stdout);
  // func keeps the answers of n <= 32767 in an array that it fills as it
  // goes: filled here first, the threads only read it.
  for (int32_t n = 1; n <= std::min<int32_t>(32767, static_cast<int32_t>(n_last)); ++n)
    (void)func(n);
  std::vector<std::thread> workers;
  for (long i = 0; i < jobs; ++i)
    workers.emplace_back(worker);
  // Progress in steps of 10 per cent.
  for (long shown = 0; shown < 100 && !failed;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long pct = done_n * 100 / n_last;
    if (pct >= shown + 10) {
      shown = pct / 10 * 10;
      printf("answer table: %3ld%% done, %.1f s\n", shown, seconds());
      (void)fflush(stdout);
    }
  }
  for (auto& w : workers)
    w.join();
  if (failed) {
    (void)fprintf(stderr, "answer-table: %s\n", failure.c_str());
    return 1;
  }

  std::sort(escaped.begin(), escaped.end());
  std::vector<unsigned char> out(table);
  for (const auto& [n, v] : escaped)
    for (const uint32_t word : {n, v})
      for (int byte = 0; byte < 4; ++byte)
        out.push_back(static_cast<unsigned char>(word >> (8 * byte)));
  // Written under a temporary name and renamed, so that OUT is whole or absent.
  const std::string tmp = std::string(out_name) + ".tmp";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (f == nullptr || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0 ||
      rename(tmp.c_str(), out_name) != 0) {
    (void)fprintf(stderr, "answer-table: %s: %s\n", tmp.c_str(), strerror(errno));
    return 1;
  }
  printf("answer table: done in %.1f s; %zu n have an answer of 255 or more\n", seconds(),
         escaped.size());
  return 0;
}
