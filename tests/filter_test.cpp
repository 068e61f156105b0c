// The line rules, the process faults and the interactivity of fl2, each
// checked on the built binary: stdout bytes, stderr and the exit status.

#include "line_cases.hpp"
#include "run.hpp"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <pty.h>
#include <random>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>

using namespace fl2test;
using namespace std::string_literals;

namespace {

void expect_run(const Case& c, const Options& o = {})
{
  const Result r = run(c.in, o);
  EXPECT_EQ(escaped(r.out), escaped(c.out)) << c.what << "; input \"" << escaped(c.in) << '"';
  EXPECT_EQ(r.err, "") << c.what;
  EXPECT_TRUE(r.exited0()) << c.what << "; wait status " << r.status;
}

TEST(LineRules, Table)
{
  for (const auto& c : line_cases)
    expect_run(c);
}

TEST(LineRules, ManyLinesInOneRun)
{
  // Crosses every internal buffer boundary with lines of every length.
  std::string in;
  std::string out;
  for (int i = 0; i < 200000; ++i) {
    static const char* const lines[] = {"ab12\n", "x\n", "ab0000012\n", "\n", "ab+6\r\n", "ab-5\n"};
    static const char* const counts[] = {"8\n", "0\n", "8\n", "0\n", "5\n", "0\n"};
    in += lines[i % 6];
    out += counts[i % 6];
  }
  const Result r = run(in);
  EXPECT_TRUE(r.out == out) << "outputs differ; sizes " << r.out.size() << " and " << out.size();
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0());
}

TEST(Process, ArgumentsAreIgnored)
{
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"--version"}, {"-"}, {"/nonexistent"}, {"ab12", "x", ""}}) {
    Options o;
    o.args = args;
    expect_run({"arguments", "ab12\nab6\n", "8\n5\n"}, o);
  }
}

TEST(Process, LocaleIsIgnored)
{
  std::vector<std::string> locales{"C",           "POSIX",       "C.UTF-8",
                                   "de_DE.UTF-8", "fr_FR.UTF-8", "no_such_locale"};
  // Whatever else this machine has installed.
  Options list;
  list.binary = "/usr/bin/locale";
  list.of_this_build = false;
  list.args = {"-a"};
  std::istringstream names(run("", list).out);
  for (std::string name; std::getline(names, name);)
    locales.push_back(name);
  for (const auto& loc : locales) {
    Options o;
    o.env = {"LC_ALL=" + loc, "LANG=" + loc, "LC_NUMERIC=" + loc, "LC_CTYPE=" + loc};
    expect_run({loc.c_str(),
                "ab1234567\nab 65536\nab\xa0"
                "12\n",
                "10\n32769\n0\n"},
               o);
  }
}

// Input large enough that a child which stopped reading could not take it all.
std::string big_input()
{
  std::string in;
  for (int i = 0; i < 100000; ++i)
    in += "ab" + std::to_string(i % 50) + "\n";
  return in;
}

TEST(Process, FailedWritesDoNotEndTheLoop)
{
  for (const Out out : {Out::full, Out::closed}) {
    Options o;
    o.out = out;
    const Result r = run(big_input(), o);
    const char* what = out == Out::full ? "stdout on /dev/full" : "stdout closed";
    EXPECT_EQ(r.err, "") << what;
    EXPECT_TRUE(r.exited0()) << what << "; wait status " << r.status;
    EXPECT_TRUE(r.all_input_taken) << what << ": the input must still be read to its end";
  }
}

TEST(Process, UnreadableInputEndsQuietly)
{
  for (const In in : {In::closed, In::directory}) {
    Options o;
    o.in = in;
    const Result r = run("", o);
    const char* what = in == In::closed ? "stdin closed" : "stdin a directory";
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err, "") << what;
    EXPECT_TRUE(r.exited0()) << what << "; wait status " << r.status;
  }
}

TEST(Process, InputFromRegularFile)
{
  const int fd = file_with("ab12\nab6\nab24");
  Child c = spawn({}, fd);
  close(fd);
  const Result r = finish(c, "", std::chrono::seconds(60));
  EXPECT_EQ(r.out, "8\n5\n11\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0());
}

// At an overlong line, a seekable input is left just past the nine
// characters that a getline loop takes of it, wherever the line lies, so that
// the next command on the same file (`{ fl2; cat; } <file`) reads on from
// there; at the end of the input, the offset is the file's end.
TEST(Process, SeekableInputLeftWhereTheRunStopped)
{
  const std::string overlong[] = {"ab12345678", "ab" + std::string(100, '7'), "0123456789abc"};
  // Where the overlong line starts: in the first chunk, across a chunk's and
  // a batch's end, across the first read's end (256 KiB), and far on.
  const size_t places[] = {0, 5, 60, 4093, 262140, 262149, 1000003};
  for (const std::string& line : overlong)
    for (const size_t at : places)
      for (const bool last : {false, true}) {
        // Lines "ab1" (4 bytes each), and one shorter or longer to reach `at`.
        std::string in;
        size_t answers = 0;
        while (in.size() + 4 <= at && (at - in.size() - 4) % 4 != 1) {
          in += "ab1\n";
          ++answers;
        }
        for (; in.size() < at; ++answers)
          in += at - in.size() >= 5 ? "ab11\n" : at - in.size() == 4 ? "ab1\n" : "ab\n";
        ASSERT_EQ(in.size(), at);
        in += line;
        if (!last)
          in += "\nab6\nrest\n";
        const int fd = file_with(in);
        Child c = spawn({}, fd);
        const Result r = finish(c, "", std::chrono::seconds(60));
        const std::string what = "overlong line of " + std::to_string(line.size()) + " at " +
                                 std::to_string(at) + (last ? ", last" : "");
        EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), answers)
            << what;
        EXPECT_EQ(r.err, "") << what;
        EXPECT_TRUE(r.exited0()) << what << "; wait status " << r.status;
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(at + 9)) << what;
        close(fd);
      }
  const int fd = file_with("ab12\nab6\n");
  const Result r = finish(spawn({}, fd), "", std::chrono::seconds(60));
  EXPECT_EQ(r.out, "8\n5\n");
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 9) << "at the end of the input";
  close(fd);
}

// Pipes on either side are widened to 1 MiB at start-up, as far as the user
// may, so that fl2 and its neighbours take turns at larger pieces; a wider
// pipe is left as it is, and the answers are the same.
TEST(Process, PipesAreWidened)
{
  // What this user may set is bounded by pipe-max-size and a quota, unless
  // the process may pass them.
  const auto may_have = [](int size) {
    int p[2];
    check(pipe2(p, O_CLOEXEC) == 0, "pipe");
    const bool ok = fcntl(p[1], F_SETPIPE_SZ, size) >= 0;
    close(p[0]);
    close(p[1]);
    return ok;
  };
  int widest = 1 << 20;
  while (widest > 4096 && !may_have(widest))
    widest /= 2;
  for (const int before : {1 << 12, 1 << 16, 1 << 21}) {
    if (!may_have(before)) {
      std::cout << "not tried: a pipe of " << before << " bytes, which this user may not make\n";
      continue;
    }
    int in[2];
    int out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(in[1], F_SETPIPE_SZ, before), before);
    ASSERT_EQ(fcntl(out[1], F_SETPIPE_SZ, before), before);
    Child c = spawn({}, in[0], out[1]);
    close(out[1]);
    c.in = in[1];
    c.out = dup(out[0]); // out[0] and in[0] stay open to ask the sizes after
    for (const int fd : {c.in, c.out})
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const Result r = finish(c, "ab12\nab6\n", std::chrono::seconds(60));
    EXPECT_EQ(r.out, "8\n5\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.exited0()) << "wait status " << r.status;
    const int want = std::max(before, widest);
    EXPECT_EQ(fcntl(in[0], F_GETPIPE_SZ), want) << "input pipe of " << before << " bytes";
    EXPECT_EQ(fcntl(out[0], F_GETPIPE_SZ), want) << "output pipe of " << before << " bytes";
    close(in[0]);
    close(out[0]);
  }
}

// Descriptors handed over in non-blocking mode: a read with nothing there yet
// and a write to a full pipe fail with EAGAIN, which must mean "wait", not the
// end of the input or a failed output.
TEST(Process, NonBlockingInputIsWaitedFor)
{
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
  fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
  Child c = spawn({}, p[0]);
  close(p[0]);
  c.in = p[1];
  std::string out;
  put(c.in, "ab12\n");
  ASSERT_TRUE(await(c.out, out, 2, answer_wait)) << "no answer; have \"" << escaped(out) << '"';
  // The rest is written once fl2 sleeps, having found the pipe empty (or
  // ends, having taken that for the end of the input).
  const auto deadline = std::chrono::steady_clock::now() + answer_wait;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(c.pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t paren = line.rfind(')');
    if (paren == std::string::npos || line.compare(paren, 3, ") R") != 0 ||
        std::chrono::steady_clock::now() > deadline)
      break;
    usleep(1000);
  }
  const Result r = finish(c, "ab6\nab24", answer_wait);
  EXPECT_EQ(out + r.out, "8\n5\n11\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0()) << "wait status " << r.status;
}

TEST(Process, NonBlockingOutputIsWaitedFor)
{
  std::string in;
  std::string want;
  for (int i = 0; i < 400000; ++i) {
    in += "ab12\nab6\n";
    want += "8\n5\n";
  }
  const int fd = file_with(in);
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
  // As wide as fl2 would make it, so that its size stays what it is now.
  for (int want_size = 1 << 20; want_size > 4096; want_size /= 2)
    if (fcntl(p[1], F_SETPIPE_SZ, want_size) >= 0)
      break;
  Child c = spawn({}, fd, p[1]);
  close(fd);
  close(p[1]);
  fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
  // Nothing is read until the pipe takes no more (its pages are not always
  // filled to the last byte), so that a write of fl2 finds it full; the
  // answers, 1.6 MB, are more than it holds.
  const int size = fcntl(p[0], F_GETPIPE_SZ);
  ASSERT_GT(size, 0);
  ASSERT_LT(static_cast<size_t>(size), want.size());
  const auto deadline = std::chrono::steady_clock::now() + answer_wait;
  int queued = 0;
  for (int steady = 0; steady < 50 && std::chrono::steady_clock::now() < deadline;) {
    const int had = queued;
    ASSERT_EQ(ioctl(p[0], FIONREAD, &queued), 0);
    steady = queued > size / 2 && queued == had ? steady + 1 : 0;
    usleep(1000);
  }
  EXPECT_GT(queued, size / 2) << "the pipe did not fill";
  c.out = p[0];
  const Result r = finish(c, "", answer_wait);
  EXPECT_TRUE(r.out == want) << "outputs differ; sizes " << r.out.size() << " and " << want.size();
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0()) << "wait status " << r.status;
}

TEST(Process, BrokenPipeEndsTheProcessBySignal)
{
  Options o;
  o.out = Out::no_reader;
  const Result r = run(big_input(), o);
  EXPECT_TRUE(r.killed_by(SIGPIPE)) << "wait status " << r.status;
  EXPECT_EQ(r.err, "");
}

TEST(Process, ReaderLeavingMidStreamEndsTheProcessBySignal)
{
  Child c = spawn({});
  put(c.in, "ab12\n");
  std::string out;
  ASSERT_TRUE(await(c.out, out, 2, answer_wait));
  EXPECT_EQ(out, "8\n");
  close(c.out);
  c.out = -1;
  const Result r = finish(c, "ab6\nab6\n", std::chrono::seconds(60));
  EXPECT_TRUE(r.killed_by(SIGPIPE)) << "wait status " << r.status;
  EXPECT_EQ(r.err, "");
}

// A caller that writes a line and waits for its answer must get it before it
// writes more; each step times out instead of hanging.
TEST(Interactive, ThroughPipes)
{
  const std::pair<std::string, std::string> steps[] = {
      {"ab12\n", "8\n"}, {"ab6\n", "5\n"}, {"ab12\nab", "8\n"}, {"6\n", "5\n"},
      {"\n", "0\n"},     {"ab2", ""},      {"4\n", "11\n"},     {"ab65536\n", "32769\n"},
  };
  Child c = spawn({});
  std::string out;
  std::string want;
  for (const auto& [line, answer] : steps) {
    put(c.in, line);
    want += answer;
    ASSERT_TRUE(await(c.out, out, want.size(), answer_wait))
        << "no answer to \"" << escaped(line) << "\"; have \"" << escaped(out) << '"';
    EXPECT_EQ(out, want);
  }
  const Result r = finish(c, "ab24", answer_wait);
  EXPECT_EQ(out + r.out, want + "11\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0());
}

TEST(Interactive, ThroughATerminal)
{
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios t;
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO); // only fl2's own output comes back
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
  Child c = spawn({}, slave, slave);
  close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  std::string out;
  std::string want;
  for (const auto& [line, answer] :
       {std::pair{"ab12\n", "8\r\n"}, std::pair{"ab6\n", "5\r\n"}, std::pair{"ab24\n", "11\r\n"}}) {
    put(master, line);
    want += answer;
    ASSERT_TRUE(await(master, out, want.size(), answer_wait))
        << "no answer to \"" << escaped(line) << "\"; have \"" << escaped(out) << '"';
    EXPECT_EQ(out, want);
  }
  put(master, "\x04"); // end of input at the terminal
  const Result r = finish(c, "", answer_wait);
  close(master);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0()) << r.status;
}

} // namespace

namespace {

// Output through the buffer must equal, byte for byte, that of the reference
// filter, which flushes every line: on a large stream of mixed lines.
TEST(Batch, LargeInputMatchesReferenceFilter)
{
  std::mt19937 rng(4242);
  const char* const prefixes[] = {"ab", "  ", "12", "-+", "\t\t", "\xff\xfe"};
  const char* const tails[] = {"", "", "", "\r", "x", " 7"};
  std::string in;
  for (int i = 0; i < 300000; ++i) {
    const unsigned kind = rng() % 100;
    if (kind == 0) {
      in += rng() % 2 ? "\n" : "z\n";
      continue;
    }
    // The reference takes milliseconds on a large n: a few of those only.
    long n = kind < 99 ? static_cast<long>(rng() % 2000) - 100 : static_cast<long>(rng() % 40000);
    if (i % 15000 == 0)
      n = static_cast<long>(rng() % 10000000);
    std::string field = std::to_string(n) + tails[rng() % 6];
    in += prefixes[rng() % 6] + field.substr(0, 7) + "\n";
  }
  const Result mine = run(in);
  Options ref;
  ref.binary = FL2_REFERENCE;
  const Result theirs = run(in, ref);
  ASSERT_TRUE(theirs.exited0());
  EXPECT_TRUE(mine.out == theirs.out)
      << "outputs differ; sizes " << mine.out.size() << " and " << theirs.out.size();
  EXPECT_EQ(mine.err, "");
  EXPECT_TRUE(mine.exited0());
}

// Input that is all at hand (a regular file) with a lot of work in it: the
// first answers must come out long before the last are done, and each write
// must hold about a millisecond of work, not a whole batch of lines, however
// slow the copy of the count. A build with the answer table answers these at
// once, so there the computing fl2 that made the table is run. Standard
// output is a SOCK_SEQPACKET socket, on which each write of fl2 arrives as a
// message of its own, so that what a write held does not depend on when the
// test gets to read: through a pipe, a reader kept from running for the few
// tens of milliseconds that the work takes, as on a loaded machine, would
// find every answer there at once.
//
// The time a line takes is estimated from the writes themselves, as the
// least time between two writes (stamped by the kernel as they are made) per
// answer in the second: a machine busy with other work only lengthens those
// times, and a write after such a delay holds fewer answers, not more. Without a look at the clock
// inside a batch, every write holds a whole batch (about 200 of these lines), which takes well over
// the 2 ms allowed here wherever a line takes more than 10 us (the portable loops, the vector ones,
// any sanitizer build).
TEST(Batch, SlowBatchShowsSteadyOutput)
{
  Options computing;
#ifdef FL2_COMPUTE_BINARY
  computing.binary = FL2_COMPUTE_BINARY;
#endif
  std::string in;
  for (int i = 0; i < 6000; ++i)
    in += "ab9999999\n";
  const int fd = file_with(in);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv), 0);
  // Each write stamped with the time it was made, whenever the test reads it;
  // where the kernel cannot stamp them (qemu-user does not pass the option
  // on), the time the test reads it, which a late read only makes the
  // estimate below more lenient.
  const int on = 1;
  const bool stamped = setsockopt(sv[0], SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
  Child c = spawn(computing, fd, sv[1]);
  close(fd);
  close(sv[1]);

  // Every write, in order, until fl2 closes its end; fl2 writes 64 KiB at
  // most at a time.
  std::vector<std::string> writes;
  std::vector<double> sent_us; // when each write was made, in microseconds
  std::vector<char> buf(size_t{1} << 17);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    ASSERT_GT(left.count(), 0) << "no end of output in 120 s";
    pollfd p{sv[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
      continue;
    iovec iov{buf.data(), buf.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t r = recvmsg(sv[0], &m, MSG_TRUNC);
    if (r < 0 && errno == EINTR)
      continue;
    ASSERT_GE(r, 0) << std::strerror(errno);
    if (r == 0)
      break;
    ASSERT_LE(static_cast<size_t>(r), buf.size()) << "a write larger than any fl2 makes";
    writes.emplace_back(buf.data(), static_cast<size_t>(r));
    timespec ts;
    if (stamped) {
      const cmsghdr* const c = CMSG_FIRSTHDR(&m);
      ASSERT_TRUE(c != nullptr && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
          << "no time stamp on a write";
      memcpy(&ts, CMSG_DATA(c), sizeof ts);
    } else {
      clock_gettime(CLOCK_REALTIME, &ts);
    }
    sent_us.push_back(static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3);
  }
  close(sv[0]);
  const Result r = finish(c, "", std::chrono::seconds(120));
  ASSERT_FALSE(writes.empty());
  const auto first_answers = std::count(writes[0].begin(), writes[0].end(), '\n');
  // Held back until the end, all 6000 would come in one write.
  EXPECT_LT(first_answers, 6000) << "the first write held all " << first_answers << " answers, of "
                                 << writes.size() << " writes";
  const auto answers_in = [&](size_t i) {
    return static_cast<double>(std::count(writes[i].begin(), writes[i].end(), '\n'));
  };
  double line_us = 1e9; // the least time per answer between two writes
  for (size_t i = 1; i < writes.size(); ++i)
    if (answers_in(i) > 0)
      line_us = std::min(line_us, (sent_us[i] - sent_us[i - 1]) / answers_in(i));
  const double most = 2000 / line_us + 1;
  for (size_t i = 0; i < writes.size(); ++i)
    if (answers_in(i) > most) {
      ADD_FAILURE() << "write " << i << " of " << writes.size() << " held " << answers_in(i)
                    << " answers, more than 2 ms of work at " << line_us << " us a line";
      break;
    }
  std::string all;
  for (int i = 0; i < 6000; ++i)
    all += "12\n";
  std::string got;
  for (const auto& w : writes)
    got += w;
  EXPECT_TRUE(got == all);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0());
}

} // namespace
