#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/mini/drag_detector.h"

namespace {

MouseNotice Press(int button, int x, int y) {
    return {MouseNotice::Press, button, x, y};
}
MouseNotice Move(int x, int y) {
    return {MouseNotice::Motion, 0, x, y};
}
MouseNotice Release(int button, int x, int y) {
    return {MouseNotice::Release, button, x, y};
}

// Feeds a gesture and counts the selections the detector reports.
int Selections(const std::vector<MouseNotice>& gesture) {
    int count = 0;
    for (const MouseNotice& n : gesture)
        if (tsevent(n)) ++count;
    return count;
}

TEST(DragDetector, OnlyALeftButtonDragPastTheThresholdIsASelection) {
    struct Case {
        const char* name;
        std::vector<MouseNotice> gesture;
        int selections;
    } cases[] = {
        {"press, drag, release",
         {Press(1, 100, 100), Move(104, 100), Move(120, 101), Move(180, 102), Release(1, 180, 102)},
         1},
        {"click without a drag", {Press(1, 50, 50), Release(1, 50, 50)}, 0},
        {"click with a one-pixel wobble",
         {Press(1, 50, 50), Move(51, 50), Move(50, 51), Release(1, 51, 51)},
         0},
        {"drag of exactly the threshold", {Press(1, 10, 10), Move(18, 18), Release(1, 18, 18)}, 0},
        {"drag one pixel past the threshold",
         {Press(1, 10, 10), Move(10, 19), Release(1, 10, 19)},
         1},
        {"drag leftwards", {Press(1, 200, 10), Move(150, 10), Release(1, 150, 10)}, 1},
        {"right button drag", {Press(3, 10, 10), Move(100, 10), Release(3, 100, 10)}, 0},
        {"middle button drag", {Press(2, 10, 10), Move(100, 10), Release(2, 100, 10)}, 0},
        {"motion without a press", {Move(10, 10), Move(100, 100), Release(1, 100, 100)}, 0},
        {"double click", {Press(1, 5, 5), Release(1, 5, 5), Press(1, 5, 5), Release(1, 5, 5)}, 0},
        {"right click during a left drag does not end it",
         {Press(1, 0, 0), Move(40, 0), Press(3, 40, 0), Release(3, 40, 0), Release(1, 40, 0)},
         1},
        {"wheel during a left drag",
         {Press(1, 0, 0), Press(4, 0, 0), Release(4, 0, 0), Move(0, 30), Release(1, 0, 30)},
         1},
        {"two drags in a row",
         {Press(1, 0, 0), Move(30, 0), Release(1, 30, 0), Press(1, 0, 50), Move(0, 90),
          Release(1, 0, 90)},
         2},
        {"a drag back to the press point still dragged",
         {Press(1, 0, 0), Move(30, 0), Move(0, 0), Release(1, 0, 0)},
         1},
    };
    for (const Case& c : cases) {
        ResetDragDetector();
        EXPECT_EQ(Selections(c.gesture), c.selections) << c.name;
        EXPECT_EQ(lastmousetype, 0) << c.name << ": every left release returns to idle";
    }
}

TEST(DragDetector, StatesFollowPressDragRelease) {
    ResetDragDetector();
    tsevent(Press(1, 10, 10));
    EXPECT_EQ(lastmousetype, mousetypedown);
    tsevent(Move(12, 10));
    EXPECT_EQ(lastmousetype, mousetypedown) << "jitter is no drag";
    tsevent(Move(40, 10));
    EXPECT_EQ(lastmousetype, mousetypedrag);
    // A second press while dragging (another button, or a lost release) keeps the drag.
    tsevent(Press(1, 40, 10));
    EXPECT_EQ(lastmousetype, mousetypedrag);
    EXPECT_TRUE(tsevent(Release(1, 40, 10)));
    EXPECT_EQ(lastmousetype, 0);
}

TEST(DragDetector, ThresholdIsMeasuredFromThePressNotFromTheLastMove) {
    ResetDragDetector();
    tsevent(Press(1, 100, 100));
    for (int x = 101; x <= 108; ++x) tsevent(Move(x, 100));
    EXPECT_EQ(lastmousetype, mousetypedown);
    tsevent(Move(109, 100));
    EXPECT_EQ(lastmousetype, mousetypedrag);
    tsevent(Release(1, 109, 100));
}

}  // namespace
