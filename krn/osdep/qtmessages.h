#pragma once

namespace cv::krn::osdep {

// Qt's warnings, debug and info lines are about Qt's own set-up ("XDG_RUNTIME_DIR
// not set", "This plugin does not support propagateSizeHints()"): nothing a
// user of a program can act on. They are dropped unless CORVANE_QT_DEBUG is
// set to a non-empty value other than 0; critical and fatal ones always pass.
// Called once, before the application object is made.
void QuietQtMessages();

// The folder Qt takes for its runtime files is this user's runtime folder
// (RuntimeDirectory()) when XDG_RUNTIME_DIR is not set, so that Qt makes no
// /tmp/runtime-<user> of its own. XDG_RUNTIME_DIR is set for this process
// only as far as Qt asks; the runtime folder stays what it was.
void GiveQtARuntimeFolder();

} // namespace cv::krn::osdep
