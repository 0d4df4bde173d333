#pragma once

#include "platform/text/StyledText.h"

#include <string>

namespace platform {

// Reads the small HTML dialect of text fields into styled text, starting from
// the look `base`:
//   <p align="left|center|right">  a paragraph; paragraphs are separated by one
//                                  line break, the last one adds none
//   <br>                           a line break
//   <font face="" size="" color="#RRGGBB">  size in pixels, or "+n" / "-n"
//                                  relative to the enclosing size
//   <b> <i> <u>                    bold, italic, underline
//   <a href="" target="">          a link; clicking it opens href in target
// Tag and attribute names are case-insensitive. The entities &lt; &gt; &amp;
// &quot; &apos; &nbsp; and numeric references are decoded. Unknown tags are
// dropped and their content kept; a closing tag closes the nearest open tag of
// its name and everything opened inside it; an unmatched closing tag is
// ignored. A '<' that starts no complete tag is text. Line breaks in the source
// are line breaks in the text.
StyledText parseHtmlText(const std::string& html, const CharFormat& base);

} // namespace platform
