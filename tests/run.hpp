// Drives the built fl2 binary through its real interface: the process is
// spawned with pipes (or with a closed, full or odd descriptor in their place),
// fed its input, and its stdout bytes, stderr bytes and wait status collected.
#pragma once

#include "model.hpp" // escaped

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef FL2_BINARY
#error "FL2_BINARY must name the binary under test"
#endif

namespace fl2test {

// The words put before a program of this build to start it: where the tests
// of a cross build run under an emulator, fl2 must run under it too, as no
// binfmt_misc entry need hand it there by itself.
inline std::vector<std::string> emulator()
{
#ifdef FL2_EMULATOR
  return {FL2_EMULATOR};
#else
  return {};
#endif
}

// The time limits below are for a hang only; under an emulator, which runs
// fl2 and the tests 10 to 40 times slower (and more on a loaded machine),
// each is this many times longer.
#ifdef FL2_EMULATOR
constexpr int hang_limit_factor = 10;
#else
constexpr int hang_limit_factor = 1;
#endif

// FL2_TEST_BINARY, when set, names the fl2 under test instead of this
// build's: the package's tests run the installed /usr/bin/fl2.
inline const char* binary_under_test()
{
  const char* b = std::getenv("FL2_TEST_BINARY");
  return b != nullptr && *b != '\0' ? b : FL2_BINARY;
}

enum class In { pipe, closed, directory };
enum class Out { pipe, closed, full, no_reader };

struct Options {
  const char* binary = binary_under_test();
  bool of_this_build = true; // started through the emulator(), if there is one
  In in = In::pipe;
  Out out = Out::pipe;
  std::vector<std::string> args;     // after argv[0]
  std::vector<std::string> env;      // NAME=value, added to the test's environment
  std::chrono::seconds timeout{120}; // a hang becomes a failure, not a stuck CI
};

struct Result {
  std::string out;
  std::string err;
  int status = -1;              // raw wait status
  bool all_input_taken = false; // every input byte went into the pipe
  bool timed_out = false;
  bool runaway = false; // wrote more than any test expects; killed

  bool exited0() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  bool killed_by(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
};

inline void check(bool ok, const char* what)
{
  if (!ok)
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A spawned fl2 with the parent's ends of its pipes (-1 where there is none).
struct Child {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

inline Child spawn(const Options& o, int stdin_fd = -1, int stdout_fd = -1)
{
  // The test must survive writing to a child that has gone.
  (void)signal(SIGPIPE, SIG_IGN);

  int inp[2] = {-1, -1};
  int outp[2] = {-1, -1};
  int errp[2];
  check(pipe2(errp, O_CLOEXEC) == 0, "pipe");
  if (stdin_fd < 0 && o.in == In::pipe)
    check(pipe2(inp, O_CLOEXEC) == 0, "pipe");
  if (stdout_fd < 0 && (o.out == Out::pipe || o.out == Out::no_reader))
    check(pipe2(outp, O_CLOEXEC) == 0, "pipe");

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (stdin_fd >= 0)
    posix_spawn_file_actions_adddup2(&fa, stdin_fd, 0);
  else if (o.in == In::pipe)
    posix_spawn_file_actions_adddup2(&fa, inp[0], 0);
  else if (o.in == In::closed)
    posix_spawn_file_actions_addclose(&fa, 0);
  else
    posix_spawn_file_actions_addopen(&fa, 0, "/", O_RDONLY | O_DIRECTORY, 0);

  if (stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&fa, stdout_fd, 1);
  else if (o.out == Out::pipe || o.out == Out::no_reader)
    posix_spawn_file_actions_adddup2(&fa, outp[1], 1);
  else if (o.out == Out::closed)
    posix_spawn_file_actions_addclose(&fa, 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/full", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, errp[1], 2);

  // CI may start the tests with SIGPIPE ignored; fl2 must see the default.
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  sigset_t def;
  sigset_t none;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&at, &def);
  posix_spawnattr_setsigmask(&at, &none);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e)
    envs.emplace_back(*e);
  for (const auto& e : o.env)
    envs.push_back(e);
  std::vector<char*> envp;
  envp.reserve(envs.size() + 1);
  for (auto& e : envs)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string bin = o.binary;
  std::vector<std::string> words;
  if (o.of_this_build)
    words = emulator();
  words.push_back(bin);
  words.insert(words.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);

  // posix_spawnp, so that the emulator may be named as a command; a name
  // with a slash, as every binary of the build has, is taken as it is.
  Child c;
  const int rc = posix_spawnp(&c.pid, words[0].c_str(), &fa, &at, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  if (rc != 0) {
    // These three, on a binary that the build made, mostly mean that a build
    // in the same tree is replacing it while the tests run.
    const bool replaced = rc == EACCES || rc == ETXTBSY || rc == ENOEXEC;
    errno = rc;
    check(false,
          ("posix_spawn " + words[0] + (replaced ? " (being rebuilt in this tree?)" : "")).c_str());
  }

  close(errp[1]);
  c.err = errp[0];
  if (inp[0] >= 0) {
    close(inp[0]);
    c.in = inp[1];
  }
  if (outp[1] >= 0) {
    close(outp[1]);
    if (o.out == Out::no_reader)
      close(outp[0]);
    else
      c.out = outp[0];
  }
  for (int fd : {c.in, c.out, c.err})
    if (fd >= 0)
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return c;
}

// Reads what is there without waiting, a megabyte at most; returns false at
// end of file.
inline bool drain(int fd, std::string& to)
{
  char buf[65536];
  for (int i = 0; i < 16; ++i) {
    const ssize_t r = read(fd, buf, sizeof buf);
    if (r > 0) {
      to.append(buf, static_cast<size_t>(r));
      continue;
    }
    if (r == 0)
      return false;
    if (errno == EINTR)
      continue;
    // EAGAIN: nothing more for now. EIO: a pseudo-terminal whose other side
    // closed.
    return errno == EAGAIN;
  }
  return true;
}

// No test expects more output than this; a child writing without end is
// killed rather than left to fill the memory.
constexpr size_t output_limit = size_t{1} << 29;

// One poll loop with a deadline: feeds the input, collects both outputs,
// then reaps the child. A child still alive at the deadline is killed.
inline Result finish(Child c, const std::string& input, std::chrono::seconds timeout)
{
  Result r;
  const auto deadline = std::chrono::steady_clock::now() + timeout * hang_limit_factor;
  size_t sent = 0;
  if (c.in >= 0 && input.empty()) {
    close(c.in);
    c.in = -1;
  }
  if (c.in < 0)
    r.all_input_taken = input.empty();
  while (c.in >= 0 || c.out >= 0 || c.err >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      break;
    }
    if (r.out.size() + r.err.size() > output_limit) {
      r.runaway = true;
      break;
    }
    pollfd p[3] = {{c.in, POLLOUT, 0}, {c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
    const int n = poll(p, 3, static_cast<int>(left.count()));
    if (n < 0 && errno != EINTR)
      check(false, "poll");
    if (c.in >= 0 && p[0].revents) {
      const ssize_t w = write(c.in, input.data() + sent, input.size() - sent);
      if (w > 0)
        sent += static_cast<size_t>(w);
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
        r.all_input_taken = sent == input.size();
        close(c.in);
        c.in = -1;
      }
    }
    if (c.out >= 0 && p[1].revents && !drain(c.out, r.out)) {
      close(c.out);
      c.out = -1;
    }
    if (c.err >= 0 && p[2].revents && !drain(c.err, r.err)) {
      close(c.err);
      c.err = -1;
    }
  }
  for (int fd : {c.in, c.out, c.err})
    if (fd >= 0)
      close(fd);
  if (r.timed_out || r.runaway)
    kill(c.pid, SIGKILL);
  while (waitpid(c.pid, &r.status, 0) < 0 && errno == EINTR) {
  }
  return r;
}

inline Result run(const std::string& input, const Options& o = {})
{
  return finish(spawn(o), input, o.timeout);
}

// How long a test waits for an answer that must come: only a hang should run
// into it. Generous, as a loaded machine, or a build with the sanitizers, can
// keep a process from running for seconds.
constexpr std::chrono::seconds answer_wait{60};

// Waits until `have` (which `fd` appends to) holds at least `want` bytes,
// or the deadline passes.
inline bool await(int fd, std::string& have, size_t want, std::chrono::milliseconds limit)
{
  const auto deadline = std::chrono::steady_clock::now() + limit * hang_limit_factor;
  while (have.size() < want) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) > 0 && !drain(fd, have) && have.size() < want)
      return false;
  }
  return true;
}

// Writes what a pipe takes of s; false once the reader has stopped reading.
inline bool offer(int fd, const std::string& s)
{
  size_t sent = 0;
  while (sent < s.size()) {
    const ssize_t w = write(fd, s.data() + sent, s.size() - sent);
    if (w > 0) {
      sent += static_cast<size_t>(w);
    } else if (errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

inline void put(int fd, const std::string& s)
{
  check(offer(fd, s), "write");
}

// An unlinked regular file holding `content`, open for reading at its start.
inline int file_with(const std::string& content)
{
  char path[] = "/tmp/fl2-test-XXXXXX";
  const int fd = mkstemp(path);
  check(fd >= 0, "mkstemp");
  unlink(path);
  put(fd, content);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// fl2's memory, read from /proc while it runs. The rusage that wait4 gives
// would not do: a child started by posix_spawn shares the test's memory until
// its exec, and the kernel counts that as the child's peak too.
struct Memory {
  long peak_kib = -1; // VmHWM: the whole peak resident set
  // RssAnon: memory of fl2's own (buffers, stack, heap). Unlike the whole
  // resident set it does not take in the pages of shared libraries' code
  // that the kernel maps around each page used, which change by hundreds of
  // KiB from one run to the next with where a library is loaded.
  long anon_kib = -1;
};

// Feeds `input` and collects the answers until `lines` of them are out, with
// standard input still open, so that fl2 waits for more; reads its memory
// then, ends the input, and reaps it. The result holds all of the output.
inline Result run_measured(const std::string& input, size_t lines, Memory& m,
                           std::chrono::seconds timeout = std::chrono::seconds(120))
{
  Child c = spawn({});
  const auto deadline = std::chrono::steady_clock::now() + timeout * hang_limit_factor;
  std::string out;
  size_t sent = 0;
  size_t answered = 0;
  while (answered < lines) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd p[2] = {{sent < input.size() ? c.in : -1, POLLOUT, 0}, {c.out, POLLIN, 0}};
    if (poll(p, 2, static_cast<int>(left.count())) <= 0)
      continue;
    if (p[0].revents != 0) {
      const ssize_t w = write(c.in, input.data() + sent, input.size() - sent);
      if (w > 0)
        sent += static_cast<size_t>(w);
    }
    if (p[1].revents != 0) {
      const size_t had = out.size();
      const bool open = drain(c.out, out);
      answered += static_cast<size_t>(
          std::count(out.begin() + static_cast<ptrdiff_t>(had), out.end(), '\n'));
      if (!open)
        break;
    }
  }
  std::ifstream status("/proc/" + std::to_string(c.pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      m.peak_kib = std::strtol(line.c_str() + 6, nullptr, 10);
    else if (line.rfind("RssAnon:", 0) == 0)
      m.anon_kib = std::strtol(line.c_str() + 8, nullptr, 10);
  Result r = finish(c, input.substr(sent), timeout);
  r.out.insert(0, out);
  return r;
}

} // namespace fl2test
