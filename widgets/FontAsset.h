#pragma once

namespace widgets {

// Marks a class as standing for an asset embedded in the movie. It has no
// operations.
class IFlexAsset {
  public:
    virtual ~IFlexAsset() = default;
};

namespace mx_internal {
// The asset library's version, kept out of the public names; nothing reads it.
inline constexpr const char* FONT_ASSET_VERSION = "4.0.0.14159";
} // namespace mx_internal

// The base of the classes the movie binds its embedded fonts to. The platform
// makes fonts from font-file bytes when the movie loads (it registers them by
// name), so an asset class carries no glyphs itself: it is the name under which
// the movie's symbol table finds the font's class.
class FontAsset : public IFlexAsset {
  public:
    FontAsset() = default;
};

// The widgets' pixel font "Pixel Seven": 8 pixels, regular. The movie binds its
// embedded font to this class by the qualified name below and registers it; the
// widgets' text fields then select it by Style::fontName.
class Component_PixelSeven : public FontAsset {
  public:
    static constexpr const char* QUALIFIED_NAME = "com.plumex.components.Component_PixelSeven";
    static constexpr const char* FONT_NAME = "Pixel Seven";
};

} // namespace widgets
