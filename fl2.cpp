// fl2 - a line filter: for each input line "XXn" write the number of x with
// n < x <= 2n for which n*x is divisible by x - n, in wrapped 32-bit arithmetic.
//
// Input lines carry a two-character prefix (never examined) and a decimal
// number field. A line longer than nine characters ends the run; so does the
// end of the input. The exit status is always 0 and nothing but counts is
// ever written.

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// The count
//
// For n >= 1 the candidate x = n + d, 1 <= d <= n, gives n*x = n^2 + n*d, so
//
//   func(n) = #{ d in [1, n] : d divides p(d) },  p(d) = wrap(n^2 + n*d),
//
// where wrap() reduces modulo 2^32 into [-2^31, 2^31) and "divides" means a
// zero truncating remainder. The obvious loop costs n divisions; the methods
// below give the same count, bit for bit, in a fixed number of cheap steps.
//
// 1. No wrap (n <= 32767, so n^2 + n*d <= 2n^2 < 2^31). Then p(d) == n^2
//    (mod d), so d counts iff d | n^2, and the count is the number of
//    divisors of n^2 that are at most n. The divisors of n^2 pair up as
//    (e, n^2/e) around n, so with n = prod q^a that is (tau(n^2) + 1) / 2,
//    tau(n^2) = prod (2a + 1). Trial division by the primes up to 181.
//
// 2. Small d (d <= D): test every candidate. |p| <= 2^31 and d are exact as
//    doubles, and if d does not divide p the quotient p/d lies at least 1/d
//    from every integer while its rounding error is at most
//    2^-52 * |p/d| <= 2^-21 / d; so the rounded double quotient is an
//    integer exactly when d | p. Vectorised, no integer division.
//
// 3. Large d (D < d <= n): enumerate the quotient instead. d counts iff
//    p(d) = d*t for an integer t, and then |t| = |p|/d <= 2^31/(D+1) = T.
//    Conversely, for an integer t,
//
//      d*t == n^2 + n*d (mod 2^32)  and  -2^31 <= d*t < 2^31
//
//    says exactly that d*t is the wrapped value p(d); the congruence is
//
//      d*m == c (mod 2^32),  m = n - t,  c = -n^2 mod 2^32.
//
//    Write m = 2^j * u with u odd. A solution needs 2^j | c, and then
//    d == d0 = (c / 2^j) * u^-1 (mod 2^(32-j)); u^-1 mod 2^32 takes three
//    Newton steps x <- x*(2 - u*x) from x = 3u ^ 2, which is right to 5 bits.
//    Every d has one p(d) and so at most one t: summing over t counts each d
//    once. For j <= 7 the modulus 2^(32-j) >= 2^25 exceeds n, so d0 is the
//    only candidate and is checked directly (vectorised over t for each j).
//    For j >= 8 (one t in 256) the d == d0 in (D, min(n, 2^31/|t|)] are
//    counted with two shifts. m = 0 cannot occur: n > 2D > T >= t.
//
// Steps 2 and 3 cost about D + 2T vector steps. Measured for n = 9999999 on
// an AMD Zen 5 with g++ 12, D = 2^14, 2^15, 2^16, 2^17 took 70, 38, 30 and
// 39 us, hence D = 2^16; for n <= 2D step 2 alone is as cheap.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(FL2_NO_CLONES)
// One copy of the hot loops per instruction set, chosen when the program
// loads: AVX-512 and AVX2 where the CPU has them, baseline x86-64 otherwise.
// FL2_NO_CLONES builds one copy for the compiler's target, so that each
// copy can be tested on any machine.
#define FL2_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define FL2_CLONES
#endif

static constexpr uint32_t direct_limit = 1u << 16; // D
static constexpr uint32_t fast_limit = 1u << 24;   // the large-d step needs n < 2^25

// The odd primes up to 181 = floor(sqrt(32767)), and for each prime q its
// inverse mod 2^32 and floor((2^32 - 1) / q): for odd q, q divides n iff
// n * q^-1 mod 2^32 <= (2^32 - 1) / q, and then that product is n / q. So the
// factorisation below needs no division instruction.
static constexpr uint32_t odd_primes[] = {3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,
                                          41,  43,  47,  53,  59,  61,  67,  71,  73,  79,  83,
                                          89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139,
                                          149, 151, 157, 163, 167, 173, 179, 181};
static constexpr size_t odd_prime_count = sizeof odd_primes / sizeof odd_primes[0];

// u^-1 mod 2^32 for odd u: 3u ^ 2 is right to 5 bits, and each Newton step
// x <- x*(2 - u*x) doubles that.
static constexpr uint32_t inverse(uint32_t u)
{
  uint32_t x = (3 * u) ^ 2;
  x *= 2 - u * x;
  x *= 2 - u * x;
  x *= 2 - u * x;
  return x;
}

static constexpr auto prime_inverses = [] {
  std::array<uint32_t, odd_prime_count> a{};
  for (size_t i = 0; i < odd_prime_count; ++i)
    a[i] = inverse(odd_primes[i]);
  return a;
}();

static constexpr auto prime_limits = [] {
  std::array<uint32_t, odd_prime_count> a{};
  for (size_t i = 0; i < odd_prime_count; ++i)
    a[i] = 0xffffffffu / odd_primes[i];
  return a;
}();

// Number of divisors of n^2 that are at most n; exact for 1 <= n <= 32767.
// O(pi(sqrt n)) multiplications.
static int32_t divisors_of_square_up_to(uint32_t n)
{
  const int twos = std::countr_zero(n);
  n >>= twos;
  uint32_t tau = 2 * static_cast<uint32_t>(twos) + 1;
  for (size_t i = 0; i < odd_prime_count && odd_primes[i] * odd_primes[i] <= n; ++i) {
    uint32_t a = 0;
    for (uint32_t q; (q = n * prime_inverses[i]) <= prime_limits[i]; n = q)
      ++a;
    tau *= 2 * a + 1;
  }
  if (n > 1)
    tau *= 3;
  return static_cast<int32_t>((tau + 1) / 2);
}

// Number of d in [1, m] that divide wrap(n^2 + n*d); exact for m <= n < 2^31.
// O(m) vector steps.
FL2_CLONES static int32_t count_small_d(uint32_t n, int32_t m)
{
  const uint32_t square = n * n;
  int32_t count = 0;
  for (int32_t d = 1; d <= m; ++d) {
    const auto p = static_cast<int32_t>(square + n * static_cast<uint32_t>(d));
    const double q = static_cast<double>(p) / static_cast<double>(d);
    count += q == static_cast<double>(static_cast<int32_t>(q));
  }
  return count;
}

// Number of d in (lo, n] with d*t == wrap(n^2 + n*d), summed over
// t = t0, t0 + 2^(j+1), ... <= t_max, where each n - t is 2^j times an odd
// number, j <= 7, 2^j | c = -n^2, n < 2^25 and |t| < 2^31. O(number of t)
// vector steps.
FL2_CLONES static int32_t count_single(uint32_t n, uint32_t c, int j, int32_t t0, int32_t t_max,
                                       uint32_t lo)
{
  const uint32_t cj = c >> j;
  const uint32_t mask = 0xffffffffu >> j;
  const int32_t step = 2 << j;
  const int32_t steps = (t_max - t0) / step;
  int32_t count = 0;
  for (int32_t k = 0; k <= steps; ++k) {
    const int32_t t = t0 + k * step;
    const uint32_t d = (cj * inverse((n - static_cast<uint32_t>(t)) >> j)) & mask;
    const int64_t p = int64_t{static_cast<int32_t>(d)} * t;
    count += (d > lo) & (d <= n) & (p >= INT32_MIN) & (p <= INT32_MAX);
  }
  return count;
}

// Number of d in (lo, n] that divide wrap(n^2 + n*d), for 2^31/lo < n < 2^25.
// O(2^31 / lo) steps.
static int32_t count_large_d(uint32_t n, uint32_t lo)
{
  const uint32_t c = 0u - n * n;
  // Largest j <= 31 with 2^j | c; every j compared with it is at most 31.
  const int cz = c == 0 ? 31 : std::countr_zero(c);
  const auto t_max = static_cast<int32_t>((uint64_t{1} << 31) / (uint64_t{lo} + 1));
  int32_t count = 0;

  // n - t = 2^j * odd with j <= 7: one candidate each.
  for (int j = 0; j <= 7 && j <= cz; ++j) {
    const uint32_t step = 2u << j;
    const int32_t t0 =
        -t_max + static_cast<int32_t>((n + (1u << j) + static_cast<uint32_t>(t_max)) & (step - 1));
    if (t0 <= t_max)
      count += count_single(n, c, j, t0, t_max, lo);
  }
  if (cz < 8)
    return count;

  // n - t a multiple of 256: a residue class of d, counted in O(1).
  const int32_t t0 = -t_max + static_cast<int32_t>((n + static_cast<uint32_t>(t_max)) & 255u);
  for (int32_t t = t0; t <= t_max; t += 256) {
    int64_t hi = n;
    if (t > 0)
      hi = std::min<int64_t>(hi, INT32_MAX / t);
    else if (t < 0)
      hi = std::min<int64_t>(hi, (int64_t{1} << 31) / -int64_t{t});
    if (hi <= lo)
      continue;
    const uint32_t m = n - static_cast<uint32_t>(t); // > 0, as n > 2^31/lo >= t
    const int j = std::countr_zero(m);
    if (j > cz)
      continue;
    const int bits = 32 - j;
    const auto d0 =
        static_cast<int64_t>(((uint64_t{c} >> j) * inverse(m >> j)) & ((uint64_t{1} << bits) - 1));
    count += static_cast<int32_t>(((hi - d0) >> bits) - ((int64_t{lo} - d0) >> bits));
  }
  return count;
}

// Returns the number of d in [1, n] for which d divides wrap(n*n + n*d), the
// remainder being the truncating one; 0 for n <= 0. That is the number of x in
// (n, 2n] with n*x divisible by x - n in wrapped signed 32-bit arithmetic.
// O(sqrt n) for n <= 32767, O(n) up to 2^17, about 2^17 steps up to 2^24;
// larger n (never read from a line) fall back to the O(n) candidate loop.
int32_t func(int32_t n)
{
  if (n <= 0)
    return 0;
  const auto un = static_cast<uint32_t>(n);
  if (un <= 32767)
    return divisors_of_square_up_to(un);
  if (un <= 2 * direct_limit)
    return count_small_d(un, n);
  if (un < fast_limit)
    return count_small_d(un, static_cast<int32_t>(direct_limit)) + count_large_d(un, direct_limit);

  uint32_t p = (un + 1) * un;
  int32_t count = 1;
  for (uint32_t d = 2; d <= un; ++d) {
    p += un;
    if (static_cast<int32_t>(p) % static_cast<int32_t>(d) == 0)
      ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Input and output
//
// Answers are gathered in a buffer and written in large pieces, but never held
// back from a caller who waits for them: everything written so far goes out
// before each read(2) of standard input, the only call that can wait for the
// caller. A caller that writes a line (or a line and the start of the next)
// and waits therefore always gets its answer, and a person at a terminal sees
// each answer at once. On input already at hand, answers also go out when the
// buffer fills and once about a millisecond of work has passed, so that a
// consumer of a large file sees steady output.
//
// Standard input and output are used as the process receives them. No signal
// is handled: a write to a pipe whose reader has gone raises SIGPIPE.

static char in_buf[1 << 16];
static size_t in_pos, in_end;
static bool in_done; // end of input, or a read error, which counts as one

static char out_buf[1 << 16];
static size_t out_len;
static bool out_failed; // once a write fails, nothing more is written

static timespec last_flush;

// Waits until fd is ready for `events`; for descriptors handed over in
// non-blocking mode, which would otherwise fail with EAGAIN.
static void await_fd(int fd, short events)
{
  pollfd p{fd, events, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes out everything buffered. A failed write leaves standard output
// failed for the rest of the run; what was buffered is dropped.
static void flush_out()
{
  size_t done = 0;
  while (done < out_len && !out_failed) {
    const ssize_t w = write(1, out_buf + done, out_len - done);
    if (w > 0)
      done += static_cast<size_t>(w);
    else if (w < 0 && errno == EAGAIN)
      await_fd(1, POLLOUT);
    else if (!(w < 0 && errno == EINTR))
      out_failed = true;
  }
  out_len = 0;
  clock_gettime(CLOCK_MONOTONIC, &last_flush);
}

// Refills the input buffer; false at the end of the input or on a read error.
static bool fill_in()
{
  if (in_done)
    return false;
  flush_out(); // the read may wait: nothing may be held back meanwhile
  for (;;) {
    const ssize_t r = read(0, in_buf, sizeof in_buf);
    if (r > 0) {
      in_pos = 0;
      in_end = static_cast<size_t>(r);
      return true;
    }
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0 && errno == EAGAIN) {
      await_fd(0, POLLIN);
      continue;
    }
    in_done = true;
    return false;
  }
}

// Reads the next line into line[0..9], NUL-terminated, by the rules of
// std::istream::getline(line, 10): the newline is consumed and not stored; a
// line of exactly nine characters is accepted; a tenth character fails the
// read; the end of the input after at least one character ends a last line;
// the end of the input before any character fails the read. Returns the
// line's length, or -1 when the read fails.
static int read_line(char (&line)[10])
{
  // Common case: the whole line and its newline are in the buffer.
  const size_t avail = in_end - in_pos;
  const char* start = in_buf + in_pos;
  if (const void* nl = memchr(start, '\n', std::min<size_t>(avail, 10))) {
    const auto len = static_cast<size_t>(static_cast<const char*>(nl) - start);
    // Copying a fixed ten bytes where there are ten is a pair of moves.
    if (avail >= 10)
      memcpy(line, start, 10);
    else
      memcpy(line, start, len);
    line[len] = '\0';
    in_pos += len + 1;
    return static_cast<int>(len);
  }
  if (avail >= 10)
    return -1; // ten characters and no newline

  int len = 0;
  for (;;) {
    if (in_pos == in_end && !fill_in())
      break;
    const char ch = in_buf[in_pos];
    if (ch == '\n') {
      ++in_pos;
      line[len] = '\0';
      return len;
    }
    if (len == 9)
      return -1;
    line[len++] = ch;
    ++in_pos;
  }
  line[len] = '\0';
  return len > 0 ? len : -1;
}

// Appends the decimal digits of v >= 0 and a newline to the output buffer.
static void put_count(int32_t v)
{
  if (out_failed)
    return;
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\n';
  auto u = static_cast<uint32_t>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  const auto len = static_cast<size_t>(digits + sizeof digits - p);
  memcpy(out_buf + out_len, p, len);
  out_len += len;
}

// True once about a millisecond has passed since the last flush.
static bool flush_due()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long ns =
      (now.tv_sec - last_flush.tv_sec) * 1000000000L + (now.tv_nsec - last_flush.tv_nsec);
  return ns >= 1000000;
}

int main()
{
  // Room for nine characters and the terminator.
  char line[10];
  clock_gettime(CLOCK_MONOTONIC, &last_flush);
  unsigned since_clock = 0;

  for (int len; (len = read_line(line)) >= 0;) {
    // The number field starts at the third character; a line shorter than
    // the prefix has an empty one (and the buffer holds nothing of it).
    const int32_t n = len < 2 ? 0 : static_cast<int32_t>(std::strtol(line + 2, nullptr, 10));
    put_count(func(n));

    // Reading the clock costs about as much as a small line: look at it
    // after every line that took real work, else after every 32.
    const bool look = n > 32767 || ++since_clock == 32;
    if (look)
      since_clock = 0;
    if (out_len > sizeof out_buf - 16 || (look && flush_due()))
      flush_out();
  }
  flush_out();
  return 0;
}
