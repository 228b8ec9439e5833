#pragma once

#include "reference/comm/listener.h"

#include <atomic>
#include <functional>

namespace sorvik::server {

// Accepts connections on listener until stop is set, each served by serve on
// a thread of its own; threads that have finished are joined as new
// connections come. A std::exception out of serve ends that connection
// only. Once stop is set, endServing runs and must make every running serve
// return; then all threads are joined and the call returns.
void ServeEachConnection(cv::vek::rovo::comm::Listener &listener, const std::atomic<bool> &stop,
                         const std::function<void(cv::vek::rovo::comm::FramedSocket &)> &serve,
                         const std::function<void()> &endServing);

} // namespace sorvik::server
