#pragma once

#include <string>

namespace platform {

class KeyboardEvent;

// What an object that edits text (an input TextField) receives from the host
// while it holds the stage's keyboard focus, besides the ordinary keyDown and
// keyUp events. The host finds it by dynamic_cast on the focused object.
class TextInputTarget {
  public:
    virtual ~TextInputTarget() = default;

    // Characters typed, as UTF-8, already composed by the input method (accents,
    // dead keys); never control characters. Called once per text input event.
    virtual void textInput(const std::string& utf8) = 0;

    // The editing action of a key, called after its keyDown event was dispatched
    // to the focus: Backspace 8, Delete 46, Home 36, End 35, arrows 37..40 and
    // Enter 13 are the ones an editor acts on; others may be ignored.
    virtual void keyInput(const KeyboardEvent& event) = 0;
};

} // namespace platform
