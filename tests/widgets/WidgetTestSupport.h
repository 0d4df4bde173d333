#pragma once

#include "assets/EmbeddedAssets.h"
#include "platform/events/Event.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListener.h"
#include "platform/text/Font.h"
#include "widgets/Style.h"

#include <memory>
#include <string>
#include <vector>

namespace widget_test {

// The widgets' pixel font, registered as the movie registers it, so text is
// measured in the face the widgets ask for.
inline void registerPixelFont() {
    static bool done = [] {
        auto bytes = assets::find("fonts/PixelSeven.bdf");
        if (bytes)
            platform::Font::registerFont(platform::Font::createFromMemory(
                std::vector<uint8_t>(bytes->begin(), bytes->end()), platform::FontType::EMBEDDED,
                std::string("Pixel Seven"), std::string(platform::FontStyle::REGULAR)));
        return true;
    }();
    (void)done;
}

// Records the types of the events a dispatcher hears, in order.
struct EventLog {
    std::vector<std::string> types;
    std::vector<std::shared_ptr<platform::Event>> events;

    void listen(platform::EventDispatcher& dispatcher, const std::string& type) {
        dispatcher.addEventListener(
            type, platform::EventListener(this, [this](const std::shared_ptr<platform::Event>& e) {
                types.push_back(e->type());
                events.push_back(e);
            }));
    }
    size_t count(const std::string& type) const {
        size_t n = 0;
        for (const auto& t : types)
            n += t == type;
        return n;
    }
};

// Restores the light palette after a test that changes Style.
struct LightStyleGuard {
    ~LightStyleGuard() { widgets::Style::setStyle(widgets::Style::LIGHT); }
};

} // namespace widget_test
