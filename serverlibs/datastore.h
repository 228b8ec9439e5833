#pragma once

// What the pages take from the data-store library themselves: the
// data-store configuration with its store-type catalogue (the Parselets),
// and string containers that hand lists of names to the configuration
// editor.

#include "serverlibs/vekexlibrary.h"
#include "sorvik/refcounted.h"
#include "sorvik/vekex.h"
#include "sorvik/wstring.h"

#include <span>

namespace cv::vek::rovo::serverlibs {

// The configuration "cv.vek.config.datastore" of the desktop data-store
// environment; the environment is released again. Library failures raise
// cv::vek::Exception; null when the environment has no such configuration.
krn::RefPtr<cv::vekex::IConfiguration> DataStoreConfiguration(VekexLibrary &vekex = Vekex());

// A new container holding exactly texts, in their order. Raises
// cv::vek::Exception, also -800 when the library hands out no container.
krn::RefPtr<cv::vekex::IContainer> StringContainer(std::span<const krn::WString> texts, VekexLibrary &vekex = Vekex());

} // namespace cv::vek::rovo::serverlibs
