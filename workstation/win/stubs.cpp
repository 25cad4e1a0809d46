// Placeholders for routines that are still being built. Each one logs and
// returns; it is removed from here when the real routine lands in its own file.
// Every placeholder has been replaced: nothing is left here.
