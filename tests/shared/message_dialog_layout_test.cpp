/*
 * Checks the pure arithmetic behind the message dialog: LayoutMessageDialog sizes the frame,
 * background and details box from a window size and the stored design, and
 * ToggledMessageDialogHeight picks the height that follows a details press.
 */
#include <gtest/gtest.h>

#include "shared/message_dialog.h"

namespace vx {
namespace {

MessageDialogGeometry Design() {
  return {{QRect(2, 2, 419, 182), QRect(1, 1, 402, 15), QRect(403, 1, 15, 15),
           QRect(1, 16, 417, 165)},
          QRect(17, 169, 384, 102)};
}

TEST(MessageDialogLayout, CollapsedDetailsHeightIsNegative) {
  const MessageDialogGeometry g = LayoutMessageDialog(423, 186, Design());
  EXPECT_EQ(g.frame.background, QRect(1, 16, 417, 165));
  // 165 − 169 − 17: the box lies below the background and is hidden.
  EXPECT_EQ(g.details.height(), -21);
  EXPECT_EQ(g.details.topLeft(), QPoint(17, 169));
  EXPECT_EQ(g.details.width(), 384);
}

TEST(MessageDialogLayout, ExpandedDetailsFillTheBackground) {
  // 311 is 125 more than 186, so the frame grows to 182+125=307 and the background to 165+125=290,
  // which leaves the details box 290−169−17=104 high.
  const MessageDialogGeometry g = LayoutMessageDialog(423, 311, Design());
  EXPECT_EQ(g.frame.frame, QRect(2, 2, 419, 307));
  EXPECT_EQ(g.frame.background, QRect(1, 16, 417, 290));
  EXPECT_EQ(g.details, QRect(17, 169, 384, 290 - 169 - 17));
}

TEST(MessageDialogLayout, DetailsToggle) {
  struct Case {
    int from, to;
  } cases[] = {{186, 311}, {311, 186}, {250, 311}, {0, 311}, {312, 311}};
  for (const Case& c : cases) EXPECT_EQ(ToggledMessageDialogHeight(c.from), c.to) << c.from;
  EXPECT_EQ(ToggledMessageDialogHeight(ToggledMessageDialogHeight(186)), 186);
}

}  // namespace
}  // namespace vx
