/*
 * Ignores SIGXFSZ, so an oversize write fails instead of ending the process.
 */
#include "platform/TFileSizeSignal.h"

#include <csignal>

void TFileSizeSignal::Ignore()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
