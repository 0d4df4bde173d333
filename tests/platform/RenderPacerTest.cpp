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
            pacer.request(now);
            ++next;
        }
        if (now >= nextFrame) {
            nextFrame += FRAME;
            // A frame that comes while input waits is drawn with that input.
            if (!pacer.requested() || now >= pacer.renderAt()) {
                pacer.presented(now, cost, false);
                if (all)
                    all->push_back(now);
            }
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
    // 500 moves a second for a second: with the timeline's frames, drawn with the
    // waiting input, about one present a refresh, never two closer than three
    // quarters of one.
    std::vector<double> moves;
    for (double t = 0; t < 1000; t += 2)
        moves.push_back(t);
    std::vector<double> all;
    std::vector<double> drawn = inputRenders(moves, 1000, 2, &all);
    for (size_t k = 1; k < all.size(); ++k)
        EXPECT_GE(all[k] - all[k - 1], 0.75 * REFRESH) << "present " << k;
    EXPECT_GE(drawn.size(), 30u);
    EXPECT_LE(all.size(), 1.1 * 1000 / REFRESH);
}

TEST(RenderPacer, ATimelineFrameDoesNotDelayTheNextInputRender) {
    RenderPacer pacer;
    pacer.setRefreshInterval(REFRESH);
    pacer.request(99);
    EXPECT_EQ(pacer.renderAt(), 0) << "the first request is drawn at once";
    pacer.presented(100, 2, true);
    // The timeline presents with nothing asked: input that follows waits only for
    // the refresh after the input last answered, not for one after the frame.
    pacer.presented(103, 2, false);
    pacer.request(105);
    EXPECT_DOUBLE_EQ(pacer.renderAt(), 99 + REFRESH);
    // A timeline frame drawn while input waited shows that input, and clears the
    // request; the input after it is paced from when that one was asked for.
    pacer.presented(108, 2, false);
    EXPECT_FALSE(pacer.requested());
    pacer.request(130);
    EXPECT_DOUBLE_EQ(pacer.renderAt(), 105 + REFRESH);
}

TEST(RenderPacer, InputAtTheDisplaysRateDoesNotFallARefreshBehind) {
    // A move each refresh, some a little early: each waits no more than it came
    // early, and the delay does not add up from move to move.
    std::vector<double> moves;
    for (int k = 0; k < 60; ++k)
        moves.push_back(3 + k * REFRESH - (k % 3 == 0 ? 1.5 : 0));
    std::vector<double> drawn = inputRenders(moves, 1100);
    ASSERT_EQ(drawn.size(), moves.size());
    for (size_t k = 0; k < moves.size(); ++k)
        EXPECT_LE(drawn[k] - moves[k], 1.75) << "move " << k;
}

TEST(RenderPacer, SlowRendersOnRequestTakeAtMostAQuarterOfTheTime) {
    RenderPacer pacer;
    pacer.setRefreshInterval(REFRESH);
    for (int k = 0; k < 40; ++k)
        pacer.presented(1000.0 * k, 20, false);
    pacer.request(50'000);
    pacer.presented(50'000, 20, true);
    pacer.request(50'001);
    EXPECT_NEAR(pacer.renderAt(), 50'000 + 4 * 20, 0.01);
}
