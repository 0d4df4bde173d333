#include "platform/host/StagePainter.h"

#include "platform/display/Stage.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "platform/render/Renderer.h"

#include <cmath>

namespace platform {

namespace {

constexpr uint32_t STAGE_COLOR = 0xFFFFFFFF;

Renderer::RootOptions optionsFor(const Matrix& toSurface) {
    Renderer::RootOptions options;
    options.matrix = toSurface;
    // Shadows and blurs grow with the window, as the vectors do.
    options.filterScale = std::hypot(toSurface.a, toSurface.b);
    return options;
}

// Limits cr to the stage area, rounded outward to whole device pixels, leaving
// cr's matrix as it was. A clip that covered the edge pixels in part would blend
// each redraw with what the pixel held before, so a partial redraw at a
// fractional scale or offset would drift from a full repaint.
void clipToStage(cairo_t* cr, const Stage& stage, const Matrix& toSurface) {
    Rectangle area = toSurface.transformBounds(Rectangle(0, 0, stage.stageWidth(), stage.stageHeight()));
    double x0 = std::floor(area.x);
    double y0 = std::floor(area.y);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x0, y0, std::ceil(area.right()) - x0, std::ceil(area.bottom()) - y0);
    cairo_restore(cr);
    cairo_clip(cr);
}

} // namespace

void paintStage(cairo_t* cr, const Stage& stage, const Matrix& toSurface, Renderer& renderer) {
    cairo_save(cr);
    clipToStage(cr, stage, toSurface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    renderer.render(cr, stage, optionsFor(toSurface));
    cairo_restore(cr);
}

std::vector<PixelRect> paintStageChanges(cairo_t* cr, const Stage& stage, const Matrix& toSurface,
                                         Renderer& renderer) {
    cairo_save(cr);
    clipToStage(cr, stage, toSurface);
    Renderer::RootOptions options = optionsFor(toSurface);
    std::vector<PixelRect> drawn;
    if (!renderer.isUpToDate(cr, stage, options))
        drawn = renderer.renderChanges(cr, stage, options, STAGE_COLOR);
    cairo_restore(cr);
    return drawn;
}

} // namespace platform
