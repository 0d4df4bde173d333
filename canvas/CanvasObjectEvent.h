#pragma once

#include "platform/events/Event.h"

#include <memory>
#include <string>

namespace canvas {

class CanvasObject;

// Something happened to one canvas object: the object manager reports "select",
// "deselect" and "delete", the object itself "enterEdit" and "exitEdit". The object
// comes first in the constructor, unlike other events.
class CanvasObjectEvent : public platform::Event {
  public:
    static inline const std::string SELECT = "select";
    static inline const std::string DESELECT = "deselect";
    static inline const std::string ENTER_EDIT = "enterEdit";
    static inline const std::string EXIT_EDIT = "exitEdit";
    static inline const std::string DELETE = "delete";

    // canvasObject may be null.
    static std::shared_ptr<CanvasObjectEvent> create(std::shared_ptr<CanvasObject> canvasObject,
                                                     const std::string& type, bool bubbles = false,
                                                     bool cancelable = false) {
        return std::make_shared<CanvasObjectEvent>(std::move(canvasObject), type, bubbles, cancelable);
    }

    CanvasObjectEvent(std::shared_ptr<CanvasObject> canvasObject, const std::string& type,
                      bool bubbles = false, bool cancelable = false);

    // A new CanvasObjectEvent with the same object, type and flags.
    std::shared_ptr<platform::Event> clone() const override;
    // "[CanvasObjectEvent type="select" bubbles=false cancelable=false eventPhase=2]".
    std::string toString() const override;

    std::shared_ptr<CanvasObject> canvasObject() const { return _canvasObject; }

  private:
    std::shared_ptr<CanvasObject> _canvasObject;
};

} // namespace canvas
