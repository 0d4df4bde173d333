// Time per frame of the renderer drawing a 320 x 480 stage of a few hundred
// vector shapes and bitmaps, beside the time cairo takes to draw the same
// content with direct calls; the same stage with one shape moving, redrawn only
// where it changed; and the steam screen's growing mask, kept by the renderer,
// beside cairo keeping its own mask image and painting each new disc into it.

#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

using namespace platform;

namespace {

// Both sizes set the cairo target and the steam view's bitmap, and the steam discs take their
// positions modulo them, so every disc's position lies on the target.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 480;

// One item of the scene as plain data, so both sides draw exactly the same.
struct Item {
    enum class Kind { Rect, Circle, Picture } kind;
    double x, y, size;
    uint32_t fill;
    double fillAlpha;
    uint32_t line;
    double rotation; // degrees
    int group;       // index of the sprite holding it
    int picture;     // index of the bitmap for pictures
};

// Both sides read one Scene: the Bitmap objects and drawDirect share the same BitmapData pictures,
// and an item's group indexes groupOffsets.
struct Scene {
    std::vector<Item> items;
    std::vector<std::shared_ptr<BitmapData>> pictures;
    std::vector<Point> groupOffsets;
};

Scene makeScene() {
    // The fixed seed 7 gives the same scene on every run.
    std::mt19937 random(7);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    Scene scene;
    for (int g = 0; g < 12; ++g)
        scene.groupOffsets.emplace_back(std::floor(uniform(0, 40)), std::floor(uniform(0, 60)));
    for (int p = 0; p < 8; ++p) {
        auto bmp = BitmapData::create(32, 32, true, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                bmp->setPixel32(x, y, (uint32_t(uniform(128, 256)) << 24) | uint32_t(random() & 0xFFFFFF));
        scene.pictures.push_back(bmp);
    }
    for (int i = 0; i < 300; ++i) {
        Item item{};
        // Of each six items, three are rectangles, two are circles and one is a picture: 150, 100
        // and 50 of the 300.
        int kind = i % 6;
        item.kind = kind < 3 ? Item::Kind::Rect : kind < 5 ? Item::Kind::Circle : Item::Kind::Picture;
        item.x = uniform(0, 280);
        item.y = uniform(0, 420);
        item.size = uniform(8, 48);
        item.fill = uint32_t(random() & 0xFFFFFF);
        // Every fourth item, 75 in all, is half transparent, and every fifth is rotated. A rotated
        // picture is set back to 0 further down.
        item.fillAlpha = i % 4 == 0 ? 0.5 : 1;
        item.line = uint32_t(random() & 0xFFFFFF);
        item.rotation = i % 5 == 0 ? uniform(-45, 45) : 0;
        // Group and picture are drawn for every item, whatever its kind, so each later item takes
        // the same numbers from the generator.
        item.group = int(random() % scene.groupOffsets.size());
        item.picture = int(random() % scene.pictures.size());
        // Pictures sit on whole pixels without rotation, which matches the direct side drawing
        // them at 0,0 with nearest filtering.
        if (item.kind == Item::Kind::Picture) {
            item.x = std::floor(item.x);
            item.y = std::floor(item.y);
            item.rotation = 0;
        }
        scene.items.push_back(item);
    }
    return scene;
}

// Sprites are added in offset order, and each item goes into its sprite in item order. The
// stacking is therefore group first, then item, which is the order of drawDirect's two loops.
std::shared_ptr<Stage> buildStage(const Scene& scene) {
    auto stage = Stage::create();
    std::vector<std::shared_ptr<Sprite>> groups;
    for (const Point& offset : scene.groupOffsets) {
        auto group = Sprite::create();
        group->setX(offset.x);
        group->setY(offset.y);
        stage->addChild(group);
        groups.push_back(group);
    }
    for (const Item& item : scene.items) {
        std::shared_ptr<DisplayObject> object;
        if (item.kind == Item::Kind::Picture) {
            object = Bitmap::create(scene.pictures[size_t(item.picture)]);
        } else {
            auto shape = Shape::create();
            // A 1-pixel line over the fill matches the direct side's fill, then a stroke of width
            // 1.
            shape->graphics().lineStyle(1, item.line);
            shape->graphics().beginFill(item.fill, item.fillAlpha);
            if (item.kind == Item::Kind::Rect)
                shape->graphics().drawRect(0, 0, item.size, item.size);
            else
                shape->graphics().drawCircle(0, 0, item.size / 2);
            shape->graphics().endFill();
            object = shape;
        }
        object->setX(item.x);
        object->setY(item.y);
        // Rotation is given in degrees here, and drawDirect turns it into radians with pi / 180.
        object->setRotation(item.rotation);
        groups[size_t(item.group)]->addChild(object);
    }
    return stage;
}

void setSource(cairo_t* cr, uint32_t rgb, double alpha) {
    // Splits 0xRRGGBB into channels; for example, 0x3366CC gives 0.2, 0.4 and 0.8.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// The reference: the same pictures with nothing but cairo calls.
void drawDirect(cairo_t* cr, const Scene& scene) {
    // Scanning all items once per group costs 12 x 300 = 3,600 checks a frame. That cost falls
    // inside the direct side's time.
    for (size_t g = 0; g < scene.groupOffsets.size(); ++g) {
        for (const Item& item : scene.items) {
            if (item.group != int(g))
                continue;
            cairo_save(cr);
            // The translation adds the sprite's offset to the item's position, as nesting does.
            // The rotation comes after it, so each item turns about its own origin.
            cairo_translate(cr, scene.groupOffsets[g].x + item.x, scene.groupOffsets[g].y + item.y);
            cairo_rotate(cr, item.rotation * std::numbers::pi / 180);
            if (item.kind == Item::Kind::Picture) {
                cairo_set_source_surface(cr, scene.pictures[size_t(item.picture)]->surface(), 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                // The rectangle is the 32 x 32 size of every picture.
                cairo_rectangle(cr, 0, 0, 32, 32);
                cairo_fill(cr);
            } else {
                if (item.kind == Item::Kind::Rect)
                    cairo_rectangle(cr, 0, 0, item.size, item.size);
                else
                    cairo_arc(cr, 0, 0, item.size / 2, 0, 2 * std::numbers::pi);
                setSource(cr, item.fill, item.fillAlpha);
                // fill_preserve keeps the path, so the stroke that follows outlines the same
                // shape.
                cairo_fill_preserve(cr);
                setSource(cr, item.line, 1);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
        }
    }
}

// The SOURCE operator replaces every pixel, alpha included, instead of blending. save/restore
// keeps this operator from reaching later drawing.
void clearWhite(cairo_t* cr) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Median milliseconds per call of frame over `frames` calls, after a warm-up.
double medianMs(int frames, const std::function<void()>& frame) {
    // Five untimed calls come first, so one-time costs such as first-touched memory stay out of
    // the times.
    for (int i = 0; i < 5; ++i)
        frame();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // nth_element only partly sorts the times. For 40 frames it picks index 20, the upper of the
    // two middle values, with no averaging.
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(target);

    Scene scene = makeScene();
    auto stage = buildStage(scene);
    Renderer renderer;
    // Each total adds the medians of five interleaved rounds, and dividing by 5 below gives their
    // mean.
    double ours = 0, direct = 0;
    // Interleaved rounds so that both sides see the same machine load.
    for (int round = 0; round < 5; ++round) {
        ours += medianMs(40, [&] {
            clearWhite(cr);
            renderer.render(cr, *stage, {});
        });
        direct += medianMs(40, [&] {
            clearWhite(cr);
            drawDirect(cr, scene);
        });
    }
    ours /= 5;
    direct /= 5;
    double ratio = ours / direct;
    std::printf("stage of %zu shapes and bitmaps, 320 x 480:\n", scene.items.size());
    std::printf("  renderer      %8.3f ms/frame\n", ours);
    std::printf("  direct cairo  %8.3f ms/frame\n", direct);
    // The 1.30 limit printed here is the same one that decides the exit code.
    std::printf("  ratio         %8.3f (limit 1.30) %s\n", ratio, ratio < 1.3 ? "ok" : "OVER");

    // One small shape following the finger over the same stage, the rest unchanged.
    auto finger = Shape::create();
    finger->graphics().beginFill(0x000000);
    finger->graphics().drawCircle(0, 0, 6);
    finger->graphics().endFill();
    stage->addChild(finger);
    // Since 7 and 240 share no factor, x runs through all 240 values 40..279 before repeating; y
    // takes 72 values, 60..415 in steps of 5. Step 1 puts the finger at (47, 65).
    int step = 0;
    auto moveFinger = [&] {
        ++step;
        finger->setX(40 + (step * 7) % 240);
        finger->setY(60 + (step * 5) % 360);
    };
    Renderer changesRenderer;
    // No clear here: the changed-parts timing draws onto whatever the target already holds. A
    // renderer of its own keeps this measurement apart from the first renderer's earlier frames.
    double changes = medianMs(100, [&] {
        moveFinger();
        changesRenderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
    });
    // The finger moves here too, so both timings see the same kind of stage.
    double everything = medianMs(100, [&] {
        moveFinger();
        clearWhite(cr);
        renderer.render(cr, *stage, {});
    });
    std::printf("same stage, one small shape moving each frame:\n");
    std::printf("  renderer, changed parts only %8.3f ms/frame\n", changes);
    std::printf("  renderer, whole stage        %8.3f ms/frame\n", everything);

    // The steam screen: a view masked by a clip whose discs grow by one a frame.
    auto steam = Stage::create();
    auto wiper = Sprite::create();
    // With depth 1 and clip depth 2, the wiper is the clip over the view placed at depth 2.
    wiper->setDepth(1);
    wiper->setClipDepth(2);
    // The view is an opaque bitmap filled with 0xFF3366CC, the whole size of the target.
    auto view = Bitmap::create(BitmapData::create(WIDTH, HEIGHT, false, 0xFF3366CC));
    view->setDepth(2);
    steam->addChild(wiper);
    steam->addChild(view);
    // Seed 11 feeds every disc on both sides, so each new disc takes the next position from one
    // shared stream.
    std::mt19937 random(11);
    std::vector<Point> discs;
    auto addDisc = [&] {
        Point p(double(random() % WIDTH), double(random() % HEIGHT));
        discs.push_back(p);
        auto disc = Shape::create();
        disc->graphics().beginFill(0xFF0000);
        // A circle at (12.5, 12.5) fills the disc's 25 x 25 box, and the box is placed at p - 25.
        // For p = (100, 200), the centre is (87.5, 187.5), the same point paintDisc's arc uses.
        disc->graphics().drawCircle(12.5, 12.5, 12.5);
        disc->graphics().endFill();
        disc->setX(p.x - 25);
        disc->setY(p.y - 25);
        wiper->addChild(disc);
    };
    for (int i = 0; i < 2000; ++i)
        addDisc();
    Renderer steamRenderer;
    // Each call adds a disc: 5 warm-up plus 60 timed calls make 65 discs per measurement.
    double oursSteam = medianMs(60, [&] {
        addDisc();
        clearWhite(cr);
        steamRenderer.render(cr, *steam, {});
    });
    // The reference keeps its own mask image, as the renderer does, and paints
    // only the new disc into it; then it draws the whole frame, as above.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, WIDTH, HEIGHT);
    auto paintDisc = [&](const Point& d) {
        // A new context's source is opaque black, so each fill sets the disc's mask pixels to full
        // alpha.
        cairo_t* m = cairo_create(mask);
        cairo_arc(m, d.x - 12.5, d.y - 12.5, 12.5, 0, 2 * std::numbers::pi);
        cairo_fill(m);
        cairo_destroy(m);
    };
    // Replaying every disc so far, 2,065 of them, makes this mask the renderer's mask at this
    // point.
    for (const Point& d : discs)
        paintDisc(d);
    double directSteam = medianMs(60, [&] {
        Point p(double(random() % WIDTH), double(random() % HEIGHT));
        discs.push_back(p);
        paintDisc(p);
        clearWhite(cr);
        // The view is painted through the mask's alpha over the white.
        cairo_set_source_surface(cr, view->bitmapData()->surface(), 0, 0);
        cairo_mask_surface(cr, mask, 0, 0);
    });
    // The same, drawing only what the new disc changed, as the window does.
    Renderer changesSteamRenderer;
    // One untimed call before the timing, on top of the warm-up.
    changesSteamRenderer.renderChanges(cr, *steam, {}, 0xFFFFFFFF);
    double oursSteamChanges = medianMs(60, [&] {
        addDisc();
        changesSteamRenderer.renderChanges(cr, *steam, {}, 0xFFFFFFFF);
    });
    double directSteamChanges = medianMs(60, [&] {
        Point p(double(random() % WIDTH), double(random() % HEIGHT));
        discs.push_back(p);
        paintDisc(p);
        cairo_save(cr);
        // The disc's box spans p - 25 to p. This rectangle, from p - 26 to p + 2, covers it with a
        // pixel to spare on the left and top and two on the right and bottom.
        cairo_rectangle(cr, p.x - 26, p.y - 26, 28, 28);
        cairo_clip(cr);
        // The paint respects the clip, so only the rectangle is cleared. restore then drops the
        // clip again.
        clearWhite(cr);
        cairo_set_source_surface(cr, view->bitmapData()->surface(), 0, 0);
        cairo_mask_surface(cr, mask, 0, 0);
        cairo_restore(cr);
    });
    cairo_surface_destroy(mask);
    double steamRatio = oursSteam / directSteam;
    // Four measurements of 65 calls each leave 2,000 + 260 = 2,260 discs.
    std::printf("steam mask of 2,000 discs, one more each frame (%zu at the end):\n", discs.size());
    std::printf("  renderer (kept mask)      %8.3f ms/frame\n", oursSteam);
    std::printf("  direct cairo (kept mask)  %8.3f ms/frame\n", directSteam);
    std::printf("  ratio                     %8.3f (limit 1.50) %s\n", steamRatio,
                steamRatio < 1.5 ? "ok" : "OVER");
    std::printf("  only what the disc changed:\n");
    std::printf("  renderer (kept mask)      %8.3f ms/frame\n", oursSteamChanges);
    std::printf("  direct cairo (kept mask)  %8.3f ms/frame\n", directSteamChanges);
    std::printf("  ratio                     %8.3f\n", oursSteamChanges / directSteamChanges);

    cairo_destroy(cr);
    cairo_surface_destroy(target);
    // The exit code is 1 if either checked ratio reaches its limit. The changed-parts ratio is
    // only printed.
    return ratio < 1.3 && steamRatio < 1.5 ? 0 : 1;
}
