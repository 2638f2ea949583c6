// The turn must give the same pixels wherever it is built: a fused
// multiply-add rounds rx*c - ry*s once instead of twice and moves pixels that
// sit on a rounding edge. GCC contracts by default even in ISO mode when the
// target has FMA, and ignores the standard pragma in C++, hence both forms.
// Placed before every include so inline functions share the setting.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "engine/scan/turn.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/progress.h"

namespace zor {
namespace {

using Word = MonoBitmap::Word;

constexpr int kTurnMessage = text::kTurning;

// Above this |sin|, y' changes every few pixels along a row and mapping runs
// by their ends stops paying; pixels are mapped one by one there.
constexpr double kRunsMaxSine = 0.2;

// nearest() for the rotation's inner loop: adding 1.5 * 2^52 leaves a double
// whose last unit is 1, so the addition itself rounds to an integer in the
// current (round half to even) mode, exactly as std::nearbyint does; the low
// 32 bits of the mantissa then hold that integer in two's complement. Valid
// for |v| < 2^31, which every coordinate of an int-sized bitmap satisfies.
inline std::int32_t Nearest32(double v) {
#if FLT_EVAL_METHOD == 0
  const double t = v + 6755399441055744.0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(t)));
#else
  return static_cast<std::int32_t>(std::nearbyint(v));
#endif
}

int ClampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// nearest(v) + centre for arbitrary rectangles, kept inside int.
int RoundedPlus(double v, int centre) {
  constexpr double kLimit = 4.0e18;
  const double r = std::nearbyint(std::clamp(v, -kLimit, kLimit));
  return ClampToInt(static_cast<long long>(r) + centre);
}

// Restores the windows that the turn disabled, also when it fails.
class TurnWindowsGuard {
 public:
  TurnWindowsGuard(IProgress* progress, ILongOperationObserver* observer)
      : progress_(progress), observer_(observer) {
    if (observer_) observer_->LongOperationStarted();
    if (progress_) progress_->Show();
  }
  ~TurnWindowsGuard() {
    if (observer_) observer_->LongOperationEnded();
    if (progress_) progress_->Hide();
  }
  TurnWindowsGuard(const TurnWindowsGuard&) = delete;
  TurnWindowsGuard& operator=(const TurnWindowsGuard&) = delete;

 private:
  IProgress* progress_;
  ILongOperationObserver* observer_;
};

bool IsAborted(const IProgress* progress) { return progress && progress->Aborted(); }

// Sets pixels x1 .. x2 (inclusive, both inside the row) black. Spans of one
// or two words, the usual case, take no data-dependent branch.
inline void OrSpan(Word* row, int x1, int x2) {
  const int w1 = x1 >> 6, w2 = x2 >> 6;
  const Word first = ~Word(0) << (x1 & 63);
  const Word last = ~Word(0) >> (63 - (x2 & 63));
  const bool one = w1 == w2;
  row[w1] |= one ? (first & last) : first;
  for (int i = w1 + 1; i < w2; ++i) row[i] = ~Word(0);
  row[w2] |= one ? (first & last) : last;
}

}  // namespace

std::optional<double> TurnAngle(int x0, int y0, int x1, int y1) {
  const double dx = double(x1) - double(x0);
  const double dy = double(y1) - double(y0);
  if (std::fabs(dx) <= 0.01 && std::fabs(dy) <= 0.01) return std::nullopt;
  double theta;
  if (std::fabs(dx) > 0.01)
    theta = -std::atan(dy / dx);
  else
    theta = dy > 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  if (dx < 0) theta = theta + kTurnHalfTurn;
  if (theta == 0) return std::nullopt;
  return theta;
}

TRect RotatedBounds(const TRect& rect, double theta) {
  const int cx = ClampToInt((static_cast<long long>(rect.Right) - rect.Left) / 2);
  const int cy = ClampToInt((static_cast<long long>(rect.Bottom) - rect.Top) / 2);
  const double c = std::cos(theta), s = std::sin(theta);
  const int xs[4] = {rect.Left, rect.Right, rect.Right, rect.Left};
  const int ys[4] = {rect.Top, rect.Top, rect.Bottom, rect.Bottom};
  TRect out;
  for (int i = 0; i < 4; ++i) {
    // Differences in double: far-apart int coordinates must not overflow.
    const double px = double(xs[i]) - double(cx);
    const double py = double(ys[i]) - double(cy);
    const int x = RoundedPlus(px * c - py * s, cx);
    const int y = RoundedPlus(py * c + px * s, cy);
    if (i == 0) {
      out = TRect{x, y, x, y};
    } else {
      out.Left = std::min(out.Left, x);
      out.Top = std::min(out.Top, y);
      out.Right = std::max(out.Right, x);
      out.Bottom = std::max(out.Bottom, y);
    }
  }
  return out;
}

void RotateForward(const MonoBitmap& source, MonoBitmap& destination, double theta, int offsetX,
                   int offsetY, IProgress* progress) {
  const int w = source.width(), h = source.height();
  const int hx = w / 2, hy = h / 2;
  const double c = std::cos(theta), s = std::sin(theta);

  // rx*c and rx*s per column, the same doubles the per-pixel form computes:
  // rx starts at -hx and grows by 1.0, so it is always an exact integer.
  const std::size_t columns = static_cast<std::size_t>(w);
  std::vector<double> colC(columns), colS(columns);
  double rx = -hx;
  for (int x = 0; x < w; ++x) {
    colC[std::size_t(x)] = rx * c;
    colS[std::size_t(x)] = rx * s;
    rx += 1.0;
  }

  const long long baseX = static_cast<long long>(offsetX) + hx;
  const long long baseY = static_cast<long long>(offsetY) + hy;
  const long long dw = destination.width();
  const long long dh = destination.height();
  const std::size_t dstWords = std::size_t(destination.wordsPerRow());
  Word* const dst = destination.empty() ? nullptr : destination.row(0);
  const int words = source.wordsPerRow();

  // Along a source row both destination coordinates are monotone in x (each
  // is nearest() of a constant plus a monotone column term). When x' also
  // moves by less than one pixel per column, a run of black pixels whose
  // ends land in the same destination row covers exactly the span between
  // its ends' x' there, so runs can be mapped by their ends. Worth it only
  // while y' changes seldom along a row (shallow turns, the usual deskew).
  double maxStep = 0;
  for (std::size_t x = 1; x < columns; ++x)
    maxStep = std::max(maxStep, std::fabs(colC[x] - colC[x - 1]));
  // Room for the rounding of colC[x] - ry*s (|value| <= w + h) and of maxStep.
  const double slack = 8.0 * (double(w) + double(h) + 2.0) * DBL_EPSILON;
  const bool byRuns = maxStep + slack < 1.0 && std::fabs(s) <= kRunsMaxSine;

  double ry = -hy;
  for (int y = 0; y < h; ++y, ry += 1.0) {
    if (IsAborted(progress)) return;
    if (progress) progress->SetPosition(y);
    const double rowS = ry * s;
    const double rowC = ry * c;
    const Word* src = source.row(y);
    auto destX = [&](int x) { return baseX + Nearest32(colC[std::size_t(x)] - rowS); };
    auto destY = [&](int x) { return baseY + Nearest32(rowC + colS[std::size_t(x)]); };

    if (byRuns) {
      bool blank = true;
      for (int i = 0; i < words && blank; ++i) blank = src[i] == 0;
      if (blank) continue;
      // Pixels a .. b of the row, all black and landing in row dy.
      auto emit = [&](int a, int b, long long dy) {
        if (dy < 0 || dy >= dh) return;
        long long x1 = destX(a), x2 = destX(b);
        if (x1 > x2) std::swap(x1, x2);
        x1 = std::max(x1, 0LL);
        x2 = std::min(x2, dw - 1);
        if (x1 > x2) return;
        OrSpan(dst + std::size_t(dy) * dstWords, int(x1), int(x2));
      };
      int x = 0;
      while (x < w) {
        // The next run of black pixels from x: [a, b].
        int wi = x >> 6;
        Word bits = src[wi] & (~Word(0) << (x & 63));
        while (!bits && ++wi < words) bits = src[wi];
        if (!bits) break;
        const int a = wi * MonoBitmap::kWordBits + std::countr_zero(bits);
        int wj = a >> 6;
        Word gaps = ~src[wj] & (~Word(0) << (a & 63));
        while (!gaps && ++wj < words) gaps = ~src[wj];
        const int end = gaps ? std::min(wj * MonoBitmap::kWordBits + std::countr_zero(gaps), w) : w;
        const int b = end - 1;
        x = end;
        // Split where y' changes; y' is monotone, so a bisection finds
        // the last pixel of each destination row.
        int from = a;
        long long ya = destY(a);
        const long long yb = destY(b);
        while (ya != yb) {
          int lo = from, hi = b;  // destY(lo) == ya, destY(hi) != ya
          while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (destY(mid) == ya) lo = mid;
            else hi = mid;
          }
          emit(from, lo, ya);
          from = hi;
          ya = destY(hi);
        }
        emit(from, b, ya);
      }
      continue;
    }

    // Pixel by pixel. Neighbouring source pixels often land in the same
    // destination word; collecting them in a register saves a memory round
    // trip per pixel.
    std::size_t current = 0;
    Word pending = 0;
    for (int wi = 0; wi < words; ++wi) {
      Word bits = src[wi];
      while (bits) {
        const int x = wi * MonoBitmap::kWordBits + std::countr_zero(bits);
        bits &= bits - 1;
        const long long dx = destX(x), dy = destY(x);
        if (dx < 0 || dx >= dw || dy < 0 || dy >= dh) continue;
        const std::size_t index = std::size_t(dy) * dstWords + std::size_t(dx >> 6);
        if (index != current) {
          dst[current] |= pending;  // pending is 0 until something landed
          current = index;
          pending = 0;
        }
        pending |= Word(1) << (dx & 63);
      }
    }
    if (pending) dst[current] |= pending;
  }
}

void CloseGaps(MonoBitmap& bitmap, IProgress* progress) {
  const int words = bitmap.wordsPerRow();
  for (int y = 1; y < bitmap.height(); ++y) {
    if (IsAborted(progress)) return;
    if (progress) progress->Step();
    Word* row = bitmap.row(y);
    // Neighbours from the original row (see the header for why that equals
    // filling in place). Column 0 has no left neighbour and so never fills;
    // the right neighbour of the last column is a padding bit or nothing,
    // both white.
    Word carry = 0;
    for (int i = 0; i < words; ++i) {
      const Word w = row[i];
      const Word next = i + 1 < words ? row[i + 1] : 0;
      const Word left = (w << 1) | carry;
      const Word right = (w >> 1) | (next << 63);
      carry = w >> 63;
      row[i] = w | (left & right);
    }
  }
}

TurnOutcome TurnPicture(MonoBitmap& picture, int x0, int y0, int x1, int y1, bool shiftHeld,
                        IProgress* progress, ILongOperationObserver* observer) {
  const std::optional<double> angle = TurnAngle(x0, y0, x1, y1);
  if (!angle) return TurnOutcome::NoChange;
  const bool gaps = !shiftHeld && x1 != x0;  // |dx| > 0.01 for whole pixels
  return TurnPictureBy(picture, *angle, gaps, progress, observer);
}

TurnOutcome TurnPictureBy(MonoBitmap& picture, double theta, bool closeGaps, IProgress* progress,
                          ILongOperationObserver* observer) {
  if (theta == 0) return TurnOutcome::NoChange;
  if (progress) {
    progress->Reset();
    progress->SetMessage(LoadText(kTurnMessage));
  }
  const int w = picture.width(), h = picture.height();
  const TRect bounds = RotatedBounds(TRect{0, 0, w, h}, theta);
  const long long newW = static_cast<long long>(bounds.Right) - bounds.Left;
  const long long newH = static_cast<long long>(bounds.Bottom) - bounds.Top;
  // A turned size that an int cannot hold is as impossible as the memory.
  if (newW > std::numeric_limits<int>::max() || newH > std::numeric_limits<int>::max())
    throw std::bad_alloc();
  const int offsetX = static_cast<int>((newW - w) / 2);
  const int offsetY = static_cast<int>((newH - h) / 2);
  if (progress) {
    progress->SetMinimum(0);
    const long long maximum = closeGaps ? static_cast<long long>(h) + newH : h;
    progress->SetMaximum(static_cast<std::int32_t>(
        std::min<long long>(maximum, std::numeric_limits<std::int32_t>::max())));
  }

  TurnWindowsGuard windows(progress, observer);
  MonoBitmap destination(static_cast<int>(newW), static_cast<int>(newH));
  RotateForward(picture, destination, theta, offsetX, offsetY, progress);
  if (IsAborted(progress)) return TurnOutcome::Aborted;
  if (closeGaps) {
    CloseGaps(destination, progress);
    if (IsAborted(progress)) return TurnOutcome::Aborted;
  }
  picture = std::move(destination);
  return TurnOutcome::Turned;
}

}  // namespace zor
