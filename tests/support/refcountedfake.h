#pragma once

// The reference counting every fake server object of the tests needs:
// AddRef and Release for Interface, the object deleting itself at zero.

#include "krn/refobject.h"

namespace testsupport {

template <typename Interface>
using RefCountedFake = cv::krn::RefObject<Interface>;

} // namespace testsupport
