#include "platform/render/MaskStamps.h"

#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <random>
#include <vector>

using namespace platform;

namespace {

// cairo's rounding when it lays an opaque colour through coverage a onto an A8
// pixel d, and pixman's when it lays one A8 image over another.
uint8_t over(uint8_t d, uint8_t a) {
    uint32_t t = uint32_t(d) * uint32_t(255 - a) + 128;
    return uint8_t(((t >> 8) + t) >> 8) + a;
}

// The movie's disc: a filled circle with a thin line of the same colour round it.
void drawDisc(Graphics& g, double radius) {
    g.lineStyle(0.1, 0xFF0000);
    g.beginFill(0xFF0000);
    g.drawCircle(radius, radius, radius);
    g.endFill();
}

struct A8 {
    cairo_surface_t* surface;
    A8(int32_t width, int32_t height) : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)) {}
    ~A8() { cairo_surface_destroy(surface); }
    A8(const A8&) = delete;
    A8& operator=(const A8&) = delete;
    uint8_t* row(int32_t y) {
        return cairo_image_surface_get_data(surface) +
               size_t(y) * size_t(cairo_image_surface_get_stride(surface));
    }
};

void trace(cairo_surface_t* image, const Shape& shape, const Matrix& device) {
    cairo_t* cr = cairo_create(image);
    cairo_matrix_t m;
    cairo_matrix_init(&m, device.a, device.b, device.c, device.d, device.tx, device.ty);
    cairo_set_matrix(cr, &m);
    shape.graphics().draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
}

// A view, all white, under a clipping item (the wiper) placed as the steam
// screen places its own: slightly smaller than the stage, a little up and left.
struct WipedScene {
    static constexpr double SIZE = 60;
    std::shared_ptr<Sprite> stage = Sprite::create();
    std::shared_ptr<Sprite> wiper = Sprite::create();

    WipedScene() {
        auto view = Shape::create();
        view->graphics().beginFill(0xFFFFFF);
        view->graphics().drawRect(-20, -20, SIZE + 40, SIZE + 40);
        view->graphics().endFill();
        view->setDepth(2);
        wiper->setDepth(1);
        wiper->setClipDepth(3);
        wiper->setScaleX(0.99983);
        wiper->setScaleY(0.99983);
        wiper->setX(-2.3);
        wiper->setY(-1.7);
        stage->addChild(wiper);
        stage->addChild(view);
    }

    // The coverage of the wiper drawn at root matrix `device` as a width x height
    // A8 image: what the renderer shows of the white view.
    static std::vector<uint8_t> shown(Renderer& renderer, const DisplayObject& root, const Matrix& device,
                                      int32_t width, int32_t height) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(target);
        Renderer::RootOptions options;
        options.matrix = device;
        renderer.render(cr, root, options);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        std::vector<uint8_t> alpha;
        for (int32_t y = 0; y < height; ++y) {
            auto* row =
                reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(target) +
                                                  size_t(y) * size_t(cairo_image_surface_get_stride(target)));
            for (int32_t x = 0; x < width; ++x)
                alpha.push_back(uint8_t(row[x] >> 24));
        }
        cairo_surface_destroy(target);
        return alpha;
    }

    // What every renderer must show, worked out without the renderer: each
    // plain shape traced alone by cairo at its place rounded to a quarter of a
    // device pixel and laid over the others in order; anything else traced by
    // cairo where it stands.
    std::vector<uint8_t> expected(const Matrix& device, int32_t width, int32_t height) const {
        A8 mask(width, height);
        Matrix wiperDevice = wiper->localToParentMatrix();
        wiperDevice.concat(device);
        for (const auto& child : wiper->children()) {
            if (!child->visible())
                continue;
            Matrix childDevice = child->localToParentMatrix();
            childDevice.concat(wiperDevice);
            auto* shape = dynamic_cast<const Shape*>(child.get());
            auto* holder = dynamic_cast<const Sprite*>(child.get());
            if (holder && holder->numChildren() != 1) {
                for (const auto& inner : holder->children()) {
                    Matrix innerDevice = inner->localToParentMatrix();
                    innerDevice.concat(childDevice);
                    trace(mask.surface, dynamic_cast<const Shape&>(*inner), innerDevice);
                }
                continue;
            }
            if (holder) {
                shape = &dynamic_cast<const Shape&>(*holder->getChildAt(0));
                Matrix shapeDevice = shape->localToParentMatrix();
                shapeDevice.concat(childDevice);
                childDevice = shapeDevice;
            }
            Matrix placed = childDevice;
            placed.tx = std::round(placed.tx * 4) / 4;
            placed.ty = std::round(placed.ty * 4) / 4;
            // Alone, on an image with room all round, so that nothing cuts it.
            constexpr int32_t MARGIN = 64;
            A8 alone(width + 2 * MARGIN, height + 2 * MARGIN);
            cairo_surface_set_device_offset(alone.surface, MARGIN, MARGIN);
            trace(alone.surface, *shape, placed);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    mask.row(y)[x] = over(mask.row(y)[x], alone.row(y + MARGIN)[x + MARGIN]);
            // cairo must not take the image for an empty one.
            cairo_surface_mark_dirty(mask.surface);
        }
        std::vector<uint8_t> coverage;
        for (int32_t y = 0; y < height; ++y)
            coverage.insert(coverage.end(), mask.row(y), mask.row(y) + width);
        return coverage;
    }
};

// Where a and b first differ, or -1.
int64_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return int64_t(i);
    return a.size() == b.size() ? -1 : int64_t(std::min(a.size(), b.size()));
}

} // namespace

// The renderer lays the plain shapes of a mask from stamps it traces once per
// drawing, size and quarter-pixel position. Whatever the scale, whether the
// mask is drawn at once or grows a shape at a time, and after its shapes move,
// go, change order or drawing, the mask equals each shape traced alone at its
// place and laid in order, byte for byte, shapes cut by the edge included.
TEST(MaskStamps, AMaskOfShapesEqualsEachShapeTracedAloneAtItsPlaceLaidInOrder) {
    struct Case {
        double scale;
        double offsetX;
    };
    const Case cases[] = {{1, 0}, {1.5, 0}, {2, 0}, {1.4583, 16.67}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        Matrix device(c.scale, 0, 0, c.scale, c.offsetX, 0);
        int32_t width = int32_t(std::ceil(WipedScene::SIZE * c.scale + c.offsetX));
        int32_t height = int32_t(std::ceil(WipedScene::SIZE * c.scale));
        WipedScene scene;
        std::mt19937 random(11);
        std::uniform_real_distribution<double> place(-12, WipedScene::SIZE + 2);
        // Plain discs, and discs held in a clip (as the movie places them).
        auto addDisc = [&] {
            auto disc = Shape::create();
            drawDisc(disc->graphics(), 5);
            if (random() % 2) {
                auto holder = Sprite::create();
                holder->addChild(disc);
                scene.wiper->addChild(holder);
                holder->setX(place(random));
                holder->setY(place(random));
            } else {
                scene.wiper->addChild(disc);
                disc->setX(place(random));
                disc->setY(place(random));
            }
        };
        for (int i = 0; i < 120; ++i)
            addDisc();
        // Not a plain shape: traced onto the mask between the stamps.
        auto pair = Sprite::create();
        for (double x : {0.0, 7.0}) {
            auto square = Shape::create();
            square->graphics().beginFill(0, 0.6);
            square->graphics().drawRect(x, x, 9.3, 6.1);
            square->graphics().endFill();
            pair->addChild(square);
        }
        pair->setX(20.4);
        pair->setY(25.2);
        scene.wiper->addChild(pair);
        for (int i = 0; i < 80; ++i)
            addDisc();

        Renderer::forgetSharedMasks();
        Renderer atOnce;
        auto drawn = WipedScene::shown(atOnce, *scene.stage, device, width, height);
        EXPECT_EQ(firstDifference(drawn, scene.expected(device, width, height)), -1) << "drawn at once";
        EXPECT_LE(atOnce.maskStampsTraced(), 16u) << "one stamp for each quarter-pixel position at most";

        // Grown a disc at a time onto the kept image.
        Renderer growing;
        for (int i = 0; i < 12; ++i) {
            addDisc();
            WipedScene::shown(growing, *scene.stage, device, width, height);
        }
        EXPECT_GT(growing.maskChildrenAppended(), 0u);
        EXPECT_EQ(firstDifference(WipedScene::shown(growing, *scene.stage, device, width, height),
                                  scene.expected(device, width, height)),
                  -1)
            << "grown";

        // Changed every way: moved, gone, reordered, hidden, drawn anew.
        auto& wiper = *scene.wiper;
        wiper.getChildAt(3)->setX(30.6);
        wiper.removeChildAt(10);
        wiper.setChildIndex(wiper.getChildAt(0), wiper.numChildren() - 1);
        wiper.getChildAt(5)->setVisible(false);
        for (int32_t i = 0; i < wiper.numChildren(); ++i)
            if (auto* shape = dynamic_cast<Shape*>(wiper.getChildAt(i).get()); shape && i > 20) {
                shape->graphics().clear();
                drawDisc(shape->graphics(), 7);
                break;
            }
        EXPECT_EQ(firstDifference(WipedScene::shown(growing, *scene.stage, device, width, height),
                                  scene.expected(device, width, height)),
                  -1)
            << "changed";
        Renderer afterChanges;
        EXPECT_EQ(firstDifference(WipedScene::shown(afterChanges, *scene.stage, device, width, height),
                                  scene.expected(device, width, height)),
                  -1)
            << "changed, drawn by a new renderer";
    }
}
