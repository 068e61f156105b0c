// The line rules read a second time, written here from their definitions, and
// the inputs the tests build from them: what the process tests
// (stream_test.cpp, chunk_test.cpp) and the in-process tests of every target
// (target_test.cpp) compare fl2 with.
#pragma once

#include "line_cases.hpp"
#include "oracle.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fl2test {

// Printable form of a byte string, for failure messages.
inline std::string escaped(const std::string& s)
{
  std::string r;
  static const char hex[] = "0123456789abcdef";
  for (unsigned char c : s) {
    if (c == '\n')
      r += "\\n";
    else if (c == '\r')
      r += "\\r";
    else if (c == '\t')
      r += "\\t";
    else if (c == '\\')
      r += "\\\\";
    else if (c < 0x20 || c >= 0x7f) {
      r += "\\x";
      r += hex[c >> 4];
      r += hex[c & 15];
    } else
      r += static_cast<char>(c);
  }
  return r;
}

// The candidate loop's count, each n counted once.
inline int32_t cached_count(int32_t n)
{
  static std::map<int32_t, int32_t> seen;
  const auto it = seen.find(n);
  if (it != seen.end())
    return it->second;
  return seen[n] = candidate_count(n);
}

// strtol in base 10 in the C locale: white space, one sign, digits. The field
// ends at the line's end; at most seven characters, so no overflow.
inline int32_t model_field(const std::string& field)
{
  size_t i = 0;
  while (i < field.size() && std::string(" \t\n\v\f\r").find(field[i]) != std::string::npos)
    ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-'))
    negative = field[i++] == '-';
  int32_t n = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9')
    n = n * 10 + (field[i++] - '0');
  return negative ? -n : n;
}

// The lines fl2 accepts, read by the rules of the bounded read of ten: up to a
// newline (consumed) or the end of the input; nine characters at most; a
// tenth ends everything; the end of the input before any character ends
// everything.
inline std::vector<std::string> model_lines(const std::string& in)
{
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < in.size()) {
    std::string line;
    bool too_long = false;
    while (i < in.size() && in[i] != '\n') {
      if (line.size() == 9) {
        too_long = true;
        break;
      }
      line += in[i++];
    }
    if (too_long)
      break;
    if (i < in.size())
      ++i; // the newline
    lines.push_back(line);
  }
  return lines;
}

// The bytes of `in` that a loop of getline(buf, 10) takes: all of them, or up
// to just past the first nine characters of the first overlong line.
inline size_t model_taken(const std::string& in)
{
  for (size_t i = 0; i < in.size();) {
    const size_t end = std::min(in.find('\n', i), in.size());
    if (end - i > 9)
      return i + 9;
    i = end + 1;
  }
  return in.size();
}

// The same lines, read by the standard library's own bounded getline.
inline std::vector<std::string> getline_lines(const std::string& in)
{
  std::istringstream s(in);
  std::vector<std::string> lines;
  char buf[10];
  while (s.getline(buf, sizeof buf)) {
    const auto len = static_cast<size_t>(s.gcount() - (s.eof() ? 0 : 1));
    lines.emplace_back(buf, len);
  }
  return lines;
}

inline std::string model_output(const std::string& in)
{
  std::string out;
  for (const auto& line : model_lines(in)) {
    // A line shorter than the two-character prefix has an empty field.
    const int32_t n = line.size() < 2 ? 0 : model_field(line.substr(2));
    out += std::to_string(cached_count(n)) + "\n";
  }
  return out;
}

// Streams biased towards what the line rules care about.
inline std::string random_stream(std::mt19937& rng)
{
  auto pick = [&](unsigned k) { return rng() % k; };
  static const std::string digits = "0123456789";
  static const std::string spaces = " \t\v\f\r";
  static const std::string odd = std::string("+-xZ.\0\x80\xa0\xff\xc3\x7f", 11);
  std::string s;
  const unsigned lines = pick(14);
  for (unsigned l = 0; l < lines; ++l) {
    std::string line;
    if (pick(8) == 0) { // any bytes at all, any length up to 12
      const unsigned len = pick(13);
      for (unsigned i = 0; i < len; ++i)
        line += pick(2) ? digits[pick(10)] : odd[pick(static_cast<unsigned>(odd.size()))];
    } else { // prefix, white space, sign, digits, tail
      const unsigned prefix = pick(5) == 0 ? pick(2) : 2;
      for (unsigned i = 0; i < prefix; ++i)
        line += pick(3) ? static_cast<char>('a' + pick(26))
                        : odd[pick(static_cast<unsigned>(odd.size()))];
      for (unsigned i = pick(4) == 0 ? pick(3) : 0; i > 0; --i)
        line += spaces[pick(5)];
      if (pick(4) == 0)
        line += "+-"[pick(2)];
      for (unsigned i = pick(6); i > 0; --i)
        line += digits[pick(10)];
      if (pick(4) == 0)
        line += pick(2) ? spaces[pick(5)] : odd[pick(static_cast<unsigned>(odd.size()))];
      if (pick(12) == 0) // pad to ten or more
        while (line.size() < 10 + pick(3))
          line += digits[pick(10)];
    }
    s += line;
    if (l + 1 < lines || pick(3) != 0)
      s += '\n';
  }
  return s;
}

// The answers to `in` by the line rules as the standard library states them:
// std::istream::getline(buf, 10), then strtol(buf + 2, 0, 10) for a line of
// two characters or more and 0 for a shorter one. `ended` is set when a line
// of ten characters or more ended the reading, not the end of the input.
struct Reading {
  std::string out;
  bool ended = false;
};

inline Reading standard_reading(const std::string& in)
{
  std::istringstream s(in);
  Reading r;
  char buf[10];
  while (s.getline(buf, sizeof buf)) {
    const auto len = s.gcount() - (s.eof() ? 0 : 1);
    const long n = len < 2 ? 0 : std::strtol(buf + 2, nullptr, 10);
    r.out += std::to_string(cached_count(static_cast<int32_t>(n))) + '\n';
  }
  r.ended = !s.eof();
  return r;
}

// Whole lines of exactly `bytes` bytes: first one of 0 to 4 bytes (nothing,
// an empty line, two empty lines, a bare prefix, a one-digit field), then
// lines of five bytes whose answers alternate, so that an answer lost or
// repeated shows.
inline std::string lines_of(size_t bytes)
{
  static const char* const heads[] = {"", "\n", "\n\n", "ab\n", "ab1\n"};
  std::string s = heads[bytes % 5];
  for (size_t i = 0; s.size() < bytes; ++i)
    s += i % 2 == 0 ? "ab12\n" : "ab24\n";
  return s;
}

// At least 128 bytes of lines: whatever its offset, a case shorter than a
// chunk then ends at least two chunks before the input does.
inline const std::string& trailer()
{
  static const std::string t = [] {
    std::string s;
    while (s.size() < 128)
      s += "ab6\nab12\nab24\nab1\n";
    return s;
  }();
  return t;
}

// A case of the line-rule table at `offset` bytes past the start of a
// 64-byte chunk of fl2's buffer: `chunks` whole chunks and `offset` bytes of
// lines before it, then the trailer, unless a line of the case ends the run.
// A case whose input ends without a newline is about the end of the input,
// which stays right after it; it gets two more chunks of lines before it
// instead, so that they are read in a batch up to it.
struct Placed {
  std::string in;
  std::string want;
  size_t at = 0;  // where the case starts
  size_t end = 0; // where it ends
};

inline Placed place(const Case& c, size_t offset, size_t chunks)
{
  const bool at_the_end = !c.in.empty() && c.in.back() != '\n';
  const std::string before = lines_of(64 * (chunks + (at_the_end ? 2 : 0)) + offset);
  Placed p;
  p.in = before + c.in;
  p.at = before.size();
  p.end = p.in.size();
  p.want = standard_reading(before).out + c.out;
  if (!at_the_end && !standard_reading(c.in).ended) {
    p.in += trailer();
    p.want += standard_reading(trailer()).out;
  }
  return p;
}

} // namespace fl2test
