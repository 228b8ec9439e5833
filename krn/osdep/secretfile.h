#pragma once

#include <string>

namespace cv::krn::osdep {

// A secret that never needs to stand on a command line, where every local
// user can read it (/proc/PID/cmdline): read from a file that only its
// owner may read, or from standard input.
//
// path "-" reads standard input to its end; any other path must be a plain
// file owned by this user that neither group nor others may read or change
// (mode 0600 or 0400). One line end at the end is dropped; an empty secret
// and one longer than 4096 bytes are refused. Raises OSException naming the
// file and why it cannot be used.
std::string ReadSecretFile(const std::string &path);

} // namespace cv::krn::osdep
