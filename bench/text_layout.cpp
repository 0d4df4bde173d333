// Laying out and drawing text as a text field does on every edit and every
// frame. Reference: a frame is 40 ms at 25 fps and the whole stage should render
// in under 4 ms, so one field's layout plus draw should stay well below 0.1 ms.
#include "platform/bitmap/BitmapData.h"
#include "platform/events/Keyboard.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/text/Font.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"
#include "platform/text/TextLayout.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

CharFormat sans(double size) {
    CharFormat f;
    f.font = "Bench Sans";
    f.size = size;
    return f;
}

void registerFont() {
    static bool done = [] {
        Font::registerFont(Font::createFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                FontType::EMBEDDED, "Bench Sans"));
        return true;
    }();
    (void)done;
}

const char* const PARAGRAPH = "<p align='center'>El <b>niño</b> pinta con el dedo sobre la pantalla, "
                              "elige un <font color='#990066'>color</font> y guarda su dibujo.</p>"
                              "<p><a href='http://example.org/'>Créditos</a></p>";

// The paragraph wrapped in a 200-pixel box, in the embedded font.
TextLayout::Options wrappedIn200() {
    TextLayout::Options o;
    o.boxWidth = 200;
    o.wordWrap = true;
    o.embedFonts = true;
    return o;
}

void BM_LayoutWrappedParagraph(benchmark::State& state) {
    registerFont();
    StyledText text = parseHtmlText(PARAGRAPH, sans(14));
    const TextLayout::Options o = wrappedIn200();
    for (auto _ : state) {
        TextLayout layout(text, sans(14), o);
        benchmark::DoNotOptimize(layout.textHeight());
    }
    state.SetLabel(std::to_string(text.chars.size()) + " characters");
}
BENCHMARK(BM_LayoutWrappedParagraph)->Unit(benchmark::kMicrosecond);

void BM_DrawWrappedParagraph(benchmark::State& state) {
    registerFont();
    StyledText text = parseHtmlText(PARAGRAPH, sans(14));
    const TextLayout::Options o = wrappedIn200();
    TextLayout layout(text, sans(14), o);
    BitmapData bmp(200, 120, true, 0);
    cairo_t* cr = cairo_create(bmp.surface());
    for (auto _ : state) {
        layout.draw(cr, text, 0, 0);
    }
    cairo_destroy(cr);
}
BENCHMARK(BM_DrawWrappedParagraph)->Unit(benchmark::kMicrosecond);

void BM_ParseHtml(benchmark::State& state) {
    for (auto _ : state) {
        StyledText text = parseHtmlText(PARAGRAPH, sans(14));
        benchmark::DoNotOptimize(text.chars.size());
    }
}
BENCHMARK(BM_ParseHtml)->Unit(benchmark::kMicrosecond);

// One keystroke in a field holding a few lines: insert and erase a character,
// each relaying the whole text out as the field does on every edit.
void BM_TypeIntoField(benchmark::State& state) {
    registerFont();
    auto field = TextField::create();
    field->setEmbedFonts(true);
    field->setDefaultTextFormat(TextFormat::create("Bench Sans", 14));
    field->setType(TextFieldType::INPUT);
    field->setMultiline(true);
    field->setWordWrap(true);
    field->setWidth(200);
    field->setText(std::string(300, 'a'));
    field->setSelection(150, 150);
    KeyboardEvent backspace(KeyboardEvent::KEY_DOWN, true, false, 0, Keyboard::BACKSPACE);
    for (auto _ : state) {
        field->textInput("b");
        field->keyInput(backspace);
    }
    state.SetLabel("300 characters, two edits per iteration");
}
BENCHMARK(BM_TypeIntoField)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
