/*
 * Tests how RuntimeDirectory picks its folder from the environment and how EnsureTrustedFolder and
 * UntrustedReason judge a folder. Both judges return an empty string for an acceptable folder and
 * a reason naming the path otherwise; EnsureTrustedFolder also creates a missing folder with mode
 * 0700.
 */
#include "krn/osdep/runtimefolder.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace cv::krn::osdep;
using testsupport::ScopedEnv;

constexpr uid_t kNobody = 65534;

mode_t ModeOf(const std::filesystem::path &path)
{
    struct stat status = {};
    // lstat reports the entry itself, so a symbolic link is not followed.
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(RuntimeDirectory, ConfiguredThenSessionThenPerUserInTmp)
{
    // CORVANE_RUNTIME_DIR wins over XDG_RUNTIME_DIR when both are set.
    ScopedEnv configured("CORVANE_RUNTIME_DIR", "/somewhere/run");
    ScopedEnv session("XDG_RUNTIME_DIR", "/run/user/1234");
    EXPECT_EQ(RuntimeDirectory(), "/somewhere/run");

    ScopedEnv unconfigured("CORVANE_RUNTIME_DIR", std::nullopt);
    // Without it, "corvane" is appended below the session folder.
    EXPECT_EQ(RuntimeDirectory(), "/run/user/1234/corvane");

    const std::filesystem::path perUser = "/tmp/corvane-run-" + std::to_string(::geteuid());
    // A relative session folder is ignored just like a missing one, giving
    // /tmp/corvane-run-<euid>.
    ScopedEnv relative("XDG_RUNTIME_DIR", "run/user");
    EXPECT_EQ(RuntimeDirectory(), perUser);
    ScopedEnv none("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(RuntimeDirectory(), perUser);
}

TEST(TrustedFolder, IsCreatedForThisUserAloneAndCheckedWhenThere)
{
    testsupport::TempDir dir;
    const auto folder = dir.file("run");
    EXPECT_EQ(EnsureTrustedFolder(folder), "");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(EnsureTrustedFolder(folder), "") << "an existing folder of this user";

    // Writable by others is fine only where the sticky bit keeps what is there.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    // The reason gives the owner and the mode, 0777 here.
    EXPECT_EQ(EnsureTrustedFolder(folder), "\"" + folder.string() + "\" may be changed by other users (owner " +
                                               std::to_string(::geteuid()) + ", mode 0777)");
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    EXPECT_EQ(UntrustedReason(folder), "");

    std::filesystem::create_directory_symlink(folder, dir.file("link"));
    // A link to an acceptable folder is still refused; a missing path gives the system's error
    // text.
    EXPECT_NE(UntrustedReason(dir.file("link")).find("symbolic link"), std::string::npos);
    EXPECT_NE(UntrustedReason(dir.file("missing")).find("No such file"), std::string::npos);
    { std::ofstream(dir.file("plain")); }
    EXPECT_NE(EnsureTrustedFolder(dir.file("plain")).find("not a folder"), std::string::npos);
}

TEST(TrustedFolder, AFolderOfAnotherUserIsRefusedByName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    testsupport::TempDir dir;
    const auto folder = dir.file("planted");
    // Mode 0755 lets others change nothing, yet the folder is refused because uid 65534 owns it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    const std::string reason = EnsureTrustedFolder(folder);
    EXPECT_NE(reason.find(folder.string()), std::string::npos) << reason;
    EXPECT_EQ(reason, "\"" + folder.string() + "\" belongs to user 65534 (mode 0755), not to this user (0) or root");
}

} // namespace
