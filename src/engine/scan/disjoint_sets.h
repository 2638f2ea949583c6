#pragma once
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace zor {

// Union-find over 0 .. n-1 with path halving. The smaller index stays the
// root of a union, so roots follow the order in which items were numbered.
struct DisjointSets {
  std::vector<int> parent;
  explicit DisjointSets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int i) {
    while (parent[i] != i) {
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  }
  void unite(int a, int b) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent[b] = a;
  }
};

}  // namespace zor
