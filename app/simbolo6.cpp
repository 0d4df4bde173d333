/*
 * Builds each simbolo6 from the embedded movie's timeline filed under "simbolo6".
 */
#include "app/simbolo6.h"

#include "app/Movie.h"

namespace app {

simbolo6::simbolo6() : MovieClip(Movie::embedded()->timelineOfClass("simbolo6")) {}

} // namespace app
