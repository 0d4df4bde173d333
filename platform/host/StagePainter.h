#pragma once

#include "platform/render/DamageTracker.h"

#include <cairo.h>
#include <vector>

namespace platform {

struct Matrix;
class Renderer;
class Stage;

// Paints the stage as the user sees it: the white stage area with the display
// list over it, through toSurface (stage pixels to surface pixels, a uniform
// scale and an offset). Only the stage area is touched; the caller paints any
// letterbox bars; the stage's edge is rounded outward to whole device pixels.
// renderer keeps its caches for this one target.
void paintStage(cairo_t* cr, const Stage& stage, const Matrix& toSurface, Renderer& renderer);

// The same on a surface that still holds the frame this renderer last painted
// on it: only what changed since is painted again, which gives the same pixels.
// Returns the device pixels painted again, empty when nothing had changed.
std::vector<PixelRect> paintStageChanges(cairo_t* cr, const Stage& stage, const Matrix& toSurface,
                                         Renderer& renderer);

} // namespace platform
