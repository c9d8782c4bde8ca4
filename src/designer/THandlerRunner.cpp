/*
 * Keeps the runner's pending nested error: dropping it, rethrowing it once with the slot cleared
 * first so that it cannot come back, and reporting an error with the depth reset to zero.
 */
#include "designer/THandlerRunner.h"

#include <utility>

THandlerRunner::THandlerRunner(std::function<void(std::exception_ptr)> report, std::function<void()> done)
    : FReport(std::move(report)), FDone(std::move(done))
{
}

void THandlerRunner::DropPending()
{
    FPending = nullptr;
}

void THandlerRunner::RethrowPending()
{
    if (FPending) {
        std::exception_ptr error = FPending;
        FPending = nullptr;
        std::rethrow_exception(error);
    }
}

void THandlerRunner::Report(std::exception_ptr error)
{
    Outermost([this, &error] { FReport(error); });
}
