#include "platform/host/StagePainter.h"

#include "platform/display/Stage.h"
#include "platform/geom/Matrix.h"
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

// Limits cr to the stage area, leaving cr's matrix as it was.
void clipToStage(cairo_t* cr, const Stage& stage, const Matrix& toSurface) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, toSurface.a, toSurface.b, toSurface.c, toSurface.d, toSurface.tx,
                      toSurface.ty);
    cairo_save(cr);
    cairo_transform(cr, &matrix);
    cairo_rectangle(cr, 0, 0, stage.stageWidth(), stage.stageHeight());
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

bool paintStageChanges(cairo_t* cr, const Stage& stage, const Matrix& toSurface, Renderer& renderer) {
    cairo_save(cr);
    clipToStage(cr, stage, toSurface);
    Renderer::RootOptions options = optionsFor(toSurface);
    bool changed = !renderer.isUpToDate(cr, stage, options);
    if (changed) {
        renderer.renderChanges(cr, stage, options, STAGE_COLOR);
    }
    cairo_restore(cr);
    return changed;
}

} // namespace platform
