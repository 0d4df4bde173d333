/*
 * Turns a JSON movie description into symbols and timeline definitions, and makes display objects
 * from them on demand. read first checks the whole document, then stores every symbol, and only
 * then builds the timelines. Each timeline's placements create their instances through instantiate
 * and keep only a weak reference to the movie. A symbol's picture, vector art or sound is loaded
 * on first use and cached in mutable Symbol fields that every instance shares. embedded builds the
 * single movie from the bundled assets, registers its fonts, prepares picture reductions and
 * cached rasters, and binds the application classes that makeClip uses for sprites with a class
 * name.
 */
#include "app/Movie.h"

#include "app/S_22.h"
#include "app/VectorArt.h"
#include "app/circulo.h"
#include "app/simbolo1.h"
#include "app/simbolo2.h"
#include "app/simbolo3.h"
#include "app/simbolo4.h"
#include "app/simbolo5.h"
#include "app/simbolo6.h"
#include "assets/EmbeddedAssets.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/core/Errors.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/media/Sound.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace app {

using nlohmann::json;
using platform::DisplayObject;

// One entry of the description's "symbols" array, together with whatever resource is lazily made
// from it.
struct Movie::Symbol {
    int32_t id = 0;
    std::string type;
    std::string className;
    // The whole JSON entry is kept, because the make methods, vectorArt, picture and sound read
    // their fields from it later.
    json description;
    // Only symbols of type "sprite" get a timeline; it stays null for every other type.
    std::shared_ptr<platform::TimelineDefinition> timeline;
    // Made on first use and shared by every instance; the movie's pictures and art
    // are never changed by the code.
    mutable std::shared_ptr<const VectorArt> art;
    // The end shape of a morph; art then holds its start shape.
    mutable std::shared_ptr<const VectorArt> morphEnd;
    mutable std::shared_ptr<platform::BitmapData> bitmap;
    // A picture let go of (see letGoOfPicturesShownBefore) is held only while
    // shown, here, and decoded again when needed once nothing shows it.
    mutable bool heldWhileShown = false;
    // A weak reference, so a released picture lives only as long as some Bitmap still holds it.
    mutable std::weak_ptr<platform::BitmapData> letGo;
    // For art placed to be cached: the raster its shapes share (Graphics::Raster).
    mutable platform::Graphics::Raster raster;
    mutable std::shared_ptr<platform::Sound> sound;
    // One flag serves whichever resource the type has: art, picture or sound. It is set before
    // loading, so a failed load is not tried again. The exception is a picture held while shown,
    // which picture decodes again.
    mutable bool loaded = false;
};

namespace {

// Anything but an array of exactly six gives the default matrix. A non-numeric element throws a
// json exception, which read or instantiate catches.
platform::Matrix readMatrix(const json& value) {
    if (!value.is_array() || value.size() != 6)
        return {};
    return platform::Matrix(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                            value[3].get<double>(), value[4].get<double>(), value[5].get<double>());
}

// The same rule as readMatrix, for an array of exactly eight values.
platform::ColorTransform readColorTransform(const json& value) {
    if (!value.is_array() || value.size() != 8)
        return {};
    return platform::ColorTransform(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                                    value[3].get<double>(), value[4].get<double>(), value[5].get<double>(),
                                    value[6].get<double>(), value[7].get<double>());
}

// Only a seven-character "#" string whose remaining six characters strtoul reads completely gives
// a colour. For example, "#ff8000" gives 0xFF8000, while "#ff80zz" stops the parse early and gives
// fallback.
uint32_t readColor(const json& value, uint32_t fallback) {
    if (!value.is_string())
        return fallback;
    std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#')
        return fallback;
    char* end = nullptr;
    unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    if (end != text.c_str() + 7)
        return fallback;
    return static_cast<uint32_t>(rgb);
}

// The first number in value that is not within the range of a 32-bit integer,
// or none. Every number the movie holds (depths, frames, ids, coordinates) is
// read into an int32_t or a double; one out of that range could not be converted.
std::optional<json> numberOutOfRange(const json& value) {
    // The int32_t limits as doubles, for comparing floating-point values.
    constexpr double lowest = double(std::numeric_limits<int32_t>::min());
    constexpr double highest = double(std::numeric_limits<int32_t>::max());
    switch (value.type()) {
    case json::value_t::number_integer: {
        int64_t number = value.get<int64_t>();
        // For example, 2147483648 is reported and 2147483647 is not.
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            return value;
        return std::nullopt;
    }
    // An unsigned value cannot be below zero, so only the upper limit is checked.
    case json::value_t::number_unsigned:
        if (value.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
            return value;
        return std::nullopt;
    case json::value_t::number_float: {
        double number = value.get<double>();
        // A fraction just past the ends still truncates into range, as a conversion does.
        if (!(number > lowest - 1 && number < highest + 1))
            return value;
        return std::nullopt;
    }
    case json::value_t::object:
    case json::value_t::array:
        // Goes depth-first through object values and array items and stops at the first number out
        // of range.
        for (const json& item : value) {
            if (auto bad = numberOutOfRange(item))
                return bad;
        }
        return std::nullopt;
    // Strings, booleans and null hold no numbers.
    default:
        return std::nullopt;
    }
}

} // namespace

// Feeds all the bytes to a gdk-pixbuf loader and accepts only 8-bit RGB results. It copies them
// into a new bitmap as premultiplied ARGB, and returns null when decoding fails or the format is
// another one.
std::shared_ptr<platform::BitmapData> Movie::decodePicture(std::span<const uint8_t> bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    // The loader is closed even after a failed write, so it is finished before the unref below.
    // The && keeps a write failure in ok.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    // The loader owns the pixbuf, which stays valid until g_object_unref after the copy.
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::shared_ptr<platform::BitmapData> bitmap;
    if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
        int width = gdk_pixbuf_get_width(pixbuf);
        int height = gdk_pixbuf_get_height(pixbuf);
        int channels = gdk_pixbuf_get_n_channels(pixbuf);
        bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        // A row can be wider in memory than width times channels, so each row's start is computed
        // from the stride.
        int rowStride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
        try {
            bitmap = platform::BitmapData::create(width, height, alpha, 0);
            for (int y = 0; y < height; ++y) {
                const guchar* source = pixels + static_cast<size_t>(y) * rowStride;
                auto* target = reinterpret_cast<uint32_t*>(bitmap->mutableRowData(y));
                for (int x = 0; x < width; ++x) {
                    const guchar* p = source + static_cast<size_t>(x) * channels;
                    // Three-channel pictures are taken as fully opaque.
                    uint32_t a = alpha ? p[3] : 0xFF;
                    // For example, RGBA bytes 10 20 30 80 (hex) give 0x80102030 before
                    // premultiplying.
                    uint32_t argb = (a << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                    target[x] = platform::BitmapData::premultiply(argb);
                }
            }
            // The rows were written directly through mutableRowData, so the bitmap is marked
            // changed afterwards.
            bitmap->markDirty();
        } catch (const platform::ArgumentError&) {
            // If anything in the copy throws ArgumentError, the picture counts as unreadable.
            bitmap = nullptr;
        }
    }
    g_object_unref(loader);
    return bitmap;
}

namespace {

// An SVG path string as a one-path art, for the morph shapes.
std::optional<VectorArt> pathArt(const std::string& d, uint32_t fill) {
    // Eight bytes hold "#", six hex digits and the terminator. Masking to 24 bits keeps the number
    // to six digits.
    char color[8];
    std::snprintf(color, sizeof color, "#%06x", fill & 0xFFFFFF);
    std::string escaped;
    // Quotes, "<" and "&" are dropped, so the path text cannot close the attribute or start
    // markup.
    for (char ch : d) {
        if (ch == '"' || ch == '<' || ch == '&')
            continue;
        escaped += ch;
    }
    return VectorArt::fromSvg("<svg><path fill=\"" + std::string(color) + "\" d=\"" + escaped + "\"/></svg>");
}

// The classes of the code that the movie's symbols are bound to.
void bindApplicationClasses(Movie& movie) {
    // Each name must equal a symbol's className; makeClip then makes an instance of that class
    // instead of a plain MovieClip.
    movie.bindClass("circulo", [] { return circulo::create(); });
    movie.bindClass("simbolo1", [] { return simbolo1::create(); });
    movie.bindClass("simbolo2", [] { return simbolo2::create(); });
    movie.bindClass("simbolo3", [] { return simbolo3::create(); });
    movie.bindClass("simbolo4", [] { return simbolo4::create(); });
    movie.bindClass("simbolo5", [] { return simbolo5::create(); });
    movie.bindClass("simbolo6", [] { return simbolo6::create(); });
    movie.bindClass("brovela_fla.S_22", [] { return S_22::create(); });
}

} // namespace

Movie::Movie() = default;
// Defined here, where Symbol is a complete type, so the owning pointers to it can be destroyed.
Movie::~Movie() = default;

// Always returns a movie. If the text is bad, error() says why and the root timeline is empty. The
// movie is owned by a shared_ptr before read runs, which readTimeline's weak_from_this needs.
std::shared_ptr<Movie> Movie::fromJson(std::string_view text, Files files) {
    auto movie = std::make_shared<Movie>();
    movie->m_files = std::move(files);
    movie->read(text);
    return movie;
}

void Movie::read(std::string_view text) {
    // Parsing without exceptions gives a discarded value on a syntax error instead of throwing.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        m_error = "the movie description is not JSON";
        m_rootTimeline = std::make_shared<platform::TimelineDefinition>();
        return;
    }
    // Checked before any conversion, so no later get<int32_t> or get<double> sees a number out of
    // range.
    if (auto bad = numberOutOfRange(document)) {
        m_error = "the movie description is malformed: the number " + bad->dump() + " is out of range";
        m_rootTimeline = std::make_shared<platform::TimelineDefinition>();
        return;
    }
    try {
        // A missing "stage" object gives the defaults: 25 frames per second and a white
        // background.
        const json& stage = document.value("stage", json::object());
        m_frameRate = stage.value("frameRate", 25.0);
        m_backgroundColor = readColor(stage.value("background", json()), 0xFFFFFF);
        m_rootClass = document.value("rootClass", std::string());
        for (const json& entry : document.value("symbols", json::array())) {
            auto symbol = std::make_unique<Symbol>();
            // at throws when "id" or "type" is missing. A later entry with the same id replaces an
            // earlier one.
            symbol->id = entry.at("id").get<int32_t>();
            symbol->type = entry.at("type").get<std::string>();
            symbol->className = entry.value("className", std::string());
            symbol->description = entry;
            m_symbols[symbol->id] = std::move(symbol);
        }
        // Timelines after every symbol is known, so placements can refer forward.
        for (auto& [id, symbol] : m_symbols) {
            // A sprite without a "timeline" throws, and the whole movie is then treated as
            // malformed.
            if (symbol->type == "sprite")
                symbol->timeline = readTimeline(&symbol->description.at("timeline"));
        }
        m_rootTimeline = readTimeline(&document.at("timeline"));
        noteSymbolsShownOnlyByRoot(&document);
    } catch (const json::exception& error) {
        m_error = std::string("the movie description is malformed: ") + error.what();
        m_symbols.clear();
        m_rootTimeline = std::make_shared<platform::TimelineDefinition>();
    }
}

namespace {

// Notes in `placed` every symbol that `value` places or shows, at any depth.
void collectPlacedSymbols(const json& value, std::set<int32_t>& placed) {
    // Records every integer found under a "symbol" key at any depth, for example in sprite
    // timelines and in button state records.
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (key == "symbol" && item.is_number_integer())
                placed.insert(item.get<int32_t>());
            else
                collectPlacedSymbols(item, placed);
        }
    } else if (value.is_array()) {
        for (const json& item : value)
            collectPlacedSymbols(item, placed);
    }
}

} // namespace

// Finds the symbols that only the root timeline places, and the last root frame that shows each of
// them. A symbol that any symbol's description also names is removed.
void Movie::noteSymbolsShownOnlyByRoot(const void* documentJson) {
    const json& document = *static_cast<const json*>(documentJson);
    for (const json& entry : document.at("timeline").value("placements", json::array())) {
        int32_t id = entry.at("symbol").get<int32_t>();
        // A placement without "to" covers only its "from" frame.
        int32_t to = entry.value("to", entry.at("from").get<int32_t>());
        // try_emplace keeps the first value, and max then raises it. For example, root placements
        // 2-150 and 200-250 of one symbol give 250.
        int32_t& last = m_lastShownOnlyByRoot.try_emplace(id, to).first->second;
        last = std::max(last, to);
    }
    std::set<int32_t> placedElsewhere;
    for (const auto& [id, symbol] : m_symbols)
        collectPlacedSymbols(symbol->description, placedElsewhere);
    for (int32_t id : placedElsewhere)
        m_lastShownOnlyByRoot.erase(id);
}

void Movie::letGoOfPicturesShownBefore(int32_t frame) {
    // Only bitmaps last shown before frame are released, and each only once. At frame 301, a
    // picture last shown at 300 is released and one last shown at 301 is kept.
    for (const auto& [id, last] : m_lastShownOnlyByRoot) {
        const Symbol* symbol = findSymbol(id);
        if (last >= frame || !symbol || symbol->type != "bitmap" || symbol->heldWhileShown)
            continue;
        symbol->heldWhileShown = true;
        // The weak reference keeps the picture available to any instance still showing it, while
        // the strong cache lets go of it.
        symbol->letGo = symbol->bitmap;
        symbol->bitmap.reset();
    }
}

std::shared_ptr<platform::TimelineDefinition> Movie::readTimeline(const void* timelineJson) {
    const json& source = *static_cast<const json*>(timelineJson);
    auto timeline = std::make_shared<platform::TimelineDefinition>();
    // A timeline has at least one frame, even if frameCount is missing, zero or negative.
    timeline->frameCount = std::max(1, source.value("frameCount", 1));
    // A label outside the timeline names its nearest frame, so a go-to to it lands.
    for (const json& label : source.value("labels", json::array()))
        timeline->labels.push_back({label.at("name").get<std::string>(),
                                    std::clamp(label.at("frame").get<int32_t>(), 1, timeline->frameCount)});

    // Placements and sounds hold the movie weakly: a movie never owns itself.
    std::weak_ptr<const Movie> self = weak_from_this();
    for (const json& entry : source.value("placements", json::array())) {
        platform::Placement placement;
        placement.depth = entry.at("depth").get<int32_t>();
        // from is at least 1. to defaults to from and is capped at frameCount. For example, from
        // 400 in a 353-frame timeline gives to 353, and the placement is dropped below.
        placement.from = std::max(1, entry.at("from").get<int32_t>());
        placement.to = std::min(timeline->frameCount, entry.value("to", placement.from));
        placement.instanceName = entry.value("instanceName", std::string());
        placement.clipDepth = entry.value("clipDepth", 0);
        placement.cacheAsBitmap = entry.value("cacheAsBitmap", false);
        placement.initial.matrix = readMatrix(entry.value("matrix", json()));
        placement.initial.colorTransform = readColorTransform(entry.value("colorTransform", json()));
        placement.initial.ratio = entry.value("ratio", 0.0);
        // A key names only what changes; the rest holds from the key before.
        platform::PlacementState previous = placement.initial;
        for (const json& key : entry.value("keys", json::array())) {
            platform::PlacementKey parsed;
            parsed.frame = key.at("frame").get<int32_t>();
            parsed.state = previous;
            if (key.contains("matrix"))
                parsed.state.matrix = readMatrix(key["matrix"]);
            if (key.contains("colorTransform"))
                parsed.state.colorTransform = readColorTransform(key["colorTransform"]);
            if (key.contains("ratio"))
                parsed.state.ratio = key["ratio"].get<double>();
            previous = parsed.state;
            placement.keys.push_back(parsed);
        }
        int32_t symbolId = entry.at("symbol").get<int32_t>();
        // A single placement with cacheAsBitmap is enough for prepareAhead to trace the symbol
        // into a shared raster.
        if (placement.cacheAsBitmap)
            m_cachedArt.insert(symbolId);
        // Called for every new instance. It gives null once the movie is gone or the symbol cannot
        // be made.
        placement.create = [self, symbolId]() -> std::shared_ptr<DisplayObject> {
            auto movie = self.lock();
            return movie ? movie->instantiate(symbolId) : nullptr;
        };
        const Symbol* symbol = findSymbol(symbolId);
        if (symbol && symbol->type == "morphShape") {
            // Maps ratio 0..65535 to 0..1, clamped, so 32767.5 draws halfway between the two
            // shapes. The shape's graphics are cleared and redrawn on each call.
            placement.applyRatio = [self, symbolId](DisplayObject& instance, double ratio) {
                auto movie = self.lock();
                auto* shape = dynamic_cast<platform::Shape*>(&instance);
                const Symbol* morph = movie ? movie->findSymbol(symbolId) : nullptr;
                if (!shape || !morph)
                    return;
                auto start = movie->vectorArt(*morph);
                // If either path could not be read, the shape keeps whatever it already showed.
                if (!start || !morph->morphEnd)
                    return;
                shape->graphics().clear();
                start->interpolated(*morph->morphEnd, std::clamp(ratio / 65535.0, 0.0, 1.0))
                    .drawInto(shape->graphics());
            };
        }
        if (symbol && symbol->type == "text") {
            // A field's box starts at its bounds' corner, not at its origin.
            const json& bounds = symbol->description.value("bounds", json::array());
            // For example, bounds [-2, -3, 100, 20] give an inner translation of (-2, -3).
            if (bounds.is_array() && bounds.size() == 4)
                placement.inner =
                    platform::Matrix(1, 0, 0, 1, bounds[0].get<double>(), bounds[1].get<double>());
        }
        // Placements whose range is empty after clamping are left out.
        if (placement.to >= placement.from)
            timeline->placements.push_back(std::move(placement));
    }
    for (const json& entry : source.value("sounds", json::array())) {
        // The sound is looked up when its frame plays. An id that is not a sound plays nothing.
        int32_t soundId = entry.at("sound").get<int32_t>();
        timeline->sounds.push_back({entry.at("frame").get<int32_t>(), [self, soundId]() {
                                        if (auto movie = self.lock()) {
                                            if (auto sound = movie->sound(soundId))
                                                sound->play();
                                        }
                                    }});
    }
    return timeline;
}

namespace {

// Read only by embedded when it first builds the movie, so a scale set after that no longer
// affects prepareAhead.
double embeddedWindowScale = 1;

} // namespace

void Movie::setWindowScale(double scale) {
    // Non-finite, zero or negative scales are ignored and leave the previous value.
    if (std::isfinite(scale) && scale > 0)
        embeddedWindowScale = scale;
}

const std::shared_ptr<Movie>& Movie::embedded() {
    // A function-local static: the movie is built once, on the first call.
    static const std::shared_ptr<Movie> movie = [] {
        auto files = [](std::string_view path) { return assets::find(path); };
        auto description = assets::find("movie.json");
        std::string_view text;
        // Without movie.json the text stays empty, parsing fails, and the error is printed with an
        // empty root timeline.
        if (description)
            text = std::string_view(reinterpret_cast<const char*>(description->data()), description->size());
        auto loaded = fromJson(text, files);
        if (!loaded->error().empty())
            std::fprintf(stderr, "brovela: %s\n", loaded->error().c_str());
        // Fonts are registered before any text field is made from the movie.
        loaded->registerFonts();
        loaded->prepareAhead(embeddedWindowScale);
        bindApplicationClasses(*loaded);
        return loaded;
    }();
    return movie;
}

// The root class name gives the root timeline. Otherwise the first sprite found with that
// className gives its timeline, and null means there is none.
std::shared_ptr<const platform::TimelineDefinition> Movie::timelineOfClass(std::string_view className) const {
    if (!m_rootClass.empty() && className == m_rootClass)
        return m_rootTimeline;
    for (const auto& [id, symbol] : m_symbols) {
        if (symbol->timeline && symbol->className == className)
            return symbol->timeline;
    }
    return nullptr;
}

void Movie::bindClass(const std::string& className, ClassFactory factory) {
    // A second binding of the same name replaces the first.
    m_classes[className] = std::move(factory);
}

const Movie::Symbol* Movie::findSymbol(int32_t id) const {
    auto it = m_symbols.find(id);
    return it == m_symbols.end() ? nullptr : it->second.get();
}

// Types with no display object, such as fonts and sounds, give null. A json exception while making
// the object is reported on stderr and also gives null.
std::shared_ptr<DisplayObject> Movie::instantiate(int32_t symbolId) const {
    const Symbol* symbol = findSymbol(symbolId);
    if (!symbol)
        return nullptr;
    try {
        if (symbol->type == "sprite")
            return makeClip(*symbol);
        if (symbol->type == "shape")
            return makeShape(*symbol);
        if (symbol->type == "morphShape")
            return makeMorphShape(*symbol);
        if (symbol->type == "bitmap")
            return makeBitmap(*symbol);
        if (symbol->type == "button")
            return makeButton(*symbol);
        if (symbol->type == "text")
            return makeText(*symbol);
    } catch (const json::exception& error) {
        std::fprintf(stderr, "brovela: symbol %d is malformed: %s\n", symbolId, error.what());
    }
    return nullptr;
}

std::shared_ptr<DisplayObject> Movie::makeClip(const Symbol& symbol) const {
    if (!symbol.className.empty()) {
        auto bound = m_classes.find(symbol.className);
        // A class bound with an empty factory falls back to a plain clip over the symbol's
        // timeline.
        if (bound != m_classes.end() && bound->second)
            return bound->second();
    }
    return platform::MovieClip::create(symbol.timeline);
}

std::shared_ptr<const VectorArt> Movie::vectorArt(const Symbol& symbol) const {
    // After the first call, the cached result is returned, even when it is null.
    if (symbol.loaded)
        return symbol.art;
    symbol.loaded = true;
    if (symbol.type == "morphShape") {
        uint32_t fill = readColor(symbol.description.value("fill", json()), 0);
        auto start = pathArt(symbol.description.value("start", std::string()), fill);
        auto end = pathArt(symbol.description.value("end", std::string()), fill);
        // A morph needs both paths; otherwise art stays null, and makeMorphShape and applyRatio
        // draw nothing.
        if (start && end) {
            symbol.art = std::make_shared<VectorArt>(std::move(*start));
            symbol.morphEnd = std::make_shared<VectorArt>(std::move(*end));
        }
        return symbol.art;
    }
    std::string path = symbol.description.value("svg", std::string());
    // With no file lookup set, every art file counts as missing.
    auto bytes = m_files ? m_files(path) : std::nullopt;
    if (!bytes) {
        std::fprintf(stderr, "brovela: missing vector art %s\n", path.c_str());
        return nullptr;
    }
    auto art =
        VectorArt::fromSvg(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!art) {
        std::fprintf(stderr, "brovela: unreadable vector art %s\n", path.c_str());
        return nullptr;
    }
    symbol.art = std::make_shared<VectorArt>(std::move(*art));
    return symbol.art;
}

std::shared_ptr<DisplayObject> Movie::makeShape(const Symbol& symbol) const {
    auto shape = platform::Shape::create();
    if (auto art = vectorArt(symbol))
        art->drawInto(shape->graphics());
    // The raster comes from prepareAhead, and every shape of cached art shares it.
    if (symbol.raster.pixels)
        shape->graphics().setRaster(symbol.raster);
    return shape;
}

std::shared_ptr<DisplayObject> Movie::makeMorphShape(const Symbol& symbol) const {
    auto shape = platform::Shape::create();
    if (auto art = vectorArt(symbol))
        art->drawInto(shape->graphics());
    return shape;
}

std::shared_ptr<platform::BitmapData> Movie::picture(const Symbol& symbol) const {
    // A released picture still shown somewhere is reused instead of being decoded again.
    if (auto shown = symbol.letGo.lock())
        return shown;
    // Decodes a picture never loaded, or a released one that nothing shows any more. A released
    // picture goes back only into the weak letGo, so it is freed again when its last Bitmap goes.
    if (!symbol.loaded || symbol.heldWhileShown) {
        symbol.loaded = true;
        std::string path = symbol.description.value("file", std::string());
        auto bytes = m_files ? m_files(path) : std::nullopt;
        auto bitmap = bytes ? decodePicture(*bytes) : nullptr;
        if (!bitmap)
            std::fprintf(stderr, "brovela: missing or unreadable picture %s\n", path.c_str());
        if (symbol.heldWhileShown)
            symbol.letGo = bitmap;
        else
            symbol.bitmap = bitmap;
        return bitmap;
    }
    return symbol.bitmap;
}

std::shared_ptr<DisplayObject> Movie::makeBitmap(const Symbol& symbol) const {
    // Smoothing is on unless the description turns it off.
    return platform::Bitmap::create(picture(symbol), platform::PixelSnapping::AUTO,
                                    symbol.description.value("smoothing", true));
}

void Movie::prepareAhead(double windowScale) const {
    // The movie shows its large pictures about as large as the stage, which
    // is much smaller than they are in a small window: the halved copies they
    // are then drawn from are made here rather than on the frame each first
    // shows, down to the one a picture shown across the stage's narrower side
    // needs. A larger window needs fewer of them (at scale 4 none of the large
    // pictures' copies), and copies no window shows would only hold memory; a
    // picture shown smaller makes the rest when it is first drawn so.
    double scale = windowScale > 0 ? std::min(windowScale, double(platform::BitmapData::MAX_SIDE)) : 1;
    // For example, a narrower side of 321 at scale 1.25 gives ceil(401.25) = 402.
    int32_t side = int32_t(std::ceil(std::min(platform::Stage::WIDTH, platform::Stage::HEIGHT) * scale));
    for (const auto& [id, symbol] : m_symbols) {
        if (symbol->type != "bitmap")
            continue;
        // picture decodes every bitmap here, so all pictures are decoded when the embedded movie
        // is built.
        if (auto bitmap = picture(*symbol))
            bitmap->reductionAtLeast(side, side);
    }
    // Art placed to be cached is traced once here, into a raster every shape of
    // it shares, rather than on the frame each new instance first shows.
    for (int32_t id : m_cachedArt) {
        const Symbol* symbol = findSymbol(id);
        auto art = symbol && symbol->type == "shape" ? vectorArt(*symbol) : nullptr;
        if (!art)
            continue;
        auto shape = platform::Shape::create();
        art->drawInto(shape->graphics());
        platform::Rectangle ink = shape->graphics().inkBounds();
        // Art with no ink gets no raster, and its shapes draw from their vector graphics.
        if (ink.isEmpty())
            continue;
        // A pixel more each side for the antialiasing that leaks past the bounds.
        int32_t x0 = int32_t(std::floor(ink.x)) - 1, y0 = int32_t(std::floor(ink.y)) - 1;
        int32_t x1 = int32_t(std::ceil(ink.right())) + 1, y1 = int32_t(std::ceil(ink.bottom())) + 1;
        try {
            auto pixels = platform::BitmapData::create(x1 - x0, y1 - y0, true, 0);
            // The shift by -x0, -y0 puts the padded corner of the ink at the raster's origin.
            pixels->draw(*shape, platform::Matrix(1, 0, 0, 1, -x0, -y0));
            // Every halved copy: the art is shown small on some screens, and
            // its copies are small too.
            pixels->reductionAtLeast(1, 1);
            // x0 and y0 record where the raster's corner sits in the shape's coordinates.
            symbol->raster = {std::move(pixels), x0, y0};
        } catch (const platform::ArgumentError&) {
            // Art too large for a bitmap is traced as it is shown.
        }
    }
}

std::shared_ptr<DisplayObject> Movie::makeButton(const Symbol& symbol) const {
    // Each of the four states is a Sprite holding its records' instances.
    const json& states = symbol.description.value("states", json::object());
    auto makeState = [&](const char* name) -> std::shared_ptr<DisplayObject> {
        auto state = platform::Sprite::create();
        std::vector<json> records;
        for (const json& record : states.value(name, json::array()))
            records.push_back(record);
        // The stable sort keeps records of equal depth in their listed order.
        std::stable_sort(records.begin(), records.end(), [](const json& a, const json& b) {
            return a.value("depth", 0) < b.value("depth", 0);
        });
        for (const json& record : records) {
            int32_t id = record.at("symbol").get<int32_t>();
            auto child = instantiate(id);
            if (!child)
                continue;
            platform::Matrix matrix = readMatrix(record.value("matrix", json()));
            const Symbol* inner = findSymbol(id);
            if (inner && inner->type == "text") {
                const json& bounds = inner->description.value("bounds", json::array());
                // A text child is offset by its bounds' corner before the record's own matrix, as
                // readTimeline does for placed text.
                if (bounds.is_array() && bounds.size() == 4)
                    matrix = platform::Matrix(1, 0, 0, 1, bounds[0].get<double>(), bounds[1].get<double>())
                                 .concatenated(matrix);
            }
            child->setMatrix(matrix);
            platform::ColorTransform colors = readColorTransform(record.value("colorTransform", json()));
            // The alpha multiplier goes to the child's alpha, and the rest of the transform is
            // applied with alpha set to 1.
            child->setAlpha(colors.alphaMultiplier);
            colors.alphaMultiplier = 1;
            child->setColorTransform(colors);
            child->setDepth(record.value("depth", 0));
            state->addChild(child);
        }
        return state;
    };
    // The states are passed in the order up, over, down, hit.
    return platform::SimpleButton::create(makeState("up"), makeState("over"), makeState("down"),
                                          makeState("hit"));
}

std::shared_ptr<DisplayObject> Movie::makeText(const Symbol& symbol) const {
    const json& d = symbol.description;
    auto field = platform::TextField::create();
    const json& bounds = d.value("bounds", json::array());
    if (bounds.is_array() && bounds.size() == 4) {
        // The size is the difference between the bounds' corners: [-2, -3, 100, 20] gives 102 by
        // 23.
        field->setWidth(bounds[2].get<double>() - bounds[0].get<double>());
        field->setHeight(bounds[3].get<double>() - bounds[1].get<double>());
    }
    field->setType(d.value("editable", false) ? platform::TextFieldType::INPUT
                                              : platform::TextFieldType::DYNAMIC);
    field->setEmbedFonts(d.value("embedFonts", true));
    field->setSelectable(d.value("selectable", false));
    field->setMultiline(d.value("multiline", false));
    field->setWordWrap(d.value("wordWrap", false));
    field->setDefaultTextFormat(platform::TextFormat::create(
        d.value("font", std::string()), d.value("size", 12.0), readColor(d.value("color", json()), 0),
        d.value("bold", false), d.value("italic", false), false, std::nullopt, std::nullopt,
        d.value("align", std::string("left"))));
    // "html" takes precedence over "text" when both are present.
    if (d.contains("html"))
        field->setHtmlText(d["html"].get<std::string>());
    else
        field->setText(d.value("text", std::string()));
    return field;
}

std::shared_ptr<platform::Sound> Movie::sound(int32_t id) const {
    const Symbol* symbol = findSymbol(id);
    if (!symbol || symbol->type != "sound")
        return nullptr;
    // The file is read once. A missing file leaves the sound null for every later call.
    if (!symbol->loaded) {
        symbol->loaded = true;
        auto bytes = m_files ? m_files(symbol->description.value("file", std::string())) : std::nullopt;
        if (bytes)
            symbol->sound = platform::Sound::create(bytes->data(), bytes->size());
    }
    return symbol->sound;
}

void Movie::registerFonts() const {
    for (const auto& [id, symbol] : m_symbols) {
        if (symbol->type != "font")
            continue;
        const json& d = symbol->description;
        std::string path = d.value("file", std::string());
        auto bytes = m_files ? m_files(path) : std::nullopt;
        if (!bytes) {
            std::fprintf(stderr, "brovela: missing font %s\n", path.c_str());
            continue;
        }
        bool bold = d.value("bold", false);
        bool italic = d.value("italic", false);
        // Both flags give bold italic, one flag gives that style, and neither gives regular.
        const char* style = bold && italic ? platform::FontStyle::BOLD_ITALIC
                            : bold         ? platform::FontStyle::BOLD
                            : italic       ? platform::FontStyle::ITALIC
                                           : platform::FontStyle::REGULAR;
        try {
            auto font = platform::Font::createFromMemory(
                std::vector<uint8_t>(bytes->begin(), bytes->end()), platform::FontType::EMBEDDED,
                d.value("fontName", std::string()), std::string(style));
            platform::Font::registerFont(font);
        } catch (const platform::ArgumentError& error) {
            std::fprintf(stderr, "brovela: unreadable font %s: %s\n", path.c_str(), error.what());
        }
    }
}

} // namespace app
