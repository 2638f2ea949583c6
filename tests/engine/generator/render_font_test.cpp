/*
 * Drives RenderFont with a fake rasteriser whose font selection can be made to throw. A missing
 * font or a ZorError must come back as a result with ok false and a reason, while std::bad_alloc
 * must pass through to the caller.
 */
#include "engine/generator/render_font.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "engine/core/errors.h"
#include "fake_rasteriser.h"

namespace zor {
namespace {

// A plain font whose selection fails as the test says.
class ThrowingRasteriser : public test::FakeRasteriser {
 public:
  // Runs before the real selection, so a throw here stands for a font that fails on being
  // selected; when empty, selection works as in the base class.
  std::function<void()> onSelect;
  bool SelectFont(const std::string& name, char style, FontSize size) override {
    if (onSelect) onSelect();
    return FakeRasteriser::SelectFont(name, style, size);
  }
};

TFontEntry Entry(const char* name) {
  TFontEntry e;
  e.Name = name;
  return e;
}

TEST(RenderFont, ABadFontIsRejectedWithItsReason) {
  ThrowingRasteriser r;
  test::AddPlainFont(r, "Plain", ' ');
  struct Case {
    const char* name;
    const char* font;
    std::function<void()> select;
    const char* reason;  // empty: rendered
  };
  const Case cases[] = {
      {"rendered", "Plain", nullptr, ""},
      {"not installed", "Missing", nullptr, "the font is not installed"},
      {"a failing step", "Plain", [] { throw ZorError("the outline is damaged"); }, "the outline is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in each round, so that a null hook clears the one before and no case inherits
    // another's throw.
    r.onSelect = c.select;
    const RenderedFont out = RenderFont(Entry(c.font), r);
    EXPECT_EQ(out.ok, *c.reason == 0);
    EXPECT_EQ(out.reason, c.reason);
  }
}

TEST(RenderFont, RunningOutOfMemoryIsNoRejection) {
  ThrowingRasteriser r;
  test::AddPlainFont(r, "Plain", ' ');
  r.onSelect = [] { throw std::bad_alloc(); };
  EXPECT_THROW(RenderFont(Entry("Plain"), r), std::bad_alloc);
}

}  // namespace
}  // namespace zor
