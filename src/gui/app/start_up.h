#pragma once

namespace zor {

// Program start: the database handles cleared, the title set, and the eight
// permanent windows created in order (main window, data directory dialog,
// palette, progress, tips, one-character warning, options, font picture).
// False when the user gave up at the insert-CD prompt: nothing was shown and
// nothing is left. The main window is not shown yet.
bool CreatePermanentWindows();

// Frees every window of CreatePermanentWindows (and the children), the
// recognition object with the main window.
void DestroyPermanentWindows();

}  // namespace zor
