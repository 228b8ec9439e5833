#pragma once

// One use of a product library's binding for as long as the object lives:
// taken at construction, released at destruction, so a page that needs the
// library for its whole life cannot forget to give its use back.

#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/vekexlibrary.h"

namespace cv::vek::rovo::serverlibs {

template <typename Library>
class LibraryUse final
{
public:
    explicit LibraryUse(Library &library) : m_library(library) { m_library.TakeUse(); }
    LibraryUse(const LibraryUse &) = delete;
    LibraryUse &operator=(const LibraryUse &) = delete;
    ~LibraryUse() { m_library.ReleaseUse(); }

private:
    Library &m_library;
};

// A use of the module's server API binding, as the Parselets and File
// Extensions pages hold one.
class RovoApiUse final
{
public:
    RovoApiUse() : m_use(RovoApi()) {}

private:
    LibraryUse<RovoApiLibrary> m_use;
};

} // namespace cv::vek::rovo::serverlibs
