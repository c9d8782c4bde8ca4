#include "platform/TFileSizeSignal.h"

// Windows has no file-size limit that raises a signal: a write past a quota fails as such.
void TFileSizeSignal::Ignore() {}
