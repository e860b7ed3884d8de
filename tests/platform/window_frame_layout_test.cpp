#include <gtest/gtest.h>

#include "platform/ui/window_frame.h"

namespace vx {
namespace {

// The frame of the error dialog as stored (423 x 186).
FrameGeometry DesignFrame() {
  return {QRect(2, 2, 419, 182), QRect(1, 1, 402, 15), QRect(403, 1, 15, 15),
          QRect(1, 16, 417, 165)};
}

void ExpectFrame(const FrameGeometry& got, const FrameGeometry& want) {
  EXPECT_EQ(got.frame, want.frame);
  EXPECT_EQ(got.title, want.title);
  EXPECT_EQ(got.close, want.close);
  EXPECT_EQ(got.background, want.background);
}

TEST(WindowFrameLayout, StoredFrameFitsItsOwnDesignSize) {
  ExpectFrame(LayoutWindowFrame(423, 186, DesignFrame()), DesignFrame());
}

TEST(WindowFrameLayout, FollowsTheWindowSizeKeepingMargins) {
  struct Case {
    int w, h;
    FrameGeometry want;
  } cases[] = {
      // Taller: only heights change.
      {423, 311,
       {QRect(2, 2, 419, 307), QRect(1, 1, 402, 15), QRect(403, 1, 15, 15),
        QRect(1, 16, 417, 290)}},
      // Wider: the close button keeps its right margin equal to its top margin.
      {600, 186,
       {QRect(2, 2, 596, 182), QRect(1, 1, 579, 15), QRect(580, 1, 15, 15),
        QRect(1, 16, 594, 165)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ExpectFrame(LayoutWindowFrame(c.w, c.h, DesignFrame()), c.want);
  }
}

TEST(WindowFrameLayout, StartsFromTheCurrentPlacesNotTheDesign) {
  // Margins come from where the controls are now: a frame at 5,3 keeps 5 and 3.
  FrameGeometry g = DesignFrame();
  g.frame.moveTo(5, 3);
  g.close.moveTop(2);
  const FrameGeometry r = LayoutWindowFrame(300, 100, g);
  EXPECT_EQ(r.frame, QRect(5, 3, 290, 94));
  EXPECT_EQ(r.close, QRect(290 - 15 - 2, 2, 15, 15));
  EXPECT_EQ(r.title.width(), r.close.left() - 1);
  EXPECT_EQ(r.background.height(), 94 - 16 - 1);
}

TEST(WindowFrameLayout, TooSmallWindowGivesNegativeSizes) {
  const FrameGeometry r = LayoutWindowFrame(3, 3, DesignFrame());
  EXPECT_EQ(r.frame.width(), -1);
  EXPECT_EQ(r.frame.height(), -1);
  EXPECT_LT(r.background.height(), 0);
  EXPECT_LT(r.title.width(), 0);
}

}  // namespace
}  // namespace vx
