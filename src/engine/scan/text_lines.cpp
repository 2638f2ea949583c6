#include "engine/scan/text_lines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/scan/disjoint_sets.h"

namespace zor {
namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const std::size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
  return v[mid];
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size())));
  return v[k];
}

struct Fit {
  double baseline = 0, slope = 0;
};

// Least squares through the bottoms of the boxes listed in use, against
// their centres across; flat when they are too few or too close together.
Fit FitBottoms(const std::vector<TRect>& boxes, const std::vector<int>& use, double height) {
  Fit f;
  if (use.empty()) return f;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  double lo = 1e300, hi = -1e300;
  for (int i : use) {
    const double x = 0.5 * (boxes[i].Left + boxes[i].Right), y = boxes[i].Bottom;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  const double n = double(use.size());
  f.baseline = sy / n;
  if (use.size() >= 3 && hi - lo >= 3 * height) {
    const double d = n * sxx - sx * sx;
    if (d > 0) {
      // A page turned by more than a few degrees is straightened first; a
      // steeper fit comes from descenders or a mark, not from the page.
      f.slope = std::clamp((n * sxy - sx * sy) / d, -0.05, 0.05);
    }
    f.baseline = (sy - f.slope * sx) / n;
  }
  return f;
}

}  // namespace

TTextLine MeasureLine(const std::vector<TRect>& boxes, double capitalRatio) {
  TTextLine line;
  std::vector<int> valid;
  std::vector<double> bottoms, heights;
  bool first = true;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TRect& b = boxes[i];
    if (b.isEmptyBox()) continue;
    valid.push_back(int(i));
    bottoms.push_back(b.Bottom);
    heights.push_back(b.Bottom - b.Top);
    line.box = first ? b
                     : TRect{std::min(line.box.Left, b.Left), std::min(line.box.Top, b.Top),
                             std::max(line.box.Right, b.Right), std::max(line.box.Bottom, b.Bottom)};
    first = false;
  }
  if (valid.empty()) return line;
  const double typical = std::max(1.0, Median(heights));
  const double tolerance = std::max(1.5, 0.12 * typical);

  // Letters sitting on the base line are the majority; descenders and
  // marks above it are not, so the median bottom finds it.
  const double medianBottom = Median(bottoms);
  std::vector<int> sitting;
  for (int i : valid)
    if (std::abs(boxes[i].Bottom - medianBottom) <= tolerance) sitting.push_back(i);
  Fit fit = FitBottoms(boxes, sitting, typical);
  // Once more about the fitted line, which on a long turned line finds the
  // sitting letters at both ends.
  sitting.clear();
  for (int i : valid) {
    const double x = 0.5 * (boxes[i].Left + boxes[i].Right);
    if (std::abs(boxes[i].Bottom - (fit.baseline + fit.slope * x)) <= tolerance) sitting.push_back(i);
  }
  if (!sitting.empty()) fit = FitBottoms(boxes, sitting, typical);
  line.baseline = fit.baseline;
  line.slope = fit.slope;

  std::vector<double> rise;  // height above the base line of each sitting letter
  for (int i : sitting) {
    const double x = 0.5 * (boxes[i].Left + boxes[i].Right);
    rise.push_back(line.BaselineAt(x) - boxes[i].Top);
  }
  if (rise.empty()) {
    line.xHeight = capitalRatio * typical;
    return line;
  }
  const double tall = Percentile(rise, 0.9);
  std::vector<double> shorter;
  for (double r : rise)
    if (r >= 0.35 * tall && r <= 0.82 * tall) shorter.push_back(r);
  if (shorter.size() >= 2 && double(shorter.size()) >= 0.15 * double(rise.size())) {
    line.xHeight = Median(shorter);
    line.xHeightFromLetters = true;
  } else {
    line.xHeight = capitalRatio * tall;
  }
  return line;
}

std::vector<std::vector<int>> ChainLines(const std::vector<TRect>& boxes,
                                         const std::vector<bool>& body, double maxGap) {
  std::vector<int> order;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (body[i] && !boxes[i].isEmptyBox()) order.push_back(int(i));
  std::sort(order.begin(), order.end(), [&](int a, int b) { return boxes[a].Left < boxes[b].Left; });
  DisjointSets sets(boxes.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const TRect& a = boxes[order[k]];
    const int ha = a.Bottom - a.Top;
    for (std::size_t m = k + 1; m < order.size(); ++m) {
      const TRect& b = boxes[order[m]];
      if (b.Left > a.Right + maxGap) break;
      const int hb = b.Bottom - b.Top;
      const int overlap = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
      if (2 * overlap < std::min(ha, hb) || 5 * overlap < 2 * std::max(ha, hb)) continue;
      sets.unite(order[k], order[m]);
    }
  }
  std::vector<std::vector<int>> clusters;
  std::vector<int> index(boxes.size(), -1);
  for (int i : order) {
    const int root = sets.find(i);
    if (index[root] < 0) {
      index[root] = int(clusters.size());
      clusters.emplace_back();
    }
    clusters[std::size_t(index[root])].push_back(i);
  }
  for (auto& c : clusters) std::sort(c.begin(), c.end());
  return clusters;
}

}  // namespace zor
