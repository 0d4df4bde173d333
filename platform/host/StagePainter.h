#pragma once

#include <cairo.h>

namespace platform {

struct Matrix;
class Renderer;
class Stage;

// Paints the stage as the user sees it: the white stage area with the display
// list over it, through toSurface (stage pixels to surface pixels, a uniform
// scale and an offset). Only the stage area is touched; the caller paints any
// letterbox bars. renderer keeps its caches for this one target.
void paintStage(cairo_t* cr, const Stage& stage, const Matrix& toSurface, Renderer& renderer);

// The same on a surface that still holds the frame this renderer last painted
// on it: only what changed since is painted again, which gives the same pixels.
// Returns false when nothing had changed and nothing was painted.
bool paintStageChanges(cairo_t* cr, const Stage& stage, const Matrix& toSurface, Renderer& renderer);

} // namespace platform
