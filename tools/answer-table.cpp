// answer-table: runs the computing fl2 over every n from 1 to 9999999 on all
// cores and writes the answers as the table that the build puts inside fl2.
//
//   answer-table [-j JOBS] [-n LAST] OUT [EMULATOR...] FL2
//
// OUT gets 10,000,000 bytes, byte n being the answer for n when it is below
// 255 and 255 when it is not (byte 0, for n = 0, is 0); then the n whose byte
// is 255 (770 of them), in increasing order, each as n and its answer, both
// four bytes with the least significant first. JOBS copies of FL2 (default: one per CPU this
// process may use) each take blocks of 4096 n in turn, fed through fl2's own interface, lines
// "ab<n>"; a block of input (at most 40,960 bytes) fits in a pipe, so each copy is handed a whole
// block and then read until it has answered all of it. In a cross build, the words of
// CMAKE_CROSSCOMPILING_EMULATOR come before FL2 (as in "qemu-aarch64 -L /usr/aarch64-linux-gnu
// build/fl2-compute"), and each copy is started as that command; the emulator is looked up on PATH.
// -n LAST stops at n = LAST, leaving the bytes of larger n 0: for checks on a few lines, never a
// table for fl2. Progress, in per cent of n done and seconds so far, goes to stdout. Any fault (a
// copy that dies, an answer that is not a number or is out of range, too few answers) fails the run
// with a message and status 1, and OUT is only written whole.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <mutex>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr long n_max = 9999999;
constexpr long block = 4096;
long n_last = n_max;                    // -n
long blocks = (n_last + block) / block; // blocks of n = 0.. (n = 0 skipped)
constexpr unsigned char escape = 255;

std::vector<unsigned char> table(n_max + 1);
std::atomic<long> next_block{0};
std::atomic<long> done_n{0};
std::atomic<bool> failed{false};
std::mutex say_lock;
std::vector<std::pair<uint32_t, uint32_t>> escaped; // (n, answer), in no order
std::mutex escaped_lock;

void fail(const std::string& what)
{
  const std::lock_guard<std::mutex> hold(say_lock);
  if (!failed.exchange(true))
    (void)fprintf(stderr, "answer-table: %s\n", what.c_str());
}

bool write_all(int fd, const std::string& s)
{
  size_t sent = 0;
  while (sent < s.size()) {
    const ssize_t w = write(fd, s.data() + sent, s.size() - sent);
    if (w > 0)
      sent += static_cast<size_t>(w);
    else if (!(w < 0 && errno == EINTR))
      return false;
  }
  return true;
}

// One copy of fl2, started as the command COMMAND (its emulator's words, then fl2, then a null
// pointer), fed block after block until none is left.
void worker(char* const* command)
{
  int to[2];
  int from[2];
  if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) {
    fail(std::string("pipe: ") + strerror(errno));
    return;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, to[0], 0);
  posix_spawn_file_actions_adddup2(&fa, from[1], 1);
  pid_t pid;
  // A lone fl2 is a path, run as given; an emulator is looked up on PATH.
  const bool alone = command[1] == nullptr;
  const int rc = alone ? posix_spawn(&pid, command[0], &fa, nullptr, command, environ)
                       : posix_spawnp(&pid, command[0], &fa, nullptr, command, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(to[0]);
  close(from[1]);
  if (rc != 0) {
    fail(std::string("cannot run ") + command[0] + ": " + strerror(rc));
    close(to[1]);
    close(from[0]);
    return;
  }

  std::string in;
  std::string out;
  char buf[1 << 16];
  for (long b; !failed && (b = next_block++) < blocks;) {
    const long first = std::max(1L, b * block);
    const long last = std::min(n_last, b * block + block - 1);
    in.clear();
    for (long n = first; n <= last; ++n)
      in += "ab" + std::to_string(n) + '\n';
    if (!write_all(to[1], in)) {
      fail("the computing fl2 stopped reading");
      break;
    }
    // Read until every line of the block has its answer.
    out.clear();
    long answers = 0;
    while (answers < last - first + 1) {
      const ssize_t r = read(from[0], buf, sizeof buf);
      if (r < 0 && errno == EINTR)
        continue;
      if (r <= 0) {
        fail("the computing fl2 ended before answering n = " + std::to_string(first + answers));
        break;
      }
      for (ssize_t i = 0; i < r; ++i)
        answers += buf[i] == '\n';
      out.append(buf, static_cast<size_t>(r));
    }
    if (failed)
      break;
    const char* p = out.c_str();
    for (long n = first; n <= last; ++n) {
      char* end;
      errno = 0;
      const long v = strtol(p, &end, 10);
      // Every answer for n >= 1 lies in [1, n].
      if (end == p || *end != '\n' || errno != 0 || v < 1 || v > n) {
        fail("answer for n = " + std::to_string(n) + " is not a count in [1, n]");
        break;
      }
      table[static_cast<size_t>(n)] = v < escape ? static_cast<unsigned char>(v) : escape;
      if (v >= escape) {
        const std::lock_guard<std::mutex> hold(escaped_lock);
        escaped.emplace_back(static_cast<uint32_t>(n), static_cast<uint32_t>(v));
      }
      p = end + 1;
    }
    if (*p != '\0')
      fail("more answers than lines");
    done_n += last - first + 1;
  }
  close(to[1]);
  close(from[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!failed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    fail("the computing fl2 did not exit with status 0");
}

} // namespace

int main(int argc, char** argv)
{
  long jobs = 0;
  // "+": the emulator's words after OUT are not options of this program.
  for (int opt; (opt = getopt(argc, argv, "+j:n:")) != -1;) {
    if (opt == 'j')
      jobs = strtol(optarg, nullptr, 10);
    else if (opt == 'n' && (n_last = strtol(optarg, nullptr, 10)) >= 1 && n_last <= n_max)
      blocks = (n_last + block) / block;
    else
      optind = argc + 1;
  }
  if (optind + 2 > argc) {
    (void)fprintf(stderr,
                  "usage: answer-table [-j JOBS] [-n LAST] OUT [EMULATOR...] FL2\n"
                  "  (LAST from 1 to %ld)\n",
                  n_max);
    return 2;
  }
  const char* out_name = argv[optind];
  char* const* command = argv + optind + 1; // null-terminated, as argv is
  std::string shown_command;
  for (char* const* word = command; *word != nullptr; ++word) {
    if (word != command)
      shown_command += ' ';
    shown_command += *word;
  }
  (void)signal(SIGPIPE, SIG_IGN);
  if (jobs <= 0) {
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
  printf("answer table: computing the answers for n = 1..%ld with %ld copies of %s\n", n_last, jobs,
         shown_command.c_str());
  (void)fflush(stdout);
  std::vector<std::thread> workers;
  for (long i = 0; i < jobs; ++i)
    workers.emplace_back(worker, command);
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
  if (failed)
    return 1;
  if (done_n != n_last) {
    fail("only " + std::to_string(done_n) + " answers");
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
    fail(tmp + ": " + strerror(errno));
    return 1;
  }
  printf("answer table: done in %.1f s; %zu n have an answer of 255 or more\n", seconds(),
         escaped.size());
  return 0;
}
