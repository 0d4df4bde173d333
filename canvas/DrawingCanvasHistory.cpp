// The undo history of DrawingCanvas: bounded full snapshots of the bitmap.
#include "canvas/DrawingCanvas.h"
#include "platform/bitmap/BitmapData.h"

#include <algorithm>
#include <cmath>

namespace canvas {

namespace {

// Background of the bitmap that a snapshot of another size is copied onto, so pixels the snapshot
// does not cover get this value instead of keeping what was drawn last.
constexpr uint32_t TRANSPARENT_WHITE = 0x00FFFFFF;
// Below this a snapshot's bookkeeping, not its pixels, is what it costs.
constexpr uint64_t SMALLEST_SNAPSHOT_COST = 4096;

// Four bytes per pixel, never below the floor: a 100 by 100 snapshot costs 40000, a 10 by 10 one
// 400, raised to 4096. The product is taken in 64 bits before the cast.
uint64_t snapshotCost(int64_t width, int64_t height) {
    return std::max<uint64_t>(static_cast<uint64_t>(width * height) * 4, SMALLEST_SNAPSHOT_COST);
}

uint64_t snapshotCost(const platform::BitmapData& snapshot) {
    return snapshotCost(snapshot.width(), snapshot.height());
}

} // namespace

uint32_t DrawingCanvas::historyLength() const {
    return _history ? static_cast<uint32_t>(_history->size()) : 0;
}

uint32_t DrawingCanvas::maxHistoryLength() const {
    // How many snapshots of the current raster size fit in MAX_HISTORY_BYTES, at least one, and
    // never more than the length set in initHistory.
    const uint64_t fitting = std::max<uint64_t>(
        MAX_HISTORY_BYTES / snapshotCost(rasterWidth(_density), rasterHeight(_density)), 1);
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(_maxHistoryLength), fitting));
}

void DrawingCanvas::initHistory(int32_t length) {
    _maxHistoryLength = length;
    // A length of 0 leaves _history empty, so writing, stepping and resampling do nothing;
    // otherwise the first snapshot holds the picture as it starts.
    if (length != 0) {
        _history.emplace();
        writeToHistory();
    }
}

void DrawingCanvas::writeToHistory() {
    if (!_history)
        return;
    auto& history = *_history;
    // A write after stepping back drops every snapshot newer than the shown one, so nothing can be
    // redone past it.
    while (history.size() > static_cast<size_t>(_historyPosition) + 1)
        dropNewestSnapshot();
    const size_t bound = maxHistoryLength();
    const uint64_t cost = snapshotCost(*_bmp);
    // Oldest snapshots go until one more fits both the count and the byte budget; an empty history
    // still takes the snapshot, even one that alone is over budget.
    while (!history.empty() && (history.size() >= bound || _historyBytes + cost > MAX_HISTORY_BYTES))
        dropOldestSnapshot();
    history.push_back(_bmp->clone());
    _historyBytes += cost;
    _historyPosition = static_cast<uint32_t>(history.size() - 1);
    dispatchEvent(platform::Event::create(HISTORY_LENGTH_CHANGE));
}

void DrawingCanvas::dropOldestSnapshot() {
    auto& history = *_history;
    _historyBytes -= snapshotCost(*history.front());
    history.front()->dispose();
    history.pop_front();
}

void DrawingCanvas::dropNewestSnapshot() {
    auto& history = *_history;
    _historyBytes -= snapshotCost(*history.back());
    history.back()->dispose();
    history.pop_back();
}

void DrawingCanvas::restoreFromHistory() {
    const auto& snapshot = (*_history)[_historyPosition];
    // A snapshot of the bitmap's own size is copied straight in.
    if (snapshot->width() == _bmp->width() && snapshot->height() == _bmp->height()) {
        _bmp->copyPixels(*snapshot, snapshot->rect(), platform::Point(0, 0));
        return;
    }
    // A snapshot of another size lands on a fresh bitmap of the current size first, so the copy
    // into _bmp writes every pixel.
    auto temporary = platform::BitmapData::create(_bmp->width(), _bmp->height(), true, TRANSPARENT_WHITE);
    temporary->copyPixels(*snapshot, snapshot->rect(), platform::Point(0, 0));
    _bmp->copyPixels(*temporary, temporary->rect(), platform::Point(0, 0));
    temporary->dispose();
}

void DrawingCanvas::resampleHistory(double from, double to) {
    if (!_history)
        return;
    _historyBytes = 0;
    for (auto& snapshot : *_history) {
        // A snapshot taken before a resize has its own canvas size.
        const auto width = uint32_t(std::max(1L, std::lround(snapshot->width() / from)));
        const auto height = uint32_t(std::max(1L, std::lround(snapshot->height() / from)));
        auto fresh = resampled(*snapshot, rasterSide(width, to), rasterSide(height, to), to / from);
        snapshot->dispose();
        snapshot = fresh;
        _historyBytes += snapshotCost(*snapshot);
    }
    // A denser picture may no longer fit the history's memory: the snapshots
    // farthest from the one shown go first.
    while (_history->size() > 1 && _historyBytes > MAX_HISTORY_BYTES) {
        // Dropping the oldest shifts every index down by one, so the position follows to keep
        // pointing at the same snapshot.
        if (_historyPosition > 0) {
            dropOldestSnapshot();
            --_historyPosition;
        } else {
            dropNewestSnapshot();
        }
    }
}

void DrawingCanvas::prevHistory() {
    if (!_history || _historyPosition == 0 || _history->empty())
        return;
    --_historyPosition;
    restoreFromHistory();
}

void DrawingCanvas::nextHistory() {
    if (!_history || static_cast<size_t>(_historyPosition) + 1 >= _history->size())
        return;
    ++_historyPosition;
    restoreFromHistory();
}

void DrawingCanvas::clearHistory() {
    if (_history) {
        for (const auto& snapshot : *_history)
            snapshot->dispose();
        _history.emplace();
        _historyBytes = 0;
        _historyPosition = 0;
    }
    dispatchEvent(platform::Event::create(HISTORY_LENGTH_CHANGE));
}

} // namespace canvas
