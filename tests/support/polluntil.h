#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Asks condition again every step until it holds; false when within ran
// out first. For states another process changes, which nothing here can
// wait on.
template <typename Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds within,
               std::chrono::milliseconds step = std::chrono::milliseconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace testsupport
