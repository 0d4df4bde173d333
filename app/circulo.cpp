/*
 * Each circulo takes its content from the timeline that the embedded movie holds under the class
 * name "circulo".
 */
#include "app/circulo.h"

#include "app/Movie.h"

namespace app {

circulo::circulo() : MovieClip(Movie::embedded()->timelineOfClass("circulo")) {}

} // namespace app
