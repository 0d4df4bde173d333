// The undo history of DrawingCanvas: bounded full snapshots of the bitmap.
#include "canvas/DrawingCanvas.h"
#include "platform/bitmap/BitmapData.h"

namespace canvas {

namespace {

constexpr uint32_t TRANSPARENT_WHITE = 0x00FFFFFF;

} // namespace

uint32_t DrawingCanvas::historyLength() const {
    return _history ? static_cast<uint32_t>(_history->size()) : 0;
}

void DrawingCanvas::initHistory(int32_t length) {
    _maxHistoryLength = length;
    if (length != 0) {
        _history.emplace();
        writeToHistory();
    }
}

void DrawingCanvas::writeToHistory() {
    if (!_history)
        return;
    auto& history = *_history;
    while (history.size() > static_cast<size_t>(_historyPosition) + 1) {
        history.back()->dispose();
        history.pop_back();
    }
    // The bound is compared as unsigned, so a length given beyond the largest int
    // (stored negative) still bounds the history instead of letting it grow forever.
    const size_t bound = static_cast<uint32_t>(_maxHistoryLength);
    while (!history.empty() && history.size() >= bound) {
        history.front()->dispose();
        history.erase(history.begin());
    }
    history.push_back(_bmp->clone());
    _historyPosition = static_cast<uint32_t>(history.size() - 1);
    dispatchEvent(platform::Event::create(HISTORY_LENGTH_CHANGE));
}

void DrawingCanvas::restoreFromHistory() {
    const auto& snapshot = (*_history)[_historyPosition];
    if (snapshot->width() == _bmp->width() && snapshot->height() == _bmp->height()) {
        _bmp->copyPixels(*snapshot, snapshot->rect(), platform::Point(0, 0));
        return;
    }
    auto temporary = platform::BitmapData::create(_bmp->width(), _bmp->height(), true, TRANSPARENT_WHITE);
    temporary->copyPixels(*snapshot, snapshot->rect(), platform::Point(0, 0));
    _bmp->copyPixels(*temporary, temporary->rect(), platform::Point(0, 0));
    temporary->dispose();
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
        _historyPosition = 0;
    }
    dispatchEvent(platform::Event::create(HISTORY_LENGTH_CHANGE));
}

} // namespace canvas
