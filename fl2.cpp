// fl2 - a line filter: for each input line "XXn" write the number of x with
// n < x <= 2n for which n*x is divisible by x - n, in wrapped 32-bit arithmetic.
//
// A line is a two-character prefix (never examined) and a decimal number
// field; one longer than nine characters ends the run, as does the end of
// the input. The exit status is always 0, and nothing but counts is written.
// HACKING.md has the map of this file. Without FL2_PASS, the file holds what
// every target shares, and includes itself once for each target (a pass),
// compiled whole for that target's instruction set, in a namespace of its
// name. FL2_NO_MAIN leaves main out, for the tests and the table's maker.

#ifndef FL2_PASS

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

// ---------------------------------------------------------------------------
// Targets
//
// portable is plain C++, the reference. baseline is the architecture's
// 128-bit generic vectors (vector_size: SSE2 on x86-64, NEON on arm64,
// which has the plain primitives); avx2 and avx512 (AVX-512 F, BW, VBMI,
// VBMI2) are x86-64's. Each is built where the compiler can make it
// (FL2_HAVE_VECTOR for baseline, FL2_HAVE_AVX for the others; assumed for
// g++ and clang++), and the best the CPU has is chosen at start-up;
// FL2_TARGET pins one.
#define FL2_PORTABLE 0
#define FL2_BASELINE 1
#define FL2_AVX2 2
#define FL2_AVX512 3
enum class target : int { portable, baseline, avx2, avx512 };

#ifndef FL2_HAVE_VECTOR
// 32-bit x86 has no 128-bit vectors by default (SSE2 is an extension there).
#if (defined(__GNUC__) || defined(__clang__)) && (!defined(__i386__) || defined(__SSE2__))
#define FL2_HAVE_VECTOR 1
#else
#define FL2_HAVE_VECTOR 0
#endif
#endif
#if defined(__x86_64__) && FL2_HAVE_VECTOR
#define FL2_HAVE_AVX 1 // avx2 and avx512
#else
#define FL2_HAVE_AVX 0
#endif
#if FL2_HAVE_AVX || defined(__SSE2__)
// g++ 12's AVX-512 header seeds its "undefined" vectors from themselves and
// then warns about it when the intrinsics are inlined (fixed in g++ 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// ---------------------------------------------------------------------------
// The count
//
// For n >= 1 the candidate x = n + d, 1 <= d <= n, gives n*x = n^2 + n*d, so
//
//   func(n) = #{ d in [1, n] : d divides p(d) },  p(d) = wrap(n^2 + n*d),
//
// where wrap() reduces modulo 2^32 into [-2^31, 2^31) and "divides" means a
// zero truncating remainder, that is d | |p(d)|. The obvious loop costs n
// divisions; the methods below give the same count, bit for bit, with no
// division in the loops that matter.
//
// 1. No wrap (n <= 32767, so n^2 + n*d <= 2n^2 < 2^31): d counts iff
//    d | n^2, whose divisors pair up as (e, n^2/e) around n; with n = prod
//    q^a the count is (tau(n^2) + 1) / 2, tau(n^2) = prod (2a + 1), by trial
//    division up to sqrt(n) <= 181, each answer kept once found.
//
// 2. Small d (d <= D = 2^16): test every candidate, by multiplying.
//    Write d = 2^s * o with o odd. As 2^s | d, p(d) == n^2 (mod 2^s): 2^s
//    divides every p(2^s * o) if it divides n^2 (mod 2^32), and none
//    otherwise. So the candidates are taken in passes over s = 0, 1, ...
//    while 2^s | n^2, and within a pass d | p(d) iff o | x, x = |p(d)|.
//
//    Multiplying by o^-1 (mod 2^32) permutes Z/2^32 and maps the multiples
//    o*q, 0 <= q <= M = floor((2^32 - 1) / o), to q; so o | x iff
//    x * o^-1 mod 2^32 <= M. As x <= 2^31, one bound serves an octave
//    2^k <= o < 2^(k+1): o | x gives x/o <= 2^(31-k), any other x gives
//    more than M >= floor((2^32 - 1) / (2^(k+1) - 1)) >= 2^(31-k), so
//
//      o | x  iff  x * o^-1 mod 2^32 <= 2^(31-k),  k = floor(log2 o),
//
//    the portable loop's test, with the inverses of the odd o < 2^16 in a
//    constant table. The vector loops test by ranges, with no |p|, W lanes
//    (W = 4, 8 or 16) taking W odd o at a time: with y = p * o^-1 mod 2^32
//    read as signed, for odd o > 1 and -2^31 <= p < 2^31,
//
//      o | p  iff  -L <= y <= L,  L = floor(2^31 / o):
//
//    if |y| <= L then o*y lies in [-2^31, 2^31] and is congruent to p, so it
//    is p (2^31 is no multiple of an odd o > 1). And y = n^2 * o^-1 + n*2^s
//    (mod 2^32): one multiplication by the same n^2 in every lane. In
//    unsigned arithmetic the test is y + L + 2^31 <= 2L - 2^31 read as
//    signed, its terms in two more tables (0 and 2^31 - 1 for o = 1).
//
// 3. Large d (D < d <= n): enumerate the quotient instead. d counts iff
//    p(d) = d*t for an integer t, and then |t| <= 2^31/(D+1) = T. For an
//    integer t, d*t is the wrapped p(d) iff -2^31 <= d*t < 2^31 and
//
//      d*m == c (mod 2^32),  m = n - t,  c = -n^2 mod 2^32.
//
//    Write m = 2^j * u with u odd. A solution needs 2^j | c, and then
//    d == d0 = (c / 2^j) * u^-1 (mod 2^(32-j)). Every d has one p(d) and so
//    at most one t: summing over t counts each d once. m = 0 cannot occur,
//    as n > T >= t (and in step 4, as 2^j exactly divides m).
//
//    u^-1 from the table without a Newton step: with u = L + H*2^16, L odd,
//    and y = L^-1 mod 2^32 from the table, u*y = 1 + z, z = H*2^16*y, and
//    z^2 == 0 (mod 2^32), so (1 + z)^-1 == 1 - z and
//
//      u^-1 == y - H*y^2*2^16,  c*u^-1 == c*y - ((c*H mod 2^16) * (y^2 mod
//      2^16) mod 2^16) * 2^16   (mod 2^32),
//
//    with y^2 mod 2^16 from a second table. A block of W lanes (u = u1, u1 +
//    2, ...) starts at a table index (u1 - 1)/2 mod 2^15 that is a multiple
//    of W: its lanes share H, and its loads, which the loop waits on, align.
//
//    For j <= 7 the modulus 2^(32-j) >= 2^25 exceeds n, so d0 is the only
//    candidate; in a class of equal j, u steps by 2 and W lanes read W
//    consecutive entries. As 2^j | c, c * u^-1 mod 2^32 = d0 * 2^j with no
//    masking, and D < d0 <= n iff D*2^j < d0*2^j <= n*2^j (n*2^j < 2^31).
//    A counted d0 also has d0 <= 2^31/|t|, so the vector loops test d0 <=
//    min(n, 2^clz(m')), m' <= |t| for a run of 256 t, a group of lanes at
//    once, which is rarely true; only then are its lanes counted: d0 > D,
//    and d0*t in [-2^31, 2^31). With d0 < 2^24 and |t| < 2^19 exact in
//    single precision and w = d0*t mod 2^32 read as signed, d0*t = w +
//    h*2^32 for an integer h, the one in range being h = 0; fl(fl(d0)*fl(t)
//    - fl(w)) is within 2^18 + 2^7 + rounding of h*2^32 (the product, below
//    2^43, is off by at most half a unit of 2^19, or not at all if fused; w
//    by at most 2^7), so its magnitude is below 2^31 exactly when h = 0. For
//    j >= 8 (one t in 256) the d == d0 in (D, min(n, 2^31/|t|)] are counted
//    with two shifts.
//
// 4. A split for each power of two. Let 2^a exactly divide n, a < 16; then
//    exactly 2^(2a) divides c, and d*m == c (mod 2^32) gives
//    ctz(d) + ctz(m) = 2a. So pass s of step 2 and class j = 2a - s of
//    step 3 find the same d, and each s may have its own split: pass s
//    takes o <= O = 2^(16-a), that is d <= D_s = O * 2^s, and class j the d
//    in (D_s, n], so |t| <= T_s = floor(2^31/(D_s + 1)). That is O/2 odd o
//    and about 2^(15-a) t: (2a + 1) * 2^(16-a) steps, against about 2^17
//    with D = 2^16 alone. For a >= 4 the classes j >= 8 (s < 2a - 7) and
//    their passes keep D = 2^16, up to a = 8 (beyond, every s keeps it).
//    With s >= 2a - 7, D_s >= 2^13, so T_s < 2^18; and n - t may be
//    negative, which the congruence, read for residues, allows.

static constexpr uint32_t direct_limit = 1u << 16; // D
static constexpr int32_t quotient_limit = 32767;   // T = floor(2^31 / (D + 1))
static constexpr uint32_t fast_limit = 1u << 24;   // step 3 needs n < 2^24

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

// odd_inverses[i] = (2i + 1)^-1 mod 2^32, for the odd numbers below 2^16.
static constexpr size_t odd_inverse_count = 32768;
alignas(64) static constexpr auto odd_inverses = [] {
  std::array<uint32_t, odd_inverse_count> a{};
  for (size_t i = 0; i < odd_inverse_count; ++i)
    a[i] = inverse(static_cast<uint32_t>(2 * i + 1));
  return a;
}();

// u^-1 mod 2^32 for odd u, from the table: u = L + H*2^16 with L < 2^16.
static inline uint32_t table_inverse(uint32_t u)
{
  const uint32_t y = odd_inverses[(u >> 1) & 32767];
  return y - ((u >> 16) * y * y << 16);
}

// ---------------------------------------------------------------------------
// Step 1: n <= 32767.

// Number of divisors of n^2 that are at most n; exact for 1 <= n <= 32767.
// Trial division by every odd q (a composite one, its primes gone, divides
// no more): q | n iff n * q^-1 mod 2^32 <= floor((2^32 - 1) / q), and then
// that is n / q. O(sqrt n) multiplications.
static uint32_t divisors_of_square_up_to(uint32_t n)
{
  const int twos = std::countr_zero(n);
  n >>= twos;
  uint32_t tau = 2 * static_cast<uint32_t>(twos) + 1;
  for (uint32_t q = 3; q * q <= n; q += 2) {
    const uint32_t q_inv = odd_inverses[q >> 1];
    const uint32_t limit = 0xffffffffu / q;
    uint32_t a = 0;
    for (uint32_t m; (m = n * q_inv) <= limit; n = m)
      ++a;
    tau *= 2 * a + 1;
  }
  return ((n > 1 ? 3 : 1) * tau + 1) / 2; // a prime left over
}

// The answers for n <= 32767 found so far (0: not yet). The largest is 473.
static uint16_t small_counts[32768];

// ---------------------------------------------------------------------------
// Step 2: the portable loop; the vector loop is count_direct_lanes.
//
// count_direct(n, limit, o_cap, s_begin, s_end): the number of d = 2^s * o
// in [1, limit], s_begin <= s < s_end, o odd and o <= o_cap, that divide
// wrap(n^2 + n*d); exact for o_cap <= 2^16, limit <= n < 2^31.
// O(min(limit, o_cap) / 2W) steps of W lanes for each s with 2^s | n^2.

static int32_t count_direct_portable(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin,
                                     int s_end)
{
  int32_t count = 0;
  const int s_max = std::countr_zero(n * n); // 32 when n^2 == 0 (mod 2^32)
  for (int s = s_begin; s < s_end && s <= s_max && (limit >> s) != 0; ++s) {
    const uint32_t o_max = std::min(limit >> s, o_cap);
    const uint32_t step = n << (s + 1); // p grows by n * 2^s * 2 from o to o + 2
    for (int k = 0; k < 32 && (1u << k) <= o_max; ++k) {
      // The odd o in [2^k, 2^(k+1)), up to o_max, share the bound.
      const uint32_t o_begin = (1u << k) | 1;
      const uint32_t o_end = std::min(o_max, (2u << k) - 1);
      const uint32_t bound = 1u << (31 - k);
      uint32_t p = n * n + (n << s) * o_begin;
      for (uint32_t o = o_begin; o <= o_end; o += 2, p += step) {
        const uint32_t x = static_cast<int32_t>(p) < 0 ? 0u - p : p;
        count += x * odd_inverses[o >> 1] <= bound;
      }
    }
  }
  return count;
}

// ---------------------------------------------------------------------------
// Step 3, j <= 7: the portable loop; the vector loop is count_class_lanes.
//
// count_class(n, c, j, t_hi, t_count, d_low): the number of d in
// (d_low, n] with d*t = wrap(n^2 + n*d), summed over t = t_hi - k * 2^(j+1),
// 0 <= k < t_count, where each n - t is 2^j times an odd number, 2^j | c,
// c = -n^2 mod 2^32, j <= 7, 2^13 <= d_low < n < 2^24 and
// |t| <= 2^31 / (d_low + 1); t_count >= 16 (the portable loop: >= 0).

static int32_t count_class_portable(uint32_t n, uint32_t c, int j, int32_t t_hi, int32_t t_count,
                                    uint32_t d_low)
{
  const uint32_t u0 = (n - static_cast<uint32_t>(t_hi)) >> j;
  const uint32_t low = (d_low + 1) << j;
  const uint32_t span = (n << j) - low;
  int32_t count = 0;
  for (int32_t k = 0; k < t_count; ++k) {
    const uint32_t shifted = c * table_inverse(u0 + 2 * static_cast<uint32_t>(k)); // d0 * 2^j
    const int64_t p = int64_t{static_cast<int32_t>(shifted >> j)} * (t_hi - k * (2 << j));
    count += shifted - low <= span && p >= INT32_MIN && p <= INT32_MAX; // d*t in range
  }
  return count;
}

// A bound on d0 for the lanes of count_class whose t lie in
// [t_last, t_first]: a lane counts only if d0 <= 2^31 / |t|, and |t| >= m
// for them all, so d0 <= min(n, 2^31 / m) <= min(n, 2^clz(m)) for m >= 1.
// Far fewer blocks pass it than d0 <= n (HACKING.md).
static inline uint32_t reach_of(uint32_t n, int32_t t_first, int32_t t_last)
{
  const uint32_t m = t_last > 0    ? static_cast<uint32_t>(t_last)
                     : t_first < 0 ? 0u - static_cast<uint32_t>(t_first)
                                   : 0u;
  return m == 0 ? n : std::min(n, 1u << std::countl_zero(m));
}

// ---------------------------------------------------------------------------
// What the line reader shares with every target

// The bytes at p as a U, the first in the low byte whatever the byte order.
template <class U = uint64_t> static inline U load_le(const void* p)
{
  U v;
  memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big)
    v = static_cast<U>(sizeof v == 8 ? __builtin_bswap64(v) : __builtin_bswap32(v));
  return v;
}

static constexpr uint64_t byte_ones = 0x0101010101010101u;

// For x = eight bytes ^ '0': the high nibble of each byte that is not a
// digit set (and perhaps of those above it, which a carry disturbs): a byte
// is a digit iff x and x + 6 both have a clear high nibble.
static inline uint64_t non_digits(uint64_t x)
{
  return ((x + byte_ones * 6) | x) & (byte_ones * 0xf0);
}

// The number whose digits are the low bits / 8 <= 7 bytes of x (as above,
// the first digit lowest): moved to the top bytes behind zeros, then
// combined in pairs, fours and eights with three multiplications.
static inline int32_t digits_value(uint64_t x, unsigned bits)
{
  uint64_t v = x << (56 - bits) << 8;
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000ff000000ffu) * (100 + (1000000ull << 32)) +
       ((v >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32))) >>
      32;
  return static_cast<int32_t>(v);
}

// The longest line, in characters without its newline, that fl2 reads; the
// first longer one ends the run.
static constexpr size_t max_line = 9;

// n from a line of len <= max_line characters at s, followed by its newline,
// with s[0..9] readable: the field from the third character, as strtol reads
// it in base 10 (0 for a line shorter than the prefix). A field that does not
// start with a digit goes to strtol itself, so that its rules hold exactly.
static int32_t parse_field(const char* s, size_t len)
{
  if (len < 2)
    return 0;
  const uint64_t x = load_le(s + 2) ^ (byte_ones * '0');
  const auto digit_bits = static_cast<unsigned>(std::countr_zero(non_digits(x)) & 56);
  if (digit_bits != 0) [[likely]]
    return digits_value(x, digit_bits);
  char field[max_line + 1];
  memcpy(field, s, len);
  field[len] = '\0';
  return static_cast<int32_t>(std::strtol(field + 2, nullptr, 10));
}

// The line rule, for a line of len characters at s and its newline: false if
// it is too long, which ends the run; else true, and n from its field.
static inline bool take_line(const char* s, size_t len, int32_t& n)
{
  if (len > max_line)
    return false;
  n = parse_field(s, len);
  return true;
}

// The answers below 1000 as text, one load each: the digits, a newline and
// padding in the low 32 bits, in the machine's byte order; the length above.
static constexpr auto short_answers = [] {
  std::array<uint64_t, 1000> a{};
  for (uint64_t v = 0; v < 1000; ++v) {
    const uint64_t len = v >= 100 ? 4 : v >= 10 ? 3 : 2; // with the newline
    uint64_t word = uint64_t{'\n'} << (8 * (len - 1));
    for (uint64_t i = len - 1, x = v; i-- > 0; x /= 10)
      word |= ('0' + x % 10) << (8 * i);
    if constexpr (std::endian::native == std::endian::big)
      word = __builtin_bswap32(static_cast<uint32_t>(word));
    a[v] = word | len << 32;
  }
  return a;
}();

// Lines taken at once: those ending in up to 64 chunks of 64 bytes. The
// more a batch holds, the longer each table entry's fetch has had.
static constexpr size_t batch_chunks = 64;
static constexpr size_t batch_lines = batch_chunks * 64;

// Entry b: one past each set bit of b, the lowest first: where the next
// line starts for a newline there.
alignas(64) static constexpr auto bit_positions = [] {
  std::array<std::array<uint16_t, 8>, 256> a{};
  for (size_t b = 0; b < 256; ++b) {
    size_t k = 0;
    for (uint16_t i = 0; i < 8; ++i)
      if ((b >> i & 1) != 0)
        a[b][k++] = i + 1;
  }
  return a;
}();
// popcount(b), from a table: x86-64's baseline has no popcount instruction.
alignas(64) static constexpr auto bit_counts = [] {
  std::array<uint8_t, 256> a{};
  for (size_t b = 0; b < 256; ++b)
    a[b] = static_cast<uint8_t>(std::popcount(b));
  return a;
}();
// The range test's two terms for o = 2i + 1, L + 2^31 and 2L - 2^31 (step 2
// of the count), and the same in tables for the vector loops: f(i) at i, or
// with each block of four in SSE2's product order (times_splat), lanes 1 and
// 2 swapped.
static constexpr uint32_t range_shift(size_t i)
{
  return i == 0 ? 0 : 0x80000000u / static_cast<uint32_t>(2 * i + 1) + 0x80000000u;
}
static constexpr int32_t range_top(size_t i)
{
  return i == 0 ? INT32_MAX : static_cast<int32_t>(2 * range_shift(i) + 0x80000000u);
}
template <bool swapped, size_t N = odd_inverse_count, class F>
static constexpr auto product_ordered(F f)
{
  std::array<uint32_t, N> a{};
  for (size_t i = 0; i < N; ++i)
    a[i] = static_cast<uint32_t>(f(swapped && (i % 4 == 1 || i % 4 == 2) ? i ^ 3 : i));
  return a;
}
template <bool swapped>
alignas(64) static constexpr auto direct_shifts = product_ordered<swapped>(range_shift);
template <bool swapped>
alignas(64) static constexpr auto direct_tops = product_ordered<swapped>(range_top);
// The lanes' numbers, and (odd_inverses[i]^2 mod 2^16) * 2^16 for step 3.
template <bool swapped>
alignas(64) static constexpr auto lane_ids = product_ordered<swapped, 16>([](size_t k) {
  return k;
});
template <bool swapped>
alignas(64) static constexpr auto inverse_squares = product_ordered<swapped>([](size_t i) {
  return odd_inverses[i] * odd_inverses[i] << 16;
});

// ---------------------------------------------------------------------------
// A target's entries, which the shared code calls through `active`, the
// target in use (choose_target sets it before anything else runs).
struct target_code {
  target id;
  const char* name;
  bool (*cpu_has)(); // whether this CPU runs the target
  int32_t (*count_direct)(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin, int s_end);
  int32_t (*count_class)(uint32_t n, uint32_t c, int j, int32_t t_hi, int32_t t_count,
                         uint32_t d_low);
  size_t (*read_batch)(const char*& start, const char* chunks_end, int32_t* ns, bool& overlong);
  char* (*answer_batch)(const int32_t* ns, size_t count, char* out, bool& big);
};
static const target_code* active;

// The number of d in (D, n] with d*t = wrap(n^2 + n*d) for the t with
// 2^8 | n - t and |t| <= T, for D < n < 2^24, c = -n^2 mod 2^32 and cz the
// largest j <= 31 with 2^j | c. T/256 steps, each with a division.
static int32_t count_deep_classes(uint32_t n, uint32_t c, int cz)
{
  constexpr int32_t t_max = quotient_limit;
  int32_t count = 0;
  // n - t a multiple of 256: a residue class of d, counted in O(1).
  constexpr auto lo = static_cast<int64_t>(direct_limit);
  const int32_t t0 = -t_max + static_cast<int32_t>((n + static_cast<uint32_t>(t_max)) & 255u);
  for (int32_t t = t0; t <= t_max; t += 256) {
    const int64_t hi =
        t == 0 ? n : std::min<int64_t>(n, (t > 0 ? INT32_MAX : INT64_C(1) << 31) / std::abs(t));
    const uint32_t m = n - static_cast<uint32_t>(t); // > 0, as n > T >= t
    const int j = std::countr_zero(m);
    if (hi <= lo || j > cz)
      continue;
    const int bits = 32 - j;
    const auto d0 = static_cast<int64_t>(((uint64_t{c} >> j) * table_inverse(m >> j)) &
                                         ((uint64_t{1} << bits) - 1));
    count += static_cast<int32_t>(((hi - d0) >> bits) - ((lo - d0) >> bits));
  }
  return count;
}

// count_class over the whole class j: every t with n - t = 2^j * odd and
// |t| <= T' = floor(2^31 / (d_low + 1)), for the d in (d_low, n]. The
// largest such t is T' - r, r = (T' - n + 2^j) mod 2^(j+1).
static int32_t count_whole_class(uint32_t n, uint32_t c, int j, uint32_t d_low)
{
  const auto t_max = static_cast<int32_t>((1u << 31) / (d_low + 1));
  const uint32_t step = 2u << j;
  const auto t_hi =
      t_max - static_cast<int32_t>((static_cast<uint32_t>(t_max) - n + (1u << j)) & (step - 1));
  const auto t_count = static_cast<int32_t>(static_cast<uint32_t>(t_hi + t_max) / step) + 1;
  return active->count_class(n, c, j, t_hi, t_count, d_low);
}

// Number of d in (D, n] that divide wrap(n^2 + n*d), for D < n < 2^24.
// O(T / W) vector steps of W lanes, twice that for even n.
static int32_t count_large_d(uint32_t n)
{
  const uint32_t c = 0u - n * n;
  // Largest j <= 31 with 2^j | c; every j compared with it is at most 31.
  const int cz = c == 0 ? 31 : std::countr_zero(c);
  int32_t count = 0;
  // n - t = 2^j * odd with j <= 7: one candidate each.
  for (int j = 0; j <= 7 && j <= cz; ++j)
    count += count_whole_class(n, c, j, direct_limit);
  if (cz >= 8)
    count += count_deep_classes(n, c, cz);
  return count;
}

// func(n) for D < n < 2^24 with 2^a || n, a <= 8: steps 2 and 3 split for
// each power of two (4 of the header), but the classes j >= 8 keep D = 2^16.
// About min(2a + 1, 8) * 2^(16 - a) / W steps of W lanes, and for a >= 4 up
// to 2^16 / W more and 2^8 scalar ones.
static int32_t count_split(uint32_t n, int a)
{
  const int cz = 2 * a;                     // 2^cz || c
  const int s_deep = std::max(0, cz - 7);   // the passes s < s_deep pair with j >= 8
  const uint32_t o_cap = direct_limit >> a; // O
  const uint32_t c = 0u - n * n;
  int32_t count = active->count_direct(n, n, o_cap, s_deep, cz + 1);
  if (s_deep > 0)
    count += active->count_direct(n, direct_limit, direct_limit, 0, s_deep) +
             count_deep_classes(n, c, cz);
  for (int s = s_deep; s <= cz; ++s) {
    const uint32_t d_low = o_cap << s; // D_s
    if (d_low < n)
      count += count_whole_class(n, c, cz - s, d_low);
  }
  return count;
}

// func(n) for n > 32767: the vector steps up to 2^24, the candidate loop
// beyond (never read from a line).
[[gnu::noinline]] static int32_t count_wrapped(uint32_t n)
{
  if (n <= direct_limit)
    return active->count_direct(n, n, direct_limit, 0, 33);
  if (n < fast_limit) {
    const int a = std::countr_zero(n);
    if (a <= 8)
      return count_split(n, a);
    return active->count_direct(n, direct_limit, direct_limit, 0, 33) + count_large_d(n);
  }

  uint32_t p = (n + 1) * n;
  int32_t count = 1;
  for (uint32_t d = 2; d <= n; ++d) {
    p += n;
    if (static_cast<int32_t>(p) % static_cast<int32_t>(d) == 0)
      ++count;
  }
  return count;
}

// Returns the number of d in [1, n] for which d divides wrap(n*n + n*d), the
// remainder being the truncating one; 0 for n <= 0. That is the number of x in
// (n, 2n] with n*x divisible by x - n in wrapped signed 32-bit arithmetic.
// O(sqrt n) for a new n <= 32767 and O(1) for one seen before; O(n / 2W) for
// odd n up to 2^16; about (2^16 + 2^16) / 2W vector steps of W lanes for odd
// n up to 2^24, up to twice that for even n; O(n) beyond.
[[gnu::always_inline]] inline int32_t func(int32_t n)
{
  const auto un = static_cast<uint32_t>(n);
  if (un - 1 < 32767) [[likely]] { // 1 <= n <= 32767
    uint16_t& known = small_counts[un];
    if (known == 0) [[unlikely]]
      known = static_cast<uint16_t>(divisors_of_square_up_to(un));
    return known;
  }
  return n <= 0 ? 0 : count_wrapped(un);
}

// ---------------------------------------------------------------------------
// The answer table
//
// A field has at most seven characters, so only n in 1..9999999 answer other
// than 0. Byte n is func(n), or 255 from 255 on; then the 770 n with 255 in
// increasing order, each as n and func(n), four bytes each, least
// significant first. Constant data, shared and paged in as touched.

#ifndef FL2_ANSWER_TABLE
#define FL2_ANSWER_TABLE 0
#endif
#if FL2_ANSWER_TABLE
static constexpr uint32_t table_n = 10000000; // entries, n = 0..9999999
static constexpr unsigned table_escape = 255; // "look in the list"
extern "C" [[gnu::visibility("hidden")]] const unsigned char fl2_answers[table_n];
extern "C" [[gnu::visibility("hidden")]] const unsigned char fl2_escapes[];
extern "C" [[gnu::visibility("hidden")]] const uint64_t fl2_escape_count;
// The table page-aligned; .incbin takes exactly table_n bytes (a shorter
// file fails the build), and the list is the rest of the file.
asm(".pushsection .rodata.fl2_answers, \"a\"\n"
    ".balign 4096\n"
    ".globl fl2_answers\n"
    ".size fl2_answers, 10000000\n"
    "fl2_answers:\n"
    ".incbin \"" FL2_ANSWER_TABLE_FILE "\", 0, 10000000\n"
    ".globl fl2_escapes\n"
    "fl2_escapes:\n"
    ".incbin \"" FL2_ANSWER_TABLE_FILE "\", 10000000\n"
    ".Lfl2_escapes_end:\n"
    ".size fl2_escapes, .Lfl2_escapes_end - fl2_escapes\n"
    ".balign 8\n"
    ".globl fl2_escape_count\n"
    ".size fl2_escape_count, 8\n"
    "fl2_escape_count:\n"
    ".quad (.Lfl2_escapes_end - fl2_escapes) / 8\n"
    ".popsection\n");

// func(n) for an escaped n, by a binary search of the list; an n missing
// from it (never, for a table the build made) is computed, and sets `big`.
static int32_t listed_count(uint32_t n, bool& big)
{
  size_t lo = 0; // how many listed n are below n
  for (size_t step = std::bit_floor(fl2_escape_count); step != 0; step >>= 1)
    if (lo + step <= fl2_escape_count && load_le<uint32_t>(fl2_escapes + 8 * (lo + step - 1)) < n)
      lo += step;
  if (lo < fl2_escape_count && load_le<uint32_t>(fl2_escapes + 8 * lo) == n)
    return static_cast<int32_t>(load_le<uint32_t>(fl2_escapes + 8 * lo + 4));
  big = true;
  return func(static_cast<int32_t>(n));
}

// The escaped n looked up so far, for inputs that repeat them: a load
// instead of a chain of ten. A multiplicative hash, as most escaped n are
// multiples of large powers of two; the 770 fill 700 of the 4096 slots.
static uint32_t escaped_n[4096];
static int32_t escaped_counts[4096];

[[gnu::noinline]] static int32_t escaped_count(uint32_t n, bool& big)
{
  const uint32_t slot = (n * 2654435761u) >> 20;
  if (escaped_n[slot] != n) {
    escaped_counts[slot] = listed_count(n, big);
    escaped_n[slot] = n;
  }
  return escaped_counts[slot];
}
#endif

// ---------------------------------------------------------------------------
// What every target's reader and answers share

// Starts fetching what answer(n) will read, so that lines' fetches overlap.
[[gnu::always_inline]] static inline void fetch_ahead([[maybe_unused]] int32_t n)
{
#if FL2_ANSWER_TABLE
  // In integers, as n may lie outside the table (a prefetch never faults);
  // into the second-level cache, as a batch's entries would crowd the first.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(fl2_answers) +
                                                   static_cast<uint32_t>(n)),
                     0, 2);
#endif
}

// Starts the fetches for `lines` lines' n if any is past 65535 (small n keep
// the table's first 64 KiB cached, where a fetch costs as much as reading the
// line); after the next block, as a wide load cannot read stores in flight.
static constexpr size_t fetch_block = 32;
[[gnu::always_inline]] static inline void fetch_lines(const int32_t* ns, size_t lines)
{
  uint32_t any = 0;
  for (size_t k = 0; k < lines; ++k)
    any |= static_cast<uint32_t>(ns[k]);
  if (any > 65535)
    for (size_t k = 0; k < lines; ++k)
      fetch_ahead(ns[k]);
}

// Where each line of a batch starts, from its first (batch_starts[0] = 0),
// with room for what line_starts writes past the last and a last group.
static uint16_t batch_starts[1 + batch_lines + 16 + 8];

// The groups of a batch that parse_group left lines of: the group's first
// line times 256, plus the bits it returned for them.
static uint32_t group_left[batch_lines];

// Reads the lines parse_group left by parse_field, and fetches for them; a
// line over max_line characters sets `overlong` and `start` there and ends
// the batch. Returns the number of lines before that line, or count.
[[gnu::noinline]] static size_t read_left(const char* base, const uint16_t* starts, size_t group,
                                          size_t groups, size_t count, int32_t* ns,
                                          const char*& start, bool& overlong)
{
  for (size_t g = 0; g < groups; ++g) {
    const size_t i = group_left[g] >> 8;
    uint32_t left = group_left[g] & 255;
    if (count - i < group)
      left &= (1u << (count - i)) - 1;
    for (; left != 0; left &= left - 1) {
      const size_t k = i + static_cast<unsigned>(std::countr_zero(left));
      const size_t len = static_cast<size_t>(starts[k] - starts[k - 1]) - 1;
      if (!take_line(base + starts[k - 1], len, ns[k])) {
        overlong = true;
        start = base + starts[k - 1];
        return k;
      }
      fetch_ahead(ns[k]);
    }
  }
  return count;
}

// Writes the answer v < 1000 at out, which has room for four bytes; returns
// its length.
[[gnu::always_inline]] static inline size_t put_short(size_t v, char* out)
{
  const uint64_t entry = short_answers[v];
  const auto text = static_cast<uint32_t>(entry);
  memcpy(out, &text, 4);
  return static_cast<size_t>(entry >> 32);
}

// Writes the decimal digits of v >= 0 and a newline at out, which has room
// for them and four bytes more; returns how many bytes that is.
[[gnu::always_inline]] static inline size_t put_count(int32_t v, char* out)
{
  auto u = static_cast<uint32_t>(v);
  if (u < 1000) [[likely]]
    return put_short(u, out);
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\n';
  for (; u != 0; u /= 10) // u >= 1000
    *--p = static_cast<char>('0' + u % 10);
  const auto len = static_cast<size_t>(digits + sizeof digits - p);
  memcpy(out, p, len);
  return len;
}

// Bytes kept free in the output buffer before each batch: an answer takes
// at most 8, as func(n) <= n <= 9999999, and put_short writes 4 whatever.
static constexpr size_t out_reserve = batch_lines * 8;

// Writes the answer for n at out; returns the end of what it wrote, and
// sets `big` when the answer took real work.
[[gnu::always_inline]] static inline char* answer(int32_t n, char* out, bool& big)
{
#if FL2_ANSWER_TABLE
  const auto u = static_cast<uint32_t>(n);
  if (u < table_n) [[likely]] {
    const unsigned v = fl2_answers[u];
    if (v != table_escape) [[likely]]
      return out + put_short(v, out);
    return out + put_count(escaped_count(u, big), out);
  }
#else
  if (static_cast<uint32_t>(n) - 1 < 32767) [[likely]] // at most 473, for n = 27720
    return out + put_short(static_cast<size_t>(func(n)), out);
  big |= n > 32767;
#endif
  return out + put_count(func(n), out);
}

// ---------------------------------------------------------------------------
// The targets' code: this file again for each, from `#else // FL2_PASS` on,
// avx2's and avx512's in a region of their instruction sets (for clang++, an
// attribute of each function). Every CPU with AVX2 also has popcnt; the chunk
// reader needs VBMI's and VBMI2's byte permutes and compresses (a CPU with
// AVX-512 F and BW alone takes avx2).

#define FL2_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define FL2_BEGIN_TARGET(isa)                                                                      \
  FL2_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define FL2_END_TARGET FL2_PRAGMA(clang attribute pop)
#else
#define FL2_BEGIN_TARGET(isa) FL2_PRAGMA(GCC push_options) FL2_PRAGMA(GCC target(isa))
#define FL2_END_TARGET FL2_PRAGMA(GCC pop_options)
#endif

#define FL2_PASS FL2_PORTABLE
#define FL2_NAME portable
#include "fl2.cpp"
#if FL2_HAVE_VECTOR
#define FL2_PASS FL2_BASELINE
#define FL2_NAME baseline
#include "fl2.cpp"
#endif
#if FL2_HAVE_AVX
FL2_BEGIN_TARGET("avx2,popcnt")
#define FL2_PASS FL2_AVX2
#define FL2_NAME avx2
#include "fl2.cpp"
FL2_END_TARGET
FL2_BEGIN_TARGET("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt")
#define FL2_PASS FL2_AVX512
#define FL2_NAME avx512
#include "fl2.cpp"
FL2_END_TARGET
#endif

// ---------------------------------------------------------------------------
// The targets built, in the enum's order: each one's name, whether this CPU
// runs it (compiled for any CPU, as it runs before the choice), its count's
// loops, its reader (avx512's reads chunks, the others' groups) and its
// answers. choose_target puts in use the best the CPU runs, or the one
// FL2_TARGET pins.

static constexpr target_code targets[] = {
    {target::portable, "portable", [] { return true; }, count_direct_portable, count_class_portable,
     portable::read_batch, portable::answer_lines},
#if FL2_HAVE_VECTOR
    {target::baseline, "baseline", [] { return true; }, baseline::count_direct_lanes,
     baseline::count_class_lanes, baseline::read_batch, baseline::answer_lines},
#endif
#if FL2_HAVE_AVX
    {target::avx2, "avx2",
     [] { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"); },
     avx2::count_direct_lanes, avx2::count_class_lanes, avx2::read_batch, avx2::answer_lines},
    {target::avx512, "avx512",
     [] {
       return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
              __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
              __builtin_cpu_supports("popcnt");
     },
     avx512::count_direct_lanes, avx512::count_class_lanes, avx512::read_batch,
#if FL2_ANSWER_TABLE
     avx512::answer_blocks},
#else
     avx512::answer_lines},
#endif
#endif
};

static const target_code& choose_target()
{
  for (const target_code& t : targets)
#ifdef FL2_TARGET
    if (t.id == target::FL2_TARGET)
#else
    if (t.cpu_has())
#endif
      active = &t;
  return *active;
}

// ---------------------------------------------------------------------------
// Input and output
//
// Answers are buffered but all go out before each read(2), the only call
// that can wait, so a caller that writes a line and waits gets its answer;
// on input at hand, also when the buffer fills and about every millisecond
// of work. No signal is handled: a write to a pipe whose reader has gone
// raises SIGPIPE, and one past a file-size limit SIGXFSZ.

// Reads to in_buf + 64 (aligned reads cost less) of 256 KiB, or from a pipe
// as much as it holds, up to 1 MiB; slack for a last chunk's padding and a
// field's eight bytes read from a line's third.
static constexpr size_t in_size = 1 << 20;
static size_t read_size = 1 << 18;
alignas(64) static char in_buf[64 + in_size + 128];
static size_t in_pos, in_end;
static bool in_done; // end of input, or a read error, which counts as one

// The answers not yet written (main keeps where they end).
static char out_buf[1 << 17];
static bool out_failed; // once a write fails, nothing more is written
static timespec last_flush;

// Waits until fd is ready for `events`, for a descriptor handed over in
// non-blocking mode (EAGAIN).
static void await_fd(int fd, short events)
{
  pollfd p{fd, events, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes out the first len bytes of out_buf; after a failed write, nothing.
static void flush_out(size_t len)
{
  size_t done = 0;
  while (done < len && !out_failed) {
    const ssize_t w = write(1, out_buf + done, len - done);
    if (w > 0)
      done += static_cast<size_t>(w);
    else if (w < 0 && errno == EAGAIN)
      await_fd(1, POLLOUT);
    else if (!(w < 0 && errno == EINTR))
      out_failed = true;
  }
  clock_gettime(CLOCK_MONOTONIC, &last_flush);
}

// Moves the unread bytes (the start of a line) to just before in_buf + 64
// and reads more after them; sets in_done at the end of the input or on a read
// error. The read may wait: the caller has flushed every answer first.
static void refill()
{
  const size_t rest = in_end - in_pos; // < 64: main reads every whole chunk first
  char line[64]; // a place of known size, which a fortified build checks rest against
  memcpy(line, in_buf + in_pos, rest);
  memcpy(in_buf + 64 - rest, line, rest);
  in_pos = 64 - rest;
  in_end = 64;
  for (;;) {
    const ssize_t r = read(0, in_buf + 64, read_size);
    if (r > 0) {
      in_end += static_cast<size_t>(r);
      return;
    }
    if (r < 0 && errno == EAGAIN) {
      await_fd(0, POLLIN);
    } else if (!(r < 0 && errno == EINTR)) {
      in_done = true;
      return;
    }
  }
}

// True once about a millisecond has passed since the last flush.
static bool flush_due()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - last_flush.tv_sec) * 1000000000L + (now.tv_nsec - last_flush.tv_nsec) >=
         1000000;
}

// Widens a pipe at fd to 1 MiB, so that fl2 and its neighbours take turns at
// larger pieces, halving the request on a refusal (EPERM: over the system's
// limit or the user's quota) down to the size it has; returns its size, or 0.
[[maybe_unused]] static size_t widen_pipe(int fd)
{
  const int size = std::max(fcntl(fd, F_GETPIPE_SZ), 0);
  for (int want = 1 << 20; size > 0 && want > size; want /= 2)
    if (fcntl(fd, F_SETPIPE_SZ, want) >= 0 || errno != EPERM)
      return static_cast<size_t>(std::max(fcntl(fd, F_GETPIPE_SZ), size));
  return static_cast<size_t>(size);
}

// The run: lines from standard input, answers to standard output, until the
// end of the input or the first overlong line.
[[maybe_unused]] static void filter()
{
  in_pos = in_end = 0;
  in_done = out_failed = false;
  clock_gettime(CLOCK_MONOTONIC, &last_flush);
  char* out = out_buf; // the end of the answers not yet written
  const auto flush = [&] {
    flush_out(static_cast<size_t>(out - out_buf));
    out = out_buf;
  };
  // The clock is read after every line of real work, else every eighth
  // batch: a reading costs as much as a few small lines.
  bool big = false;
  unsigned since_clock = 0;
  const auto after_work = [&] {
    bool due = false;
    if (big || ++since_clock == 8) {
      big = false;
      since_clock = 0;
      due = flush_due();
    }
    if (due || out > out_buf + (sizeof out_buf - out_reserve))
      flush();
  };

  // fetch_lines reads the stale n of lines left, and look_up up to 63
  // past the last.
  int32_t ns[batch_lines + 64] = {};
  for (;;) {
    // A batch of whole 64-byte chunks, every line read and its fetch started
    // before the first is answered; fewer than 64 bytes are padded with NULs
    // (never a line's end), so that the same reader reads the last lines.
    const size_t avail = in_end - in_pos;
    const char* start = in_buf + in_pos;
    const char* chunks_end = start + std::min(avail - 63, batch_chunks * 64);
    if (avail < 64) {
      memset(in_buf + in_end, 0, 64);
      chunks_end = start + (avail != 0);
    }
    bool overlong = false;
    const size_t count = active->read_batch(start, chunks_end, ns, overlong);
    if (FL2_ANSWER_TABLE)
      out = active->answer_batch(ns, count, out, big);
    for (size_t i = 0; !FL2_ANSWER_TABLE && i < count; ++i) {
      out = answer(ns[i], out, big);
      // Without the table a batch of real work takes up to tens of
      // milliseconds: the clock is read after each such line.
      if (big) [[unlikely]] {
        big = false;
        if (flush_due())
          flush();
      }
    }
    in_pos = static_cast<size_t>(start - in_buf);
    // A whole chunk without a line's end, or what is left of a line (more
    // than max_line characters) after the last, is too long whatever
    // follows. A seekable input is left just past the max_line characters a
    // getline loop takes of that line, for a next command on the same file;
    // from a pipe, what was read beyond them is gone.
    if (overlong || (avail >= 64 ? count == 0 : in_end - in_pos > max_line)) {
      lseek(0, static_cast<off_t>(in_pos + max_line) - static_cast<off_t>(in_end), SEEK_CUR);
      break;
    }
    if (count != 0)
      after_work();
    if (avail >= 64)
      continue;

    // Every whole line in the buffer is answered: on to the next read, with
    // the start of a line, if any, kept in front of it.
    if (in_done) {
      if (in_pos == in_end)
        break;
      in_buf[in_end++] = '\n'; // a last line without a newline
      continue;
    }
    flush(); // the read may wait
    refill();
  }
  flush();
}

#ifndef FL2_NO_MAIN
int main()
{
  choose_target();
  read_size = std::clamp(widen_pipe(0), read_size, in_size);
  widen_pipe(1);
  filter();
  return 0;
}
#endif

#else // FL2_PASS: one target's code, in a namespace of its name

namespace FL2_NAME {

constexpr int W = FL2_PASS == FL2_AVX512 ? 16 : FL2_PASS == FL2_AVX2 ? 8 : 4; // lanes

#if FL2_PASS != FL2_PORTABLE
// ---------------------------------------------------------------------------
// The generic vectors: W = 4, 8 or 16 32-bit lanes, unsigned (U), signed
// (I), as pairs of 16 bits (H) and in single precision (F).
typedef uint32_t U __attribute__((vector_size(4 * W)));
typedef int32_t I __attribute__((vector_size(4 * W)));
typedef uint16_t H __attribute__((vector_size(4 * W)));
typedef float F __attribute__((vector_size(4 * W)));

// x in every lane: lane 0 shuffled, by a helper not always inlined (g++ 12
// makes x + {}, or {x} shuffled in place, a chain of masked broadcasts, and
// has clang++'s builtin from 12 only; with one vector, masked ones too).
template <size_t... k> static inline U lane_0(U v, std::index_sequence<k...>)
{
#if defined(__clang__)
  return __builtin_shufflevector(v, v, static_cast<int>(k * 0)...);
#else
  return __builtin_shuffle(v, v, I{static_cast<int>(k * 0)...});
#endif
}
[[gnu::always_inline]] static inline U splat(uint32_t x)
{
  return lane_0(U{x}, std::make_index_sequence<W>{});
}

// The lanes of a table from p.
template <class E> [[gnu::always_inline]] static inline U load(const E* p)
{
  static_assert(sizeof(E) == 4);
  U v;
  memcpy(&v, p, sizeof v);
  return v;
}
#endif

// ---------------------------------------------------------------------------
// The primitives
//
// The algorithms below call them as P::name. `plain` has their plain forms;
// each instruction set's block derives `primitives` from it and hides those
// it has a faster form of (Q is that block, so that a plain form calls the
// target's own). The readers' primitives:
//   newline_mask(p): bit i set when p[i] is a newline, i < 64.
//   line_starts(bits, at, o): one past each set bit of bits, plus at, into
//     o[0..]; returns how many (and may write up to 8 entries past them).
//   group_size, parse_group(base, starts, ns): below.
//   read_chunk(chunk, bits, first, ns) (avx512): n into ns[0..16) for the
//     lines ending at the chunk's newlines, bits, the first at chunk + first,
//     -10 < first <= 0; false (leaving them all) if over 16, or one is
//     overlong or has a field of two or more not digits alone.
//   look_up(table, entries, ns, live, bytes), write_answers(bytes, out)
//     (avx512): byte ns[k] of table in bytes[k], k < 64, 255 where live's
//     bit k is clear; true if one is outside the table (3 bytes readable past
//     it) or reads 255. The text of bytes[0..64) (none for 255) at out.
//
// The count's (not for portable, whose count is the scalar loops):
//   any_le(a, b), count_le(a, b), any_le_in(a, count, b): whether any lane,
//     and how many, have a <= b, unsigned; whether any of a[0..count) has.
//   times_splat(a, b), swapped_products: a * b for b the same in every lane;
//     whether its lanes 1 and 2 of each four are swapped.

template <class Q> struct plain {
  static uint64_t newline_mask(const char* p)
  {
    // In v = word ^ newlines a newline is a zero byte, the one whose high bit
    // ((v & 0x7f..7f) + 0x7f..7f) | v leaves clear; a multiplication gathers
    // the eight high bits into the top byte, in order.
    constexpr uint64_t low7 = byte_ones * 0x7f;
    uint64_t bits = 0;
    for (size_t w = 0; w < 8; ++w) {
      const uint64_t v = load_le(p + 8 * w) ^ (byte_ones * '\n');
      const uint64_t zero = (~((((v & low7) + low7) | v)) & (byte_ones * 0x80)) >> 7;
      bits |= ((zero * 0x0102040810204080u) >> 56) << (8 * w);
    }
    return bits;
  }

  // Eight bits at a time from a table: all eight entries stored, and the end
  // moved by the popcount, with no branch per line.
  static size_t line_starts(uint64_t bits, uint16_t at, uint16_t* out)
  {
    // Not by memcpy, which a fortified build checks at every call.
    typedef uint16_t u16x8 __attribute__((vector_size(16), aligned(2)));
    u16x8 offset = u16x8{} + at;
    size_t count = 0;
    for (unsigned k = 0; k < 64; k += 8) {
      const auto byte = static_cast<uint8_t>(bits >> k);
      u16x8 next;
      memcpy(&next, bit_positions[byte].data(), sizeof next);
      next += offset;
      *reinterpret_cast<u16x8*>(out + count) = next;
      count += bit_counts[byte];
      offset += 8;
    }
    return count;
  }

  // A group: group_size lines, line k from base + starts[k - 1], of
  // starts[k] - starts[k - 1] - 1 characters. parse_group puts n in ns[k] for
  // each line of 2 to max_line characters whose field is digits alone;
  // returns a bit for each other line, left to the caller. The plain form:
  // one line, a word.
  static constexpr size_t group_size = 1;
  static uint32_t parse_group(const char* base, const uint16_t* starts, int32_t* ns)
  {
    const size_t len = static_cast<size_t>(starts[0] - starts[-1]) - 1;
    if (len - 2 > max_line - 2)
      return 1;
    const uint64_t x = load_le(base + starts[-1] + 2) ^ (byte_ones * '0');
    const auto bits = static_cast<unsigned>(8 * (len - 2));
    if ((non_digits(x) & ((uint64_t{1} << bits) - 1)) != 0)
      return 1;
    ns[0] = digits_value(x, bits);
    return 0;
  }

#if FL2_PASS != FL2_PORTABLE
  static int32_t count_le(const U& a, const U& b)
  {
    const I m = a <= b;
    int32_t count = 0;
    for (int k = 0; k < W; ++k)
      count -= m[k];
    return count;
  }
  static bool any_le(const U& a, const U& b)
  {
    return Q::count_le(a, b) != 0;
  }
  [[gnu::always_inline]] static bool any_le_in(const U* a, size_t count, U b)
  {
    U lowest = a[0];
    for (size_t v = 1; v < count; ++v)
      lowest = lowest < a[v] ? lowest : a[v];
    return Q::any_le(lowest, b);
  }
  static constexpr bool swapped_products = false;
  [[gnu::always_inline]] static U times_splat(U a, U b)
  {
    return a * b;
  }
#endif
};

#if FL2_PASS == FL2_BASELINE && defined(__SSE2__)
// ---------------------------------------------------------------------------
// baseline on x86-64: SSE2
// For a line of len = 2 to 9 characters: its field's bytes, and
// ceil(2^31 / 10^(10 - len)), which divides the digits read as eight, so
// times 10^(10 - len), exactly: the error, below 10^8 / 2^31, is under 1.
static constexpr auto field_masks = [] {
  std::array<uint64_t, max_line + 1> a{};
  for (size_t len = 2; len <= max_line; ++len)
    a[len] = (uint64_t{1} << (8 * (len - 2))) - 1;
  return a;
}();
static constexpr auto field_scales = [] {
  std::array<uint32_t, max_line + 1> a{};
  for (size_t len = 2; len <= max_line; ++len) {
    uint64_t p = 1;
    for (size_t e = len; e <= max_line; ++e)
      p *= 10;
    a[len] = static_cast<uint32_t>(((uint64_t{1} << 31) + p - 1) / p);
  }
  return a;
}();

struct primitives : plain<primitives> {
  static uint64_t newline_mask(const char* p)
  {
    const __m128i newline = _mm_set1_epi8('\n');
    uint64_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline)))}
              << (16 * i);
    }
    return bits;
  }

  // Written lane by lane, g++ makes a chain of extracts.
  static bool any_le(const U& a, const U& b)
  {
    return _mm_movemask_ps(reinterpret_cast<__m128>(a <= b)) != 0;
  }

  // SSE2 has no 32-bit minimum and no unsigned compare: each vector is
  // compared once, its lanes and b's read as signed, offset by 2^31.
  [[gnu::always_inline]] static bool any_le_in(const U* a, size_t count, U b)
  {
    const I top = reinterpret_cast<I>(b ^ 0x80000000u);
    I above = ~I{};
    for (size_t v = 0; v < count; ++v)
      above &= reinterpret_cast<I>(a[v] ^ 0x80000000u) > top;
    return _mm_movemask_ps(reinterpret_cast<__m128>(above)) != 15;
  }

  // Four lines, two to a vector. SSE2 has no shift by a count per lane, so
  // the digits are read in place as eight and divided by the power of ten of
  // those missing. A group with any other line is left whole to the caller.
  // cppcheck-suppress duplInheritedMember
  static constexpr size_t group_size = 4;
  static uint32_t parse_group(const char* base, const uint16_t* starts, int32_t* ns)
  {
    size_t at[5];
    size_t len[4];
    for (size_t k = 0; k < 5; ++k)
      at[k] = starts[k - 1];
    for (size_t k = 0; k < 4; ++k)
      len[k] = at[k + 1] - at[k] - 1;
    if ((len[0] - 2 > max_line - 2) | (len[1] - 2 > max_line - 2) | (len[2] - 2 > max_line - 2) |
        (len[3] - 2 > max_line - 2)) [[unlikely]]
      return 15;
    const __m128i zeros = _mm_set1_epi8('0');
    const __m128i six = _mm_set1_epi8(6);
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xf0));
    const __m128i low_bytes = _mm_set1_epi16(0xff);
    const __m128i ten = _mm_set1_epi16(10);
    const __m128i hundred_one = _mm_set1_epi32(100 + (1 << 16));
    const __m128i ten_thousand = _mm_set1_epi64x(10000);
    const auto fields = [&](size_t a) {
      return _mm_xor_si128(_mm_set_epi64x(static_cast<long long>(load_le(base + at[a + 1] + 2)),
                                          static_cast<long long>(load_le(base + at[a] + 2))),
                           zeros);
    };
    const auto masks = [&](size_t a) {
      return _mm_set_epi64x(static_cast<long long>(field_masks[len[a + 1]]),
                            static_cast<long long>(field_masks[len[a]]));
    };
    const auto others = [&](__m128i x, __m128i field) {
      return _mm_and_si128(_mm_and_si128(_mm_or_si128(_mm_add_epi8(x, six), x), high), field);
    };
    // n for two fields of digits alone, in the low halves of the 64-bit lanes.
    const auto numbers = [&](__m128i x, __m128i field, size_t a) {
      const __m128i v = _mm_and_si128(x, field);
      const __m128i pairs =
          _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, low_bytes), ten), _mm_srli_epi16(v, 8));
      const __m128i fours = _mm_madd_epi16(pairs, hundred_one);
      const __m128i eights =
          _mm_add_epi64(_mm_mul_epu32(fours, ten_thousand), _mm_srli_epi64(fours, 32));
      return _mm_srli_epi64(
          _mm_mul_epu32(eights, _mm_set_epi64x(field_scales[len[a + 1]], field_scales[len[a]])),
          31);
    };
    const __m128i x01 = fields(0);
    const __m128i x23 = fields(2);
    const __m128i f01 = masks(0);
    const __m128i f23 = masks(2);
    const __m128i other = _mm_or_si128(others(x01, f01), others(x23, f23));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(other, _mm_setzero_si128())) != 0xffff) [[unlikely]]
      return 15;
    const __m128i n = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(numbers(x01, f01, 0)),
                                                      _mm_castsi128_ps(numbers(x23, f23, 2)),
                                                      _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ns), n);
    return 0;
  }

  // SSE2 has no 32-bit multiplication of four lanes: two 32x32 -> 64-bit
  // ones give lanes 0 and 2 and lanes 1 and 3, and one shuffle takes their
  // low halves in the order 0, 2, 1, 3 (against three shuffles for 0, 1, 2, 3).
  // cppcheck-suppress duplInheritedMember
  static constexpr bool swapped_products = true;
  [[gnu::always_inline]] static U times_splat(U a, U b)
  {
    const auto a64 = reinterpret_cast<__m128i>(a);
    const auto b64 = reinterpret_cast<__m128i>(b);
    const __m128i low = _mm_mul_epu32(a64, b64);
    const __m128i high = _mm_mul_epu32(_mm_srli_epi64(a64, 32), b64);
    return reinterpret_cast<U>(
        _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), 0x88)));
  }
};

#elif FL2_PASS == FL2_AVX2
// ---------------------------------------------------------------------------
// AVX2
struct primitives : plain<primitives> {
  static uint64_t newline_mask(const char* p)
  {
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)))}
               << 32;
  }
  static bool any_le(const U& a, const U& b)
  {
    return _mm256_movemask_ps(reinterpret_cast<__m256>(a <= b)) != 0;
  }
  static int32_t count_le(const U& a, const U& b)
  {
    return std::popcount(
        static_cast<unsigned>(_mm256_movemask_ps(reinterpret_cast<__m256>(a <= b))));
  }

  // Four lines, one to a 64-bit lane: the field shifted to the top of its lane
  // behind zeros, and its digits combined in pairs, fours and eights by two
  // multiply-adds and one multiplication.
  // cppcheck-suppress duplInheritedMember
  static constexpr size_t group_size = 4;
  static uint32_t parse_group(const char* base, const uint16_t* starts, int32_t* ns)
  {
    const __m256i six = _mm256_set1_epi8(6);
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0xf0));
    const __m256i ones = _mm256_set1_epi64x(-1);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m128i at = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(starts - 1));
    const __m128i next = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(starts));
    const __m256i len = _mm256_sub_epi64(_mm256_cvtepu16_epi64(_mm_sub_epi16(next, at)), one);
    const auto field = [&](size_t k) {
      return static_cast<long long>(load_le(base + starts[k - 1] + 2));
    };
    const __m256i x = _mm256_xor_si256(_mm256_set_epi64x(field(3), field(2), field(1), field(0)),
                                       _mm256_set1_epi8('0'));
    // 2 <= len <= max_line; the other lanes read as if of 2.
    const __m256i usual = _mm256_andnot_si256(_mm256_cmpgt_epi64(len, _mm256_set1_epi64x(max_line)),
                                              _mm256_cmpgt_epi64(len, one));
    const __m256i field_bits =
        _mm256_slli_epi64(_mm256_and_si256(_mm256_sub_epi64(len, _mm256_set1_epi64x(2)), usual), 3);
    const __m256i in_field = _mm256_andnot_si256(_mm256_sllv_epi64(ones, field_bits), ones);
    const __m256i digit_test = _mm256_and_si256(_mm256_or_si256(_mm256_add_epi8(x, six), x), high);
    const __m256i other =
        _mm256_or_si256(_mm256_and_si256(digit_test, in_field), _mm256_andnot_si256(usual, ones));
    __m256i v = _mm256_sllv_epi64(x, _mm256_sub_epi64(_mm256_set1_epi64x(64), field_bits));
    v = _mm256_madd_epi16(_mm256_maddubs_epi16(v, _mm256_set1_epi16(10 + (1 << 8))),
                          _mm256_set1_epi32(100 + (1 << 16)));
    v = _mm256_add_epi64(_mm256_mul_epu32(v, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(v, 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ns),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
                         v, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6))));
    const __m256i read = _mm256_cmpeq_epi64(other, _mm256_setzero_si256());
    return ~static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(read))) & 15;
  }
};

#elif FL2_PASS == FL2_AVX512
// ---------------------------------------------------------------------------
// AVX-512 (as AVX2's). The lane tests take the compare's mask register as
// it is, not as a vector of lanes, which takes several instructions to test.
// Byte indices: for the 64-bit lanes of two vectors, the marks before and
// after a line, in the order a pack restores; a byte's place in its lane less
// 11; 67..130; every fourth byte of 128; the order 16-bit unpacks undo.
alignas(64) static constexpr auto byte_places = [] {
  std::array<std::array<uint8_t, 64>, 8> a{};
  for (size_t b = 0; b < 64; ++b) {
    for (size_t h = 0; h < 2; ++h) {
      const size_t line = b / 16 * 4 + 2 * h + b / 8 % 2;
      a[2 * h][b] = static_cast<uint8_t>((line + 63) % 64);
      a[2 * h + 1][b] = static_cast<uint8_t>(line);
    }
    a[4][b] = static_cast<uint8_t>(b % 8 - 11);
    a[5][b] = static_cast<uint8_t>(b + 67);
    a[6][b] = static_cast<uint8_t>(4 * b % 128);
    a[7][b] = static_cast<uint8_t>(b % 4 + b / 16 * 4 + b / 4 % 4 * 16);
  }
  return a;
}();
static inline __m512i places(size_t k)
{
  return _mm512_load_si512(byte_places[k].data());
}
static inline __m512i byte_of_each(const __m512i* d, int b)
{
  const __m512i pick = _mm512_add_epi8(places(6), _mm512_set1_epi8(static_cast<char>(b)));
  return _mm512_inserti64x4(_mm512_permutex2var_epi8(d[0], pick, d[1]),
                            _mm512_castsi512_si256(_mm512_permutex2var_epi8(d[2], pick, d[3])), 1);
}

// Byte k of each answer's text below 255, in table k (none for 255).
alignas(64) static constexpr auto answer_text = [] {
  std::array<std::array<uint8_t, 256>, 4> a{};
  for (size_t v = 0; v < 255; ++v)
    for (size_t k = 0; k < 4; ++k)
      a[k][v] = static_cast<uint8_t>(short_answers[v] >> (8 * k));
  return a;
}();

struct primitives : plain<primitives> {
  static uint64_t newline_mask(const char* p)
  {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8('\n'));
  }
  static bool any_le(const U& a, const U& b)
  {
    return _mm512_cmple_epu32_mask(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)) != 0;
  }
  static int32_t count_le(const U& a, const U& b)
  {
    return std::popcount(static_cast<unsigned>(
        _mm512_cmple_epu32_mask(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b))));
  }

  // The newlines' places compressed, and each line's last eight bytes spread by
  // them into a 64-bit lane from this chunk and the one before (loaded from the
  // first line's start on); those from the field's start read as parse_group
  // reads them. A lane past the last line has none.
  static bool read_chunk(const char* chunk, uint64_t bits, std::ptrdiff_t first, int32_t* ns)
  {
    const auto lines = static_cast<unsigned>(std::popcount(bits));
    if (lines > 16)
      return false;
    // Places plus 67 (64 for this chunk, 3 to the field's start).
    const __m512i marks =
        _mm512_mask_compress_epi8(_mm512_set1_epi8(static_cast<char>(first + 66)), bits, places(5));
    const __m512i before =
        _mm512_maskz_loadu_epi8(first < 0 ? ~uint64_t{0} << (64 + first) : 0, chunk - 64);
    const __m512i here = _mm512_loadu_si512(chunk);
    __m512i x[2];
    __m512i v[2];
    uint64_t fields = 0;
    for (size_t h = 0; h < 2; ++h) {
      const __m512i from = _mm512_permutexvar_epi8(places(2 * h), marks); // the field's start
      const __m512i at =
          _mm512_add_epi8(_mm512_permutexvar_epi8(places(2 * h + 1), marks), places(4));
      const uint64_t field = _mm512_cmpge_epu8_mask(at, from);
      fields |= field;
      x[h] = _mm512_maskz_sub_epi8(field, _mm512_permutex2var_epi8(before, at, here),
                                   _mm512_set1_epi8('0'));
      v[h] = _mm512_madd_epi16(_mm512_maddubs_epi16(x[h], _mm512_set1_epi16(10 + (1 << 8))),
                               _mm512_set1_epi32(100 + (1 << 16)));
    }
    // The two fours of digits of each field side by side, as 16-bit lanes.
    const __m512i fours = _mm512_packus_epi32(v[0], v[1]);
    _mm512_storeu_si512(ns, _mm512_madd_epi16(fours, _mm512_set1_epi32(10000 + (1 << 16))));
    // A field of eight characters starts in its lane's first byte.
    return (_mm512_cmpgt_epu8_mask(_mm512_max_epu8(x[0], x[1]), _mm512_set1_epi8(9)) |
            (fields & byte_ones)) == 0;
  }

  // Bytes by four gathers, in a pass of their own so that many are in flight,
  // or from registers; text a byte at a time from four tables in registers,
  // interleaved so that 16 answers fill 64 bytes, compressed and stored whole.
  static bool look_up(const unsigned char* table, uint32_t entries, const int32_t* ns,
                      uint64_t live, uint8_t* bytes)
  {
    const __m512i escape = _mm512_set1_epi8(-1);
    __m512i n[4];
    uint32_t past_1k = 0;
    for (size_t k = 0; k < 4; ++k) {
      n[k] = _mm512_loadu_si512(ns + 16 * k);
      past_1k |= _mm512_mask_cmpge_epu32_mask(static_cast<__mmask16>(live >> 16 * k), n[k],
                                              _mm512_set1_epi32(1024));
    }
    __m512i v;
    if (past_1k == 0) {
      // n's low seven bits pick a byte of each 128 of the first KiB, the next
      // three which 128.
      const __m512i low = byte_of_each(n, 0);
      const __m512i high = byte_of_each(n, 1);
      const __mmask64 bits[3] = {_mm512_movepi8_mask(low),
                                 _mm512_test_epi8_mask(high, _mm512_set1_epi8(1)),
                                 _mm512_test_epi8_mask(high, _mm512_set1_epi8(2))};
      __m512i t[8];
      for (size_t k = 0; k < 8; ++k)
        t[k] = _mm512_permutex2var_epi8(_mm512_load_si512(table + 128 * k), low,
                                        _mm512_load_si512(table + 128 * k + 64));
      for (size_t b = 0, m = 4; b < 3; ++b, m /= 2)
        for (size_t k = 0; k < m; ++k)
          t[k] = _mm512_mask_blend_epi8(bits[b], t[2 * k], t[2 * k + 1]);
      v = t[0];
    } else {
      __m512i g[4];
      for (size_t k = 0; k < 4; ++k) {
        const auto in = static_cast<__mmask16>(
            _mm512_cmplt_epu32_mask(n[k], _mm512_set1_epi32(static_cast<int>(entries))) &
            live >> 16 * k);
        g[k] = _mm512_mask_i32gather_epi32(escape, in, n[k], table, 1);
      }
      v = byte_of_each(g, 0);
    }
    _mm512_storeu_si512(bytes, _mm512_mask_mov_epi8(escape, live, v));
    return _mm512_mask_cmpeq_epi8_mask(live, v, escape) != 0;
  }
  static char* write_answers(const uint8_t* bytes, char* out)
  {
    const __m512i w = _mm512_permutexvar_epi8(places(7), _mm512_loadu_si512(bytes));
    const __mmask64 high = _mm512_movepi8_mask(w);
    __m512i p[4];
    for (size_t k = 0; k < 4; ++k) {
      const uint8_t* const text = answer_text[k].data();
      p[k] = _mm512_mask_blend_epi8(
          high, _mm512_permutex2var_epi8(_mm512_load_si512(text), w, _mm512_load_si512(text + 64)),
          _mm512_permutex2var_epi8(_mm512_load_si512(text + 128), w,
                                   _mm512_load_si512(text + 192)));
    }
    const __m512i e[4] = {_mm512_unpacklo_epi8(p[0], p[1]), _mm512_unpackhi_epi8(p[0], p[1]),
                          _mm512_unpacklo_epi8(p[2], p[3]), _mm512_unpackhi_epi8(p[2], p[3])};
    const __m512i q[4] = {_mm512_unpacklo_epi16(e[0], e[2]), _mm512_unpackhi_epi16(e[0], e[2]),
                          _mm512_unpacklo_epi16(e[1], e[3]), _mm512_unpackhi_epi16(e[1], e[3])};
    for (const __m512i& t : q) {
      const __mmask64 bytes = _mm512_test_epi8_mask(t, t);
      _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(bytes, t));
      out += std::popcount(bytes);
    }
    return out;
  }
};
#else
struct primitives : plain<primitives> {};
#endif
using P = primitives;
// ---------------------------------------------------------------------------
// The count's vector loops, written once in generic vectors of W lanes over
// the primitives above (portable counts by the scalar loops).

#if FL2_PASS != FL2_PORTABLE
// count_direct in W lanes: blocks of the 16 odd o from o to o + 30, each o
// tested by the range of the header's step 2 (a multiplication, two additions,
// a compare); the lanes count the o that fail, the rest are tested one by one.
static int32_t count_direct_lanes(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin,
                                  int s_end)
{
  const U n2 = splat(n * n);
  int32_t count = 0;
  const int s_max = std::countr_zero(n * n); // 32 when n^2 == 0 (mod 2^32)
  for (int s = s_begin; s < s_end && s <= s_max && (limit >> s) != 0; ++s) {
    const uint32_t o_max = std::min(limit >> s, o_cap);
    const U ns = splat(n << s);
    I misses = {}; // less one in a lane for each o that does not count
    uint32_t o = 1;
    for (; o + 30 <= o_max; o += 32) {
      for (size_t v = 0; v < 16 / W; ++v) {
        const size_t i = (o >> 1) + v * W;
        const U z = P::times_splat(load(odd_inverses.data() + i), n2) + ns +
                    load(direct_shifts<P::swapped_products>.data() + i);
        misses += reinterpret_cast<I>(z) >
                  reinterpret_cast<I>(load(direct_tops<P::swapped_products>.data() + i));
      }
    }
    count += static_cast<int32_t>((o - 1) / 2);
    for (size_t k = 0; k < W; ++k)
      count += misses[k];
    for (; o <= o_max; o += 2) {
      const size_t i = o >> 1;
      count +=
          static_cast<int32_t>(n * n * odd_inverses[i] + (n << s) + range_shift(i)) <= range_top(i);
    }
  }
  return count;
}

// c * u^-1 mod 2^32, that is d0 * 2^j, for the W t of count_class whose
// u^-1 are at table index i to i + W - 1, in product order; cv is c in every
// lane and ch is (c*H mod 2^16) * 2^16, H the high half the block's u share.
[[gnu::always_inline]] static inline U class_shifted(size_t i, U cv, H ch)
{
  const auto y2 = reinterpret_cast<H>(load(inverse_squares<P::swapped_products>.data() + i));
  return P::times_splat(load(odd_inverses.data() + i), cv) - reinterpret_cast<U>(y2 * ch);
}

[[gnu::always_inline]] static inline H class_term(uint32_t c, uint32_t u)
{
  return reinterpret_cast<H>(splat(c * (u >> 16) << 16));
}

// The lanes of a block of count_class whose d counts: d_low < d0 <= reach
// (d0 * 2^j - (d_low + 1) * 2^j below width = (reach - d_low) * 2^j, or 0),
// reach <= n and >= any d0 that can count; and d0 * t in range (the header);
// lane k has t = t_first - lane_ids[k] * t_step. A select joins the tests
// (g++ 12 made an AND of 16-lane compares into scalar code).
[[gnu::always_inline]] static inline int32_t class_hits(U shifted, uint32_t d_low, uint32_t width,
                                                        int j, int32_t t_first, int32_t t_step)
{
  const U above = shifted - ((d_low + 1) << j);
  if (width == 0 || !P::any_le(above, splat(width - 1)))
    return 0;
  const I ids = reinterpret_cast<I>(load(lane_ids<P::swapped_products>.data()));
  const U d = shifted >> j;
  const I t = reinterpret_cast<I>(splat(static_cast<uint32_t>(t_first))) - ids * t_step;
  const F h = __builtin_convertvector(reinterpret_cast<I>(d), F) * __builtin_convertvector(t, F) -
              __builtin_convertvector(reinterpret_cast<I>(d * reinterpret_cast<U>(t)), F);
  const U size = above < width ? reinterpret_cast<U>(h) & INT32_MAX : splat(INT32_MAX);
  return P::count_le(size, splat(0x4f000000 - 1)); // 2^31 in single precision
}

// count_class in W lanes, in blocks at table indices that are multiples of W
// (the lanes before k = 0 and from k = t_count masked off). A group of blocks
// is counted lane by lane only if its lowest value passes reach_of's bound.
// u is a residue modulo 2^32: it may wrap past 0 (and n - t < 0 is fine).
static int32_t count_class_lanes(uint32_t n, uint32_t c, int j, int32_t t_hi, int32_t t_count,
                                 uint32_t d_low)
{
  // t in a group, tested at once, and in a run that shares reach_of's bound.
  constexpr int32_t group = 32;
  constexpr int32_t run = 256;
  const uint32_t u0 = (n - static_cast<uint32_t>(t_hi)) >> j;
  const int32_t t_step = 2 << j;
  const U cv = splat(c);
  const I ids = reinterpret_cast<I>(load(lane_ids<P::swapped_products>.data()));
  const uint32_t width_n = (n - d_low) << j;
  // A value that no lane counts with: d0 = d_low.
  const U none = splat(d_low << j);
  int32_t count = 0;
  int32_t k = -static_cast<int32_t>((u0 >> 1) & (W - 1));
  if (k < 0) {
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    const U b = class_shifted((u >> 1) & 32767, cv, class_term(c, u));
    count += class_hits(ids >= -k ? b : none, d_low, width_n, j, t_hi - k * t_step, t_step);
    k += W;
  }
  while (k + W <= t_count) {
    // A run of whole blocks that share H, up to the one ending at index
    // 32767: those that start before `end`.
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    const H ch = class_term(c, u);
    size_t index = (u >> 1) & 32767;
    const int32_t end =
        std::min(t_count - W + 1, k + static_cast<int32_t>(odd_inverse_count - index));
    while (k + group - W < end) {
      const uint32_t reach =
          reach_of(n, t_hi - k * t_step, t_hi - std::min(k + run - 1, t_count - 1) * t_step);
      const U top = splat(reach << j);
      const uint32_t width = reach > d_low ? (reach - d_low) << j : 0;
      for (const int32_t run_end = std::min(end, k + run); k + group - W < run_end;
           k += group, index += group) {
        U b[group / W];
        for (size_t v = 0; v < group / W; ++v)
          b[v] = class_shifted(index + v * W, cv, ch);
        if (P::any_le_in(b, group / W, top)) [[unlikely]] {
          for (size_t v = 0; v < group / W; ++v)
            count += class_hits(b[v], d_low, width, j,
                                t_hi - (k + static_cast<int32_t>(v) * W) * t_step, t_step);
        }
      }
    }
    for (; k < end; k += W, index += W)
      count +=
          class_hits(class_shifted(index, cv, ch), d_low, width_n, j, t_hi - k * t_step, t_step);
  }
  if (k < t_count) {
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    const U b = class_shifted((u >> 1) & 32767, cv, class_term(c, u));
    count += class_hits(ids < t_count - k ? b : none, d_low, width_n, j, t_hi - k * t_step, t_step);
  }
  return count;
}
#endif

// ---------------------------------------------------------------------------
// The line readers. Each reads the lines that end in the 64-byte chunks from
// `start` up to chunks_end, a batch: each line's n into ns (with room for a
// group past the last), the fetches answer(n) will need started, `start`
// moved past the last line taken; returns the number of lines. A chunk's
// newlines are found at once, so that no line waits for the one before it. A
// line over max_line characters, or a chunk that starts more than max_line
// into a line, sets `overlong`.

#if FL2_PASS != FL2_AVX512
// The group reader: every line's start first, then the lines in groups of
// group_size by parse_group, and the lines it leaves by read_left.
[[gnu::always_inline]] static inline size_t read_groups(const char*& start, const char* chunks_end,
                                                        int32_t* ns, bool& overlong)
{
  const char* const base = start;
  uint16_t* const starts = batch_starts + 1;
  starts[-1] = 0;
  size_t count = 0;
  const char* line = start; // the first line with no newline found yet
  for (const char* chunk = line;
       chunk < chunks_end && static_cast<size_t>(chunk - line) <= max_line; chunk += 64) {
    const uint64_t bits = P::newline_mask(chunk);
    count += P::line_starts(bits, static_cast<uint16_t>(chunk - base), starts + count);
    if (bits != 0)
      line = chunk + 64 - std::countl_zero(bits);
  }
  start = line;
  // A last, part-filled group is filled up with lines of two characters,
  // which read as 0 where the bytes after the batch's last line are.
  constexpr size_t group = P::group_size;
  static_assert(group <= 8 && fetch_block % group == 0); // a group's bits in group_left
  for (size_t k = count; k < count + group - 1; ++k)
    starts[k] = static_cast<uint16_t>(starts[k - 1] + 3);
  size_t groups_left = 0;
  for (size_t i = 0; i < count; i += group) {
    const uint32_t left = P::parse_group(base, starts + i, ns + i);
    if (left != 0) [[unlikely]]
      group_left[groups_left++] = static_cast<uint32_t>(i << 8) | left;
    if (FL2_ANSWER_TABLE && (i + group) % fetch_block == 0 && i + group >= 2 * fetch_block)
      fetch_lines(ns + i + group - 2 * fetch_block, fetch_block);
  }
  const size_t fetched = count < 2 * fetch_block ? 0 : (count / fetch_block - 1) * fetch_block;
  if (FL2_ANSWER_TABLE)
    fetch_lines(ns + fetched, count - fetched);
  // The lines that parse_group left, in a pass of their own, so that the
  // groups' loop calls nothing and keeps its constants in registers.
  if (groups_left != 0) [[unlikely]]
    count = read_left(base, starts, group, groups_left, count, ns, start, overlong);
  return count;
}
#else
// The chunk reader: a chunk's lines at once by read_chunk, or one by one
// where it cannot take them all.
[[gnu::always_inline]] static inline size_t read_chunks(const char*& start, const char* chunks_end,
                                                        int32_t* ns, bool& overlong)
{
  size_t count = 0;
  size_t fetched = 0;
  const char* line = start; // the first line with no newline found yet
  for (const char* chunk = line;
       chunk < chunks_end && static_cast<size_t>(chunk - line) <= max_line; chunk += 64) {
    const uint64_t bits = P::newline_mask(chunk);
    if (P::read_chunk(chunk, bits, line - chunk, ns + count)) [[likely]] {
      count += static_cast<size_t>(std::popcount(bits));
    } else {
      for (uint64_t b = bits; b != 0; b &= b - 1) {
        const char* const end = chunk + std::countr_zero(b);
        if (!take_line(line, static_cast<size_t>(end - line), ns[count])) {
          start = line;
          overlong = true;
          return count;
        }
        ++count;
        line = end + 1;
      }
    }
    for (; FL2_ANSWER_TABLE && fetched + 2 * fetch_block <= count; fetched += fetch_block)
      fetch_lines(ns + fetched, fetch_block);
    if (bits != 0)
      line = chunk + 64 - std::countl_zero(bits);
  }
  start = line;
  if (FL2_ANSWER_TABLE)
    fetch_lines(ns + fetched, count - fetched);
  return count;
}
#endif

// The target's reader, flattened around it: g++ 12 once made a primitive a
// call, and allocated the registers of a flattened reader's own loop worse.
[[gnu::flatten]] static size_t read_batch(const char*& start, const char* chunks_end, int32_t* ns,
                                          bool& overlong)
{
#if FL2_PASS == FL2_AVX512
  return read_chunks(start, chunks_end, ns, overlong);
#else
  return read_groups(start, chunks_end, ns, overlong);
#endif
}

// ---------------------------------------------------------------------------
// The answers of a batch: line by line, or (avx512, with the table) 64 lines
// at a time by look_up and write_answers, and line by line any 64 of which
// one escapes or lies outside the table.

[[gnu::flatten]] static char* answer_lines(const int32_t* ns, size_t count, char* out, bool& big)
{
  for (size_t i = 0; i < count; ++i)
    out = answer(ns[i], out, big);
  return out;
}

#if FL2_PASS == FL2_AVX512 && FL2_ANSWER_TABLE
[[gnu::flatten]] static char* answer_blocks(const int32_t* ns, size_t count, char* out, bool& big)
{
  alignas(64) static uint8_t bytes[batch_lines + 64];
  static bool left[batch_lines / 64 + 1];
  for (size_t b = 0; b < count; b += 64)
    left[b / 64] =
        P::look_up(fl2_answers, table_n, ns + b,
                   count - b >= 64 ? ~uint64_t{0} : (uint64_t{1} << (count - b)) - 1, bytes + b);
  for (size_t i = 0; i < count; i += 64)
    if (!left[i / 64]) [[likely]]
      out = P::write_answers(bytes + i, out);
    else
      out = answer_lines(ns + i, std::min<size_t>(count - i, 64), out, big);
  return out;
}
#endif

} // namespace FL2_NAME

#undef FL2_NAME
#undef FL2_PASS
#endif // FL2_PASS
