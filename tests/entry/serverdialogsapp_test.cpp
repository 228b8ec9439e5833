/*
 * Checks how the module's application object owns Qt's application. With none present,
 * EnsureApplication makes a QApplication, returns that same one on repeat calls and names it, and
 * ExitInstance destroys it. A host's QApplication is returned without being renamed or ended, and
 * a QCoreApplication alone gives null.
 */
#include "entry/serverdialogsapp.h"

#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace cv::vek::rovo {
namespace {

TEST(ServerDialogsApp, OwnsAnApplicationOnlyWhenTheHostHasNone)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's runtime files go to the user's runtime folder, not to a folder of Qt's own in /tmp.
    testsupport::TempDir dir;
    // TMPDIR points at the temporary folder and XDG_RUNTIME_DIR is unset, so the checks below show
    // that the module sets XDG_RUNTIME_DIR to CORVANE_RUNTIME_DIR's folder and that no
    // runtime-root folder appears there.
    testsupport::ScopedEnv tmp("TMPDIR", dir.path().string()), session("XDG_RUNTIME_DIR", std::nullopt),
        runtime("CORVANE_RUNTIME_DIR", dir.file("run").string());
    CServerDialogsApp app;
    app.InitInstance();
    EXPECT_EQ(app.RegistryKey(), u"Corvane\\Common\\ROVO");
    QApplication *own = app.EnsureApplication();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(app.EnsureApplication(), own);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Sorvik Configuration"));
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), dir.file("run").string());
    EXPECT_FALSE(std::filesystem::exists(dir.file("runtime-root")));
    app.ExitInstance();
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the module's own application ends with the module";

    int argc = 1;
    char name[] = "host";
    char *argv[] = {name, nullptr};
    {
        QApplication host(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Host"));
        EXPECT_EQ(app.EnsureApplication(), &host);
        app.ExitInstance();
        EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Host")) << "neither renamed nor ended";
    }
    QCoreApplication console(argc, argv);
    EXPECT_EQ(app.EnsureApplication(), nullptr) << "no windows in an application without widgets";
}

} // namespace
} // namespace cv::vek::rovo
