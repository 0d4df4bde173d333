/*
 * Builds each simbolo3 from the embedded movie's timeline filed under "simbolo3".
 */
#include "app/simbolo3.h"

#include "app/Movie.h"

namespace app {

simbolo3::simbolo3() : MovieClip(Movie::embedded()->timelineOfClass("simbolo3")) {}

} // namespace app
