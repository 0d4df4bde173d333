#pragma once

#include "platform/display/TimelineDefinition.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class BitmapData;
class DisplayObject;
class Sound;
} // namespace platform

namespace app {

struct VectorArt;

// The movie as data: the symbols, timelines, fonts and sounds described by
// assets/movie.json (see assets/README.md), with the files it names. It makes
// fresh display objects of its symbols (clips, shapes, morph shapes, pictures,
// buttons and text fields) and the timeline definitions that MovieClip plays.
//
// Loading never fails outright: a description that cannot be read gives an empty
// movie (error() says why), and a file that is missing or does not decode gives
// an empty shape or picture, so the program still runs.
class Movie : public std::enable_shared_from_this<Movie> {
  public:
    // Looks up the bytes of a file named in the description; nothing when missing.
    using Files = std::function<std::optional<std::span<const uint8_t>>(std::string_view path)>;
    // Makes an instance of a class of the code bound to a symbol.
    using ClassFactory = std::function<std::shared_ptr<platform::DisplayObject>()>;

    // Reads a description. Symbols are made from it on demand, with files.
    static std::shared_ptr<Movie> fromJson(std::string_view json, Files files);

    // The movie built into the executable, loaded on first use, its fonts
    // registered, the application's symbol classes bound and its pictures
    // prepared for the window scale set before (1 when none was).
    static const std::shared_ptr<Movie>& embedded();
    // The window scale (device pixels per stage pixel) the embedded movie is
    // prepared for; it counts when set before the movie's first use.
    static void setWindowScale(double scale);

    // Decodes a PNG or JPEG into a bitmap; null when the bytes are not a picture.
    static std::shared_ptr<platform::BitmapData> decodePicture(std::span<const uint8_t> bytes);

    // Why the description could not be read; empty when it was.
    const std::string& error() const { return m_error; }

    double frameRate() const { return m_frameRate; }
    uint32_t backgroundColor() const { return m_backgroundColor; }
    std::shared_ptr<const platform::TimelineDefinition> rootTimeline() const { return m_rootTimeline; }

    // The timeline of the clip symbol bound to className (the root timeline for the
    // root class); null when no clip symbol carries that class.
    std::shared_ptr<const platform::TimelineDefinition> timelineOfClass(std::string_view className) const;

    // A fresh instance of a symbol: a bound class's instance for a clip symbol with
    // a class of the code, else the symbol's own kind of display object. Null for
    // an unknown id and for fonts and sounds.
    std::shared_ptr<platform::DisplayObject> instantiate(int32_t symbolId) const;

    // Makes instances of className for every placement of the symbol bound to it.
    void bindClass(const std::string& className, ClassFactory factory);

    // Registers every font symbol with the text engine; fonts whose file is missing
    // or unreadable are passed over (text then falls back to another face).
    void registerFonts() const;

    // Decodes every picture now, with the smaller copies it is drawn from in a
    // window of windowScale, and traces the art placed to be cached into rasters,
    // so that no frame pays for them when it first shows them.
    void prepareAhead(double windowScale = 1) const;

    // Lets go of the decoded pictures that only the main timeline shows, and
    // only before frame (the intro's, once the title shows), so that they hold
    // no memory once nothing shows them. Should the main timeline come back to
    // them, they are decoded again, the same pixels.
    void letGoOfPicturesShownBefore(int32_t frame);

    ~Movie();

    // Used by fromJson; call that instead.
    Movie();

  private:
    struct Symbol;

    void read(std::string_view json);
    // Fills m_lastShownOnlyByRoot from the whole description.
    void noteSymbolsShownOnlyByRoot(const void* documentJson);
    std::shared_ptr<platform::TimelineDefinition> readTimeline(const void* timelineJson);
    const Symbol* findSymbol(int32_t id) const;
    std::shared_ptr<platform::DisplayObject> makeShape(const Symbol& symbol) const;
    std::shared_ptr<platform::DisplayObject> makeMorphShape(const Symbol& symbol) const;
    // The decoded picture of a bitmap symbol, decoded on first use; null when unreadable.
    std::shared_ptr<platform::BitmapData> picture(const Symbol& symbol) const;
    std::shared_ptr<platform::DisplayObject> makeBitmap(const Symbol& symbol) const;
    std::shared_ptr<platform::DisplayObject> makeButton(const Symbol& symbol) const;
    std::shared_ptr<platform::DisplayObject> makeText(const Symbol& symbol) const;
    std::shared_ptr<platform::DisplayObject> makeClip(const Symbol& symbol) const;
    std::shared_ptr<const VectorArt> vectorArt(const Symbol& symbol) const;
    std::shared_ptr<platform::Sound> sound(int32_t id) const;

    Files m_files;
    std::string m_error;
    double m_frameRate = 25;
    uint32_t m_backgroundColor = 0xFFFFFF;
    std::string m_rootClass;
    std::shared_ptr<platform::TimelineDefinition> m_rootTimeline;
    std::map<int32_t, std::unique_ptr<Symbol>> m_symbols;
    std::map<std::string, ClassFactory, std::less<>> m_classes;
    // The symbols some placement caches as a bitmap.
    std::set<int32_t> m_cachedArt;
    // The symbols placed only on the main timeline, with the last frame that shows each.
    std::map<int32_t, int32_t> m_lastShownOnlyByRoot;
};

} // namespace app
