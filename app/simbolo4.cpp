/*
 * Builds each simbolo4 from the embedded movie's timeline filed under "simbolo4".
 */
#include "app/simbolo4.h"

#include "app/Movie.h"

namespace app {

simbolo4::simbolo4() : MovieClip(Movie::embedded()->timelineOfClass("simbolo4")) {}

} // namespace app
