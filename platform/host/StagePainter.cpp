#include "platform/host/StagePainter.h"

#include "platform/display/Stage.h"
#include "platform/geom/Matrix.h"
#include "platform/render/Renderer.h"

#include <cmath>

namespace platform {

void paintStage(cairo_t* cr, const Stage& stage, const Matrix& toSurface, Renderer& renderer) {
    cairo_save(cr);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, toSurface.a, toSurface.b, toSurface.c, toSurface.d, toSurface.tx,
                      toSurface.ty);
    cairo_transform(cr, &matrix);
    cairo_rectangle(cr, 0, 0, stage.stageWidth(), stage.stageHeight());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_identity_matrix(cr);
    Renderer::RootOptions options;
    options.matrix = toSurface;
    // Shadows and blurs grow with the window, as the vectors do.
    options.filterScale = std::hypot(toSurface.a, toSurface.b);
    renderer.render(cr, stage, options);
    cairo_restore(cr);
}

} // namespace platform
