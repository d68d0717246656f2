/*
 * Keeps one opener in a function-local static; setting swaps it and returns the old one.
 */
#include "uPrintOptionsHook.h"

namespace {
TPrintOptionsOpener& Opener()
{
    static TPrintOptionsOpener opener;
    return opener;
}
}  // namespace

TPrintOptionsOpener SetPrintOptionsOpener(TPrintOptionsOpener opener)
{
    TPrintOptionsOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

bool OpenPrintOptions(const TPrintOptionsRequest& request)
{
    // Runs a copy, so an opener that replaces itself keeps running.
    const TPrintOptionsOpener opener = Opener();
    if (!opener) return false;
    opener(request);
    return true;
}
