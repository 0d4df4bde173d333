// The object layer of DrawingCanvas: text boxes placed with the text tool,
// selection and dragging with the selection tool, Delete, and the object events
// passed on from the canvas.
#include "canvas/CanvasObject.h"
#include "canvas/CanvasObjectEvent.h"
#include "canvas/CanvasObjectManager.h"
#include "canvas/DrawingCanvas.h"
#include "canvas/Text.h"
#include "canvas/tools/SelectionTool.h"
#include "canvas/tools/TextTool.h"
#include "platform/display/Stage.h"
#include "platform/events/Keyboard.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"

namespace canvas {

// Deselecting an empty text box removes it and ends the event there; a delete takes the object off
// the layer. Every other event, and each delete, is stopped here and passed on as a clone
// dispatched by the canvas.
void DrawingCanvas::objectEventHandler(const std::shared_ptr<CanvasObjectEvent>& event) {
    auto object = event->canvasObject();
    bool passOn = true;
    if (event->type() == CanvasObjectEvent::DESELECT) {
        auto text = std::dynamic_pointer_cast<Text>(object);
        if (text && text->text().empty()) {
            if (object_layer->contains(text))
                object_layer->removeChild(text);
            passOn = false;
        }
    } else if (event->type() == CanvasObjectEvent::DELETE) {
        if (object && object_layer->contains(object))
            object_layer->removeChild(object);
    }
    event->stopPropagation();
    if (passOn)
        dispatchEvent(event->clone());
}

void DrawingCanvas::keyboardShortcutHandler(platform::KeyboardEvent& event) {
    // Delete only acts while the canvas is enabled.
    if (_canvasEnabled && event.keyCode() == platform::Keyboard::DELETE)
        _objectManager->deleteSelected();
}

void DrawingCanvas::objectPress(const platform::MouseEvent& event) {
    auto stage = stageShared();
    // getObjectsUnderPoint takes stage coordinates, so off the stage the canvas's own mouse
    // position is turned into global ones.
    const platform::Point stagePoint = stage ? platform::Point(stage->mouseX(), stage->mouseY())
                                             : localToGlobal(platform::Point(mouseX(), mouseY()));
    const auto hits = object_layer->getObjectsUnderPoint(stagePoint);
    auto textTool = std::dynamic_pointer_cast<TextTool>(_tool);
    auto selectionTool = std::dynamic_pointer_cast<SelectionTool>(_tool);

    // A press on empty space with the text tool first ends any selection, and only a press with
    // nothing selected makes a new box; the selection tool just deselects.
    if (hits.empty()) {
        if (textTool) {
            if (_objectManager->areObjectsSelected()) {
                _objectManager->deselectAll();
                return;
            }
            if (!textTool->textSettings())
                return; // a text box cannot be made without settings
            auto box = Text::create(textTool->textSettings());
            box->setX(container->mouseX());
            // The new box is centred vertically on the press.
            box->setY(container->mouseY() - box->height() / 2);
            object_layer->addChild(box);
            _objectManager->deselectAll();
            _objectManager->addObject(box);
            _objectManager->setSelection({box});
        } else if (selectionTool) {
            if (_objectManager->areObjectsSelected())
                _objectManager->deselectAll();
        }
        return;
    }

    // The pressed object: the target itself, or its parent when the target is a
    // part of an object (the field of a box in edit mode).
    std::shared_ptr<CanvasObject> pressed;
    auto target = event.targetAs<platform::DisplayObject>();
    // The walk goes up from the target until it finds a node whose parent is the object layer; a
    // target outside the layer finds none and nothing is selected.
    for (auto node = target; node && !pressed; node = node->parentShared()) {
        if (node->parent() == object_layer.get())
            pressed = std::dynamic_pointer_cast<CanvasObject>(node);
    }
    if (pressed && textTool) {
        // The text tool selects a box and starts editing it once; a press on a box already editing
        // changes nothing.
        if (!pressed->editing()) {
            _objectManager->setSelection({pressed});
            pressed->setEditing(true);
        }
    } else if (pressed && selectionTool) {
        _objectManager->setSelection({pressed});
        // The selection tool drags the pressed object, except while it is being edited.
        if (!pressed->editing())
            pressed->startDrag(false);
    }
    // The mouse-up is heard on the stage, so a release anywhere reaches mouseHandler.
    if (stage) {
        _strokeStage = stage;
        _dragInProgress = true;
        stage->addEventListener(platform::MouseEvent::MOUSE_UP,
                                platform::listener(this, &DrawingCanvas::mouseHandler));
    }
}

} // namespace canvas
