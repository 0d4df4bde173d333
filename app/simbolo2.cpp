/*
 * Builds each simbolo2 from the embedded movie's timeline filed under "simbolo2".
 */
#include "app/simbolo2.h"

#include "app/Movie.h"

namespace app {

simbolo2::simbolo2() : MovieClip(Movie::embedded()->timelineOfClass("simbolo2")) {}

} // namespace app
