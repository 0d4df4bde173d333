#pragma once

namespace platform {

// When a render that input asked for (updateAfterEvent) may reach the screen.
// Input is answered at once unless an answer to input already reached the
// screen within the last refresh; only a flood of input (many moves within one
// refresh) waits, so that it costs about one render a refresh. A timeline frame
// that shows waiting input counts as its answer; one that shows none does not
// count against input. In a window so large that a render takes long, renders
// on request take at most a quarter of the time.
// Times are in milliseconds on any steady clock; the pacer reads none itself.
class RenderPacer {
  public:
    // The display's refresh interval, in ms (60 Hz when the display does not say).
    void setRefreshInterval(double milliseconds) { m_refreshInterval = milliseconds; }
    double refreshInterval() const { return m_refreshInterval; }

    // A handler asked for a render before the next frame, at time now.
    void request(double now) {
        m_requestedAt = now;
        m_requested = true;
    }
    bool requested() const { return m_requested; }
    // The earliest time the requested render may be drawn.
    double renderAt() const;

    // A render began at start and took cost ms: answering a request (forInput),
    // or the timeline's frame. Either shows what was requested so far, and so
    // counts as the answer to it; a frame with nothing requested never delays
    // input.
    void presented(double start, double cost, bool forInput);
    // What a render has cost lately, smoothed so that one slow render (a new
    // screen) weighs little.
    double renderCost() const { return m_renderCost; }

  private:
    double m_refreshInterval = 1000.0 / 60;
    bool m_requested = false;
    bool m_answeredInput = false;
    double m_requestedAt = 0;
    // When the latest input answered was asked for, or a quarter refresh before
    // its render if that is later: pacing from the requests rather than the renders
    // keeps input at a display's rate from settling a render's delay behind it,
    // and no two renders for input come closer than three quarters of a refresh.
    double m_lastAnswered = 0;
    double m_renderCost = 0;
};

} // namespace platform
