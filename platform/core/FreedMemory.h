#pragma once

namespace platform {

// Hands the memory that the program has freed back to the system. The
// allocator keeps what was freed for later use, and after a large structure
// goes (a canvas at a high density, with its stroke's run lists) the pieces it
// keeps are scattered among live ones, so they stay counted against the
// process. Worth calling once such a structure has gone, not often: it walks
// the allocator's free lists.
void returnFreedMemory();

} // namespace platform
