#pragma once

// Sample server objects for the pictures of the dialog gallery: a Sorvik
// whose running server holds a few custom properties on each level, with
// optimization states of every kind, so that the optimize dialog can be
// drawn without a server.

#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"

namespace cv::vek::rovo {

// The Sorvik "Lab" with a running server; with running false, one whose server does not run.
krn::RefPtr<cv::rovo::ISorvik> SampleSorvik(bool running);

} // namespace cv::vek::rovo
