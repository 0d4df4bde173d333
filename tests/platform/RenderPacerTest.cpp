#include "platform/host/RenderPacer.h"

#include <gtest/gtest.h>

#include <vector>

using platform::RenderPacer;

namespace {

constexpr double REFRESH = 1000.0 / 60;
constexpr double FRAME = 40; // the timeline's 25 frames a second

// Plays a window host's loop on a clock of its own: the timeline presents every
// FRAME ms; input asks for a render at the given times, and a requested render is
// drawn as soon as the pacer allows. Renders cost cost ms. Returns when each
// input render was drawn; every present, the timeline's too, goes to all.
std::vector<double> inputRenders(const std::vector<double>& requests, double until, double cost = 2,
                                 std::vector<double>* all = nullptr) {
    RenderPacer pacer;
    pacer.setRefreshInterval(REFRESH);
    std::vector<double> drawn;
    size_t next = 0;
    double nextFrame = FRAME;
    for (double now = 0; now < until; now += 0.25) {
        while (next < requests.size() && requests[next] <= now) {
            pacer.request();
            ++next;
        }
        if (now >= nextFrame) {
            pacer.presented(now, cost, false);
            nextFrame += FRAME;
            if (all)
                all->push_back(now);
        } else if (pacer.requested() && now >= pacer.renderAt()) {
            pacer.presented(now, cost, true);
            drawn.push_back(now);
            if (all)
                all->push_back(now);
        }
    }
    return drawn;
}

} // namespace

TEST(RenderPacer, InputIsAnsweredAtOnceNotAtTheNextFrame) {
    // A move now and then, each long after the last render of its own, lands just
    // after a timeline frame: it is drawn at once, not with the next frame.
    std::vector<double> moves = {FRAME + 0.5, 3 * FRAME + 1, 5 * FRAME + 0.25};
    std::vector<double> drawn = inputRenders(moves, 10 * FRAME);
    ASSERT_EQ(drawn.size(), moves.size());
    for (size_t k = 0; k < moves.size(); ++k)
        EXPECT_LT(drawn[k] - moves[k], 1) << "move " << k;
}

TEST(RenderPacer, AFloodOfInputIsDrawnOncePerRefresh) {
    // 500 moves a second for a second: input renders never two within a refresh,
    // and no more presents than a refresh's and the timeline's frames together.
    std::vector<double> moves;
    for (double t = 0; t < 1000; t += 2)
        moves.push_back(t);
    std::vector<double> all;
    std::vector<double> drawn = inputRenders(moves, 1000, 2, &all);
    for (size_t k = 1; k < drawn.size(); ++k)
        EXPECT_GE(drawn[k] - drawn[k - 1], REFRESH) << "render " << k;
    EXPECT_GE(drawn.size(), 45u);
    EXPECT_LE(all.size(), 1000 / REFRESH + 1000 / FRAME + 1);
}

TEST(RenderPacer, ATimelineFrameDoesNotDelayTheNextInputRender) {
    RenderPacer pacer;
    pacer.setRefreshInterval(REFRESH);
    pacer.request();
    EXPECT_EQ(pacer.renderAt(), 0) << "the first request is drawn at once";
    pacer.presented(100, 2, true);
    // The timeline presents just after: input that follows waits only for the
    // refresh after the last input render, not for one after the timeline's.
    pacer.presented(105, 2, false);
    pacer.request();
    EXPECT_DOUBLE_EQ(pacer.renderAt(), 100 + REFRESH);
    // A timeline render shows what was asked, and clears the request.
    pacer.presented(110, 2, false);
    EXPECT_FALSE(pacer.requested());
}

TEST(RenderPacer, SlowRendersOnRequestTakeAtMostAQuarterOfTheTime) {
    RenderPacer pacer;
    pacer.setRefreshInterval(REFRESH);
    for (int k = 0; k < 40; ++k)
        pacer.presented(1000.0 * k, 20, false);
    pacer.presented(50'000, 20, true);
    pacer.request();
    EXPECT_NEAR(pacer.renderAt(), 50'000 + 4 * 20, 0.01);
}
