/*
 * Builds each simbolo1 from the embedded movie's timeline filed under the class name "simbolo1".
 */
#include "app/simbolo1.h"

#include "app/Movie.h"

namespace app {

simbolo1::simbolo1() : MovieClip(Movie::embedded()->timelineOfClass("simbolo1")) {}

} // namespace app
