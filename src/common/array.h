// One-based fixed-size arrays and blank-padded texts of the shared state.
#ifndef VORK_COMMON_ARRAY_H_
#define VORK_COMMON_ARRAY_H_

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vork {

// Indices 1..N, as the record definitions and the algorithms number them.
template <class T, int N>
struct Array1 {
  T& operator()(int32_t i) {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  const T& operator()(int32_t i) const {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  void Fill(T x) {
    for (auto& e : v) e = x;
  }
  T v[N];
};

// Indices (1..R, 1..C), the first index varying fastest in storage, so a
// record that fills A(1..R, j) fills R consecutive elements.
template <class T, int R, int C>
struct Array2 {
  T& operator()(int32_t i, int32_t j) {
    assert(i >= 1 && i <= R && j >= 1 && j <= C);
    return v[(i - 1) + (j - 1) * R];
  }
  const T& operator()(int32_t i, int32_t j) const {
    assert(i >= 1 && i <= R && j >= 1 && j <= C);
    return v[(i - 1) + (j - 1) * R];
  }
  // Column j: the R elements A(1..R, j).
  T* Column(int32_t j) { return &v[(j - 1) * R]; }
  void Fill(T x) {
    for (auto& e : v) e = x;
  }
  T v[R * C];
};

// A text variable of fixed length N, blank-padded on the right.
template <int N>
struct Text {
  Text() { std::memset(c, ' ', N); }
  Text(std::string_view s) { Set(s); }  // NOLINT: implicit from literals
  void Set(std::string_view s) {
    std::memset(c, ' ', N);
    std::memcpy(c, s.data(), s.size() < size_t(N) ? s.size() : size_t(N));
  }
  std::string_view view() const { return std::string_view(c, N); }
  // The text without leading and trailing blanks.
  std::string_view Trimmed() const {
    std::string_view s = view();
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  static constexpr int kLength = N;
  char c[N];
};

// A monthly array, index 1 = January.
using F12 = Array1<float, 12>;

}  // namespace vork

#endif  // VORK_COMMON_ARRAY_H_
