// Helpers for bench/run and the tests:
//   driver gen NAME [LINES]    writes workload NAME (fixed seed) to stdout,
//                              its usual number of lines or LINES, in 1 MiB
//                              writes: small (n uniform in 1..1000), large
//                              (1..9999999), half (half small, half large,
//                              shuffled), max (n = 9999999), mixed (n
//                              log-uniform in 1..9999999), empty
//   driver read                reads stdin to its end with read(2) into a
//                              buffer of fl2's size, and nothing else: the
//                              floor under fl2's own work
//   driver time RUNS FILE... -- CMD... [-- CMD...]
//                              runs each CMD RUNS times on each FILE (stdin
//                              from the file, stdout to /dev/null), taking
//                              commands and files in turn so that all see the
//                              same conditions; prints one line per command
//                              with each file's median wall time in ms
//   driver least RUNS [-o OUT] FILE... -- CMD... [-- CMD...]
//                              the same, each file's least wall time in ms;
//                              with -o, stdout goes to the file OUT, made
//                              empty before each run, instead of /dev/null
//   driver pipes RUNS CPUS NEIGHBOUR FILE... -- CMD... [-- CMD...]
//                              runs each CMD RUNS times on each FILE in four
//                              ways: from the file to /dev/null, then with
//                              NEIGHBOUR (cat, say) on one side or both:
//                              NEIGHBOUR <FILE | CMD >/dev/null (in),
//                              CMD <FILE | NEIGHBOUR >/dev/null (out), and
//                              NEIGHBOUR <FILE | CMD | NEIGHBOUR >/dev/null
//                              (both); commands, ways and files in turn; a
//                              run is timed from the first start to the
//                              last exit. CPUS is "IN,CMD,OUT", the CPUs
//                              the feeding neighbour, CMD and the draining
//                              neighbour are pinned to, or "-" (all run
//                              where the driver may). Prints one line per
//                              command: for each way (file, in, out, both),
//                              each file's least wall time in ms
//   driver pingpong N CMD...   N round trips: write a line, wait for its
//                              answer; prints the seconds taken (the first
//                              trip, which waits for CMD to start, is not
//                              counted)
//   driver rss FILE CMD...     runs CMD on FILE, prints its own peak RSS in
//                              KiB: VmHWM of /proc/PID/status as it exits
//                              (ru_maxrss would carry the RSS of the process
//                              that execs it across the exec: this driver's)

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A file written in small pieces lies in small page-cache folios and reads
// 2.3 to 2.9 times slower than one written as cp writes it; so the output
// goes out in writes of 1 MiB.
constexpr size_t piece = 1 << 20;

bool write_all(const char* p, size_t len)
{
  while (len > 0) {
    const ssize_t w = write(1, p, len);
    if (w <= 0)
      return false;
    p += w;
    len -= static_cast<size_t>(w);
  }
  return true;
}

int gen(const std::string& name, long lines)
{
  std::mt19937_64 rng(12345);
  std::string out;
  bool ok = true;
  auto line = [&](long n) {
    out += "ab" + std::to_string(n) + "\n";
    if (out.size() >= piece) {
      ok = ok && write_all(out.data(), piece);
      out.erase(0, piece);
    }
  };
  if (name == "large") {
    std::uniform_int_distribution<long> u(1, 9999999);
    for (long i = 0; i < (lines < 0 ? 200 : lines); ++i)
      line(u(rng));
  } else if (name == "max") {
    for (long i = 0; i < (lines < 0 ? 100 : lines); ++i)
      line(9999999);
  } else if (name == "small") {
    std::uniform_int_distribution<long> u(1, 1000);
    for (long i = 0; i < (lines < 0 ? 1000000 : lines); ++i)
      line(u(rng));
  } else if (name == "half") {
    // Exactly half of each, in an order that neither the line reader nor
    // the branch predictor can learn.
    const long count = lines < 0 ? 20000 : lines;
    std::uniform_int_distribution<long> small(1, 1000);
    std::uniform_int_distribution<long> large(1, 9999999);
    std::vector<long> ns(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
      ns[static_cast<size_t>(i)] = i % 2 != 0 ? small(rng) : large(rng);
    std::shuffle(ns.begin(), ns.end(), rng);
    for (const long n : ns)
      line(n);
  } else if (name == "mixed") {
    std::uniform_real_distribution<double> u(0, std::log(9999999.0));
    for (long i = 0; i < (lines < 0 ? 20000 : lines); ++i)
      line(std::min(9999999L, std::lround(std::exp(u(rng)))));
  } else if (name == "empty") {
  } else {
    (void)fprintf(stderr, "driver: no workload %s\n", name.c_str());
    return 2;
  }
  ok = ok && write_all(out.data(), out.size());
  return ok ? 0 : 1;
}

// What fl2 does to its input, and nothing else: read(2) in pieces of the
// size fl2 reads.
int read_loop()
{
  static char buf[1 << 18];
  for (;;) {
    const ssize_t r = read(0, buf, sizeof buf);
    if (r == 0)
      return 0;
    if (r < 0 && errno != EINTR)
      return 1;
  }
}

pid_t start(char** cmd, int in, int out)
{
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in, 0);
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  pid_t pid;
  if (posix_spawn(&pid, cmd[0], &fa, nullptr, cmd, environ) != 0) {
    perror(cmd[0]);
    exit(2);
  }
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// FILE... -- CMD... [-- CMD...]: the files and the commands, each command
// ended by a null pointer; false where one is missing.
bool files_and_commands(char** args, std::vector<char*>& names,
                        std::vector<std::vector<char*>>& cmds)
{
  for (; *args != nullptr && strcmp(*args, "--") != 0; ++args)
    names.push_back(*args);
  for (; *args != nullptr; ++args) {
    if (strcmp(*args, "--") == 0)
      cmds.emplace_back();
    else
      cmds.back().push_back(*args);
  }
  if (names.empty() || cmds.empty())
    return false;
  for (auto& c : cmds) {
    if (c.empty())
      return false;
    c.push_back(nullptr);
  }
  return true;
}

double milliseconds(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Prints the runs' least or median, one line of PER_LINE figures for each
// PER_LINE sets of runs.
void print_runs(std::vector<std::vector<double>>& ms, size_t per_line, bool least)
{
  for (size_t i = 0; i < ms.size(); ++i) {
    auto& v = ms[i];
    std::sort(v.begin(), v.end());
    const double median =
        v.size() % 2 != 0 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    printf("%.4f%c", least ? v.front() : median, (i + 1) % per_line == 0 ? '\n' : ' ');
  }
}

int time_runs(long runs, char** args, bool least)
{
  const char* out_name = nullptr;
  if (*args != nullptr && strcmp(*args, "-o") == 0) {
    if (args[1] == nullptr)
      return 2;
    out_name = args[1];
    args += 2;
  }
  std::vector<char*> names;
  std::vector<std::vector<char*>> cmds;
  if (!files_and_commands(args, names, cmds))
    return 2;
  std::vector<std::vector<double>> ms(names.size() * cmds.size());
  int out = out_name == nullptr ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  for (long r = 0; r < runs; ++r)
    for (size_t c = 0; c < cmds.size(); ++c)
      for (size_t f = 0; f < names.size(); ++f) {
        const int in = open(names[f], O_RDONLY | O_CLOEXEC);
        if (out_name != nullptr)
          out = open(out_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (in < 0 || out < 0)
          return 2;
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = start(cmds[c].data(), in, out);
        int status;
        waitpid(pid, &status, 0);
        ms[c * names.size() + f].push_back(milliseconds(t0));
        close(in);
        if (out_name != nullptr)
          close(out);
      }
  print_runs(ms, names.size(), least);
  return 0;
}

// Starts CMD with IN and OUT as its standard input and output, pinned to
// CPU unless it is negative, and closes IN and OUT here: each descriptor
// goes to one process, and every other one it may see is close-on-exec, so
// that a pipe ends when the process writing to it does.
pid_t start_on(int cpu, char** cmd, int in, int out)
{
  const pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(2);
  }
  if (pid == 0) {
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0)
        _exit(126);
    }
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0)
      _exit(126);
    execv(cmd[0], cmd);
    _exit(127);
  }
  close(in);
  close(out);
  return pid;
}

int time_pipes(long runs, const char* cpus, char* neighbour, char** args)
{
  int cpu[3] = {-1, -1, -1};
  if (strcmp(cpus, "-") != 0) {
    const char* p = cpus;
    for (int i = 0; i < 3; ++i) {
      char* end;
      const long c = strtol(p, &end, 10);
      if (end == p || c < 0 || c >= CPU_SETSIZE || *end != (i < 2 ? ',' : '\0'))
        return 2;
      cpu[i] = static_cast<int>(c);
      p = end + 1;
    }
  }
  std::vector<char*> names;
  std::vector<std::vector<char*>> cmds;
  if (!files_and_commands(args, names, cmds))
    return 2;
  char* next_cmd[] = {neighbour, nullptr};
  constexpr size_t ways = 4; // file, in, out, both
  std::vector<std::vector<double>> ms(cmds.size() * ways * names.size());
  for (long r = 0; r < runs; ++r)
    for (size_t c = 0; c < cmds.size(); ++c)
      for (size_t w = 0; w < ways; ++w)
        for (size_t f = 0; f < names.size(); ++f) {
          const bool piped_in = w == 1 || w == 3;
          const bool piped_out = w == 2 || w == 3;
          const int file = open(names[f], O_RDONLY | O_CLOEXEC);
          const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
          int in_pipe[2] = {-1, -1};
          int out_pipe[2] = {-1, -1};
          if (file < 0 || null < 0 || (piped_in && pipe2(in_pipe, O_CLOEXEC) != 0) ||
              (piped_out && pipe2(out_pipe, O_CLOEXEC) != 0))
            return 2;
          pid_t pids[3];
          int n = 0;
          const auto t0 = std::chrono::steady_clock::now();
          if (piped_in)
            pids[n++] = start_on(cpu[0], next_cmd, file, in_pipe[1]);
          pids[n++] = start_on(cpu[1], cmds[c].data(), piped_in ? in_pipe[0] : file,
                               piped_out ? out_pipe[1] : null);
          if (piped_out)
            pids[n++] = start_on(cpu[2], next_cmd, out_pipe[0], null);
          for (int i = 0; i < n; ++i)
            waitpid(pids[i], nullptr, 0);
          ms[(c * ways + w) * names.size() + f].push_back(milliseconds(t0));
        }
  print_runs(ms, ways * names.size(), true);
  return 0;
}

int pingpong(long rounds, char** cmd)
{
  int to[2];
  int from[2];
  if (pipe2(to, O_CLOEXEC) || pipe2(from, O_CLOEXEC))
    return 2;
  const pid_t pid = start(cmd, to[0], from[1]);
  close(to[0]);
  close(from[1]);
  char buf[64];
  auto t0 = std::chrono::steady_clock::now();
  for (long i = -1; i < rounds; ++i) {
    if (i == 0)
      t0 = std::chrono::steady_clock::now();
    const int len = snprintf(buf, sizeof buf, "ab%ld\n", 1000 + (i + 1000) % 1000);
    if (write(to[1], buf, static_cast<size_t>(len)) != len)
      return 2;
    // Every answer ends with a newline; wait for it.
    for (;;) {
      const ssize_t r = read(from[0], buf, sizeof buf);
      if (r <= 0)
        return 2;
      if (buf[r - 1] == '\n')
        break;
    }
  }
  const auto t1 = std::chrono::steady_clock::now();
  close(to[1]);
  waitpid(pid, nullptr, 0);
  printf("%.6f\n", std::chrono::duration<double>(t1 - t0).count());
  return 0;
}

int rss(const char* file, char** cmd)
{
  const int in = open(file, O_RDONLY | O_CLOEXEC);
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (in < 0 || out < 0)
    return 2;
  // The child stops at its exec and, once told to, at its exit, where its
  // own high-water mark is read: that of the program's memory alone.
  const pid_t pid = fork();
  if (pid < 0)
    return 2;
  if (pid == 0) {
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
      _exit(127);
    execv(cmd[0], cmd);
    _exit(127);
  }
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
    return 2;
  // ptrace takes these option and signal words in its pointer argument.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  long hwm = -1;
  for (int signal = 0;;) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status))
      break;
    signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      char name[64];
      (void)snprintf(name, sizeof name, "/proc/%d/status", static_cast<int>(pid));
      if (FILE* f = fopen(name, "r")) {
        char line[256];
        while (fgets(line, sizeof line, f) != nullptr)
          if (strncmp(line, "VmHWM:", 6) == 0)
            hwm = strtol(line + 6, nullptr, 10);
        (void)fclose(f);
      }
    } else if (WSTOPSIG(status) != SIGTRAP)
      signal = WSTOPSIG(status);
  }
  if (hwm < 0)
    return 2;
  printf("%ld\n", hwm);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  static const char usage[] =
      "usage: driver gen NAME [LINES] | read | "
      "time|least RUNS [-o OUT] FILE... -- CMD... [-- CMD...] | "
      "pipes RUNS CPUS NEIGHBOUR FILE... -- CMD... [-- CMD...] | pingpong N CMD... | "
      "rss FILE CMD...\n";
  if (argc == 2 && (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")))
    return fputs(usage, stdout) < 0 ? 1 : 0;
  if ((argc == 3 || argc == 4) && !strcmp(argv[1], "gen"))
    return gen(argv[2], argc == 4 ? strtol(argv[3], nullptr, 10) : -1);
  if (argc == 2 && !strcmp(argv[1], "read"))
    return read_loop();
  if (argc >= 6 && (!strcmp(argv[1], "time") || !strcmp(argv[1], "least")))
    return time_runs(strtol(argv[2], nullptr, 10), argv + 3, argv[1][0] == 'l');
  if (argc >= 8 && !strcmp(argv[1], "pipes"))
    return time_pipes(strtol(argv[2], nullptr, 10), argv[3], argv[4], argv + 5);
  if (argc >= 4 && !strcmp(argv[1], "pingpong"))
    return pingpong(strtol(argv[2], nullptr, 10), argv + 3);
  if (argc >= 4 && !strcmp(argv[1], "rss"))
    return rss(argv[2], argv + 3);
  (void)fputs(usage, stderr);
  return 2;
}
