// fl2 - a line filter: for each input line "XXn" write the number of x with
// n < x <= 2n for which n*x is divisible by x - n, in wrapped 32-bit arithmetic.
//
// Input lines carry a two-character prefix (never examined) and a decimal
// number field. A line longer than nine characters ends the run; so does the
// end of the input. The exit status is always 0 and nothing but counts is
// ever written.

#include <cstdint>
#include <cstdlib>
#include <iostream>

// Returns the number of d in [1, n] for which d divides p(d) = wrap(n*n + n*d),
// where wrap() reduces modulo 2^32 into [-2^31, 2^31) and the remainder is the
// truncating one; returns 0 for n <= 0.
//
// The candidate x = n + d gives n*x = n*n + n*d, so the count over x in (n, 2n]
// is the count over d in [1, n]. Products are kept in uint32_t, whose
// arithmetic is exactly arithmetic modulo 2^32; the conversion to int32_t then
// reads the bits as two's complement (defined since C++20), which is the
// wrapped signed value. Runs in O(n) time, O(1) space.
int32_t func(int32_t n)
{
  if (n <= 0)
    return 0;
  const uint32_t un = static_cast<uint32_t>(n);
  uint32_t p = (un + 1) * un; // d = 1: n*n + n
  int32_t count = 1;          // 1 divides everything
  for (uint32_t d = 2; d <= un; ++d) {
    p += un;
    if (static_cast<int32_t>(p) % static_cast<int32_t>(d) == 0)
      ++count;
  }
  return count;
}

int main()
{
  // Room for nine characters and the terminator. Zero-filled so that no
  // byte is ever read before it was written.
  char line[10] = {};

  while (std::cin.getline(line, sizeof line)) {
    // A line shorter than the prefix has an empty number field. Without the
    // check, strtol would read what an earlier, longer line left behind.
    const std::streamsize len = std::cin.gcount() - (std::cin.eof() ? 0 : 1);
    const int32_t n = len < 2 ? 0 : static_cast<int32_t>(std::strtol(line + 2, nullptr, 10));
    std::cout << func(n) << '\n' << std::flush;
  }
  return 0;
}
