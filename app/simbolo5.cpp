/*
 * Builds each simbolo5 from the embedded movie's timeline filed under "simbolo5".
 */
#include "app/simbolo5.h"

#include "app/Movie.h"

namespace app {

simbolo5::simbolo5() : MovieClip(Movie::embedded()->timelineOfClass("simbolo5")) {}

} // namespace app
