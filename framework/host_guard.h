// Every entry from the host runs through Guarded: an exception thrown while
// serving the request (an allocation that failed, say) ends the request
// with the operation's neutral answer instead of crossing into the host.
#pragma once

// body's result, or fallback when body throws.
template <typename Result, typename Body>
Result Guarded(Result fallback, Body &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// For operations without a result.
template <typename Body>
void Guarded(Body &&body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}
