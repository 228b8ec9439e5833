/*
 * Tests the named Mutex, whose state lives in one lock file per name inside a mutex folder. Helper
 * processes started from this same test binary open, take and hold a mutex, reporting each step on
 * standard output, so the tests can see exclusion across processes, freeing when a holder dies and
 * handover on release. The fixture points CORVANE_MUTEX_DIR at a folder in a fresh temporary
 * directory for each test. Other tests check how names become lock file names, the modes of the
 * folder and its files, the default folder, and the OSException refusals, with EACCES, for links,
 * non-plain files, folders others may change and entries of other users.
 */
#include "krn/osdep/configpaths.h"
#include "krn/osdep/mutex.h"
#include "krn/osdep/posixerror.h"

#include "support/helperprocess.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cv::krn::osdep {
namespace {

using namespace std::chrono_literals;

constexpr const char *kHolderVariable = "KRN_TEST_MUTEX_HOLDER";
// Generous, so slow machines do not fail; only the check that the waiter is still blocked uses a
// short wait.
constexpr std::chrono::milliseconds kDeadline = 20s;

// Started as a helper: open the named mutex, say so, take it, say so, and
// keep it until standard input closes. Runs before main, so no test runs.
const bool kIsHolder = [] {
    const char *name = std::getenv(kHolderVariable);
    if (!name)
        return false;
    // Each byte becomes one UTF-16 unit; the tests pass only ASCII names.
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    Mutex mutex(wide);
    std::puts("opened");
    // Flushed at once, because stdout into a pipe is fully buffered and the parent waits for the
    // line.
    std::fflush(stdout);
    // Blocks while another holder has the mutex, so "opened" without "locked" means the helper is
    // waiting.
    mutex.Acquire();
    std::puts("locked");
    std::fflush(stdout);
    char ignored;
    // read returns 0 when the parent closes the pipe, or -1 on error; either ends the hold, and
    // std::_Exit skips destructors and atexit handlers.
    while (::read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    std::_Exit(0);
}();

class KrnMutex : public ::testing::Test
{
protected:
    static std::unique_ptr<testsupport::HelperProcess> StartHolder(const std::string &name)
    {
        // /proc/self/exe restarts this very binary, where kIsHolder picks the name up from the
        // environment.
        return std::make_unique<testsupport::HelperProcess>("/proc/self/exe", std::vector<std::string>{},
                                                            testsupport::HelperProcess::Environment{{kHolderVariable, name}});
    }

    testsupport::TempDir m_root;
    // Members initialise in declaration order, so m_root exists before m_dir is derived from it
    // and m_dir before m_env uses it; the folder itself is not made here.
    std::filesystem::path m_dir = m_root.file("mutexes");
    testsupport::ScopedEnv m_env{"CORVANE_MUTEX_DIR", m_dir.string()};
};

TEST_F(KrnMutex, ADeadHoldersLockIsFreed)
{
    const auto holder = StartHolder("cv_vek_rovo_global_mutex");
    ASSERT_TRUE(holder->WaitForLine("locked", kDeadline));

    Mutex mutex(u"cv_vek_rovo_global_mutex");
    // Refused while the helper holds it, and IsOwned stays false because this object never got it.
    EXPECT_FALSE(mutex.TryAcquire());
    EXPECT_FALSE(mutex.IsOwned());

    // The holder dies without releasing anything, and the lock must still come free.
    holder->Kill();
    EXPECT_TRUE(mutex.TryAcquire());
    EXPECT_TRUE(mutex.IsOwned());
}

TEST_F(KrnMutex, AWaitingProcessGetsTheMutexOnRelease)
{
    Mutex mutex(u"cv_vek_rovo_valdorn_instance_port");
    ASSERT_TRUE(mutex.TryAcquire());

    const auto waiter = StartHolder("cv_vek_rovo_valdorn_instance_port");
    ASSERT_TRUE(waiter->WaitForLine("opened", kDeadline));
    // Can only pass wrongly if the waiter is slow, never fail wrongly.
    EXPECT_FALSE(waiter->WaitForLine("locked", 200ms));

    mutex.Release();
    EXPECT_TRUE(waiter->WaitForLine("locked", kDeadline));
    // After the handover the helper owns the mutex, so this process is refused again.
    EXPECT_FALSE(mutex.TryAcquire());
}

TEST_F(KrnMutex, TwoObjectsOfOneNameExcludeEachOther)
{
    Mutex first(u"instance");
    Mutex second(u"instance");
    Mutex other(u"Instance");
    ASSERT_TRUE(first.TryAcquire());
    // Taking it again through the same object succeeds, while a second object of the same name in
    // the same process is refused; names differing only in case are separate mutexes.
    EXPECT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(other.TryAcquire());

    // One Release frees it although it was taken twice, so acquisitions are not counted.
    first.Release();
    second.Acquire();
    EXPECT_TRUE(second.IsOwned());
    EXPECT_FALSE(first.TryAcquire());
    second.Release();
    // Releasing a mutex that is already free is harmless.
    second.Release();

    {
        // Leaving the scope while owning releases the mutex, which the last TryAcquire proves.
        Mutex scoped(u"instance");
        scoped.Acquire();
    }
    EXPECT_TRUE(first.TryAcquire());
}

TEST_F(KrnMutex, NamesStayInsideTheFolder)
{
    // Characters outside letters, digits, "_" and "." become percent-encoded UTF-8 bytes, "%"
    // itself included as %25, so "a/b" and "a%2Fb" get different files.
    EXPECT_EQ(Mutex::LockFileName(u"cv_vek_rovo_global_mutex"), "cv_vek_rovo_global_mutex.lock");
    EXPECT_EQ(Mutex::LockFileName(u"../etc/passwd"), "..%2Fetc%2Fpasswd.lock");
    EXPECT_EQ(Mutex::LockFileName(u"Global\\a b%"), "Global%5Ca%20b%25.lock");
    EXPECT_EQ(Mutex::LockFileName(u"\u00E4"), "%C3%A4.lock");
    EXPECT_NE(Mutex::LockFileName(u"a/b"), Mutex::LockFileName(u"a%2Fb"));

    // Every name, even ".." or the empty one, lands directly in m_dir, and "../escape" creates
    // nothing in the parent.
    for (const char16_t *name : {u"..", u"../escape", u"a/b", u"\\\\server\\x", u""}) {
        Mutex mutex(name);
        EXPECT_TRUE(mutex.TryAcquire());
        EXPECT_EQ(Mutex::LockFilePath(name).parent_path(), m_dir);
        EXPECT_TRUE(std::filesystem::is_regular_file(Mutex::LockFilePath(name)));
    }
    EXPECT_FALSE(std::filesystem::exists(m_root.file("escape.lock")));
}

TEST_F(KrnMutex, TheFolderAndItsFilesAreThisUsersAlone)
{
    // With umask 0 the modes checked below are exactly what Mutex sets; the old mask is restored
    // at once.
    const mode_t previous = ::umask(0);
    {
        Mutex mutex(u"private");
    }
    ::umask(previous);
    struct stat status = {};
    ASSERT_EQ(::stat(m_dir.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(Mutex::LockFilePath(u"private").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(KrnMutex, ByDefaultEachUserHasAFolderBesideTheRuntimeFolder)
{
    // Without CORVANE_MUTEX_DIR the folder is the runtime folder's path plus "-mutex"; the
    // trailing slash of "run/" does not end up inside the name.
    testsupport::ScopedEnv unset("CORVANE_MUTEX_DIR", std::nullopt);
    testsupport::ScopedEnv runtime("CORVANE_RUNTIME_DIR", m_root.file("run/").string());
    EXPECT_EQ(MutexDirectory(), m_root.file("run-mutex"));
    testsupport::ScopedEnv noRuntime("CORVANE_RUNTIME_DIR", std::nullopt);
    testsupport::ScopedEnv session("XDG_RUNTIME_DIR", std::nullopt);
    // With neither runtime variable set, the per-user runtime folder in /tmp gets the same
    // "-mutex" suffix.
    EXPECT_EQ(MutexDirectory(), "/tmp/corvane-run-" + std::to_string(::geteuid()) + "-mutex");
}

// What a refusal says: the path, and for another owner the owner and mode.
std::string Refusal(std::u16string_view name)
{
    try {
        // The constructor itself throws; Refusal hands back the message so callers can compare it.
        Mutex mutex(name);
    } catch (const OSException &error) {
        EXPECT_EQ(error.ErrorNumber(), unsigned(EACCES)) << error.what();
        return error.what();
    }
    // ADD_FAILURE is not fatal, so the empty string returned also fails the caller's comparison.
    ADD_FAILURE() << "not refused";
    return {};
}

TEST_F(KrnMutex, RefusesWhatIsNotAPlainFile)
{
    std::filesystem::create_directories(m_dir);
    // Mode 0700 keeps the folder acceptable, so only the planted entries can cause the refusals.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    std::ofstream(m_root.file("target")) << "keep";
    // A link to an ordinary file is refused all the same, and its target stays as it is.
    std::filesystem::create_symlink(m_root.file("target"), Mutex::LockFilePath(u"link"));
    std::filesystem::create_directory(Mutex::LockFilePath(u"folder"));
    EXPECT_EQ(Refusal(u"link"), "the lock file \"" + Mutex::LockFilePath(u"link").string() + "\" is a symbolic link");
    EXPECT_EQ(Refusal(u"folder"),
              "the lock file \"" + Mutex::LockFilePath(u"folder").string() + "\" is not a plain file");

    // The missing parent is not created: ENOENT comes back, the message quotes the folder, and the
    // source is recorded as "Mutex".
    testsupport::ScopedEnv env("CORVANE_MUTEX_DIR", m_root.file("missing/parent").string());
    try {
        Mutex mutex(u"x");
        FAIL() << "created a mutex below a missing folder";
    } catch (const OSException &error) {
        EXPECT_EQ(error.ErrorNumber(), unsigned(ENOENT));
        EXPECT_EQ(error.what(), "\"" + m_root.file("missing/parent").string() + "\": No such file or directory");
        EXPECT_EQ(error.SourceFile(), "Mutex");
        EXPECT_NE(error.SourceLine(), 0u);
    }
}

TEST_F(KrnMutex, AFolderThatOthersMayChangeIsRefused)
{
    std::filesystem::create_directories(m_dir);
    // Mode 0777 without the sticky bit is refused before any lock file is made, as the last check
    // shows.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    const std::string reason = Refusal(u"x");
    EXPECT_EQ(reason.rfind("the mutex folder \"" + m_dir.string() + "\" may be changed by other users", 0), 0u)
        << reason;
    EXPECT_NE(reason.find("mode 0777"), std::string::npos) << reason;
    EXPECT_FALSE(std::filesystem::exists(Mutex::LockFilePath(u"x")));
}

// The user id taken as "another user" by the tests that need root.
constexpr uid_t kNobody = 65534;

TEST_F(KrnMutex, AFolderOrLockFileOfAnotherUserIsRefusedByName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    std::filesystem::create_directories(m_dir);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0700), 0);
    ASSERT_EQ(::chown(m_dir.c_str(), kNobody, kNobody), 0);
    std::string reason = Refusal(u"x");
    EXPECT_EQ(reason, "the mutex folder \"" + m_dir.string() +
                          "\" belongs to user 65534 (mode 0700), not to this user (0) or root");

    // A sticky folder open to all, as /tmp: there only the lock files of others are refused.
    ASSERT_EQ(::chown(m_dir.c_str(), 0, 0), 0);
    // Sticky and open to all but owned by root, the folder is accepted; only the planted lock file
    // of uid 65534 is refused, and a fresh lock of this user works.
    ASSERT_EQ(::chmod(m_dir.c_str(), 01777), 0);
    {
        std::ofstream(Mutex::LockFilePath(u"planted"));
    }
    ASSERT_EQ(::chown(Mutex::LockFilePath(u"planted").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(Mutex::LockFilePath(u"planted").c_str(), 0644), 0);
    reason = Refusal(u"planted");
    EXPECT_EQ(reason, "the lock file \"" + Mutex::LockFilePath(u"planted").string() +
                          "\" belongs to user 65534 (mode 0644), not to this user (0) or root");
    Mutex own(u"own");
    EXPECT_TRUE(own.TryAcquire());
}

TEST_F(KrnMutex, AnotherUserCannotUseThisUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as a second user";
    Mutex mine(u"instance");
    ASSERT_TRUE(mine.TryAcquire());
    // As the second user, in a child of its own.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        std::string said = "opened";
        // setgid comes first because, once the uid is dropped, changing the group is no longer
        // permitted.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            said = "setuid failed";
        } else {
            try {
                Mutex theirs(u"instance");
            } catch (const std::exception &error) {
                said = error.what();
            }
        }
        [[maybe_unused]] const ssize_t written = ::write(channel[1], said.data(), said.size());
        // std::_Exit keeps the forked child from running gtest teardown or flushing buffers copied
        // from the parent.
        std::_Exit(0);
    }
    ::close(channel[1]);
    std::string heard;
    char piece[256];
    for (ssize_t got; (got = ::read(channel[0], piece, sizeof piece)) > 0;)
        heard.append(piece, std::size_t(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The second user must be refused, with this user's mutex folder named in the reason.
    EXPECT_NE(heard, "opened");
    EXPECT_NE(heard.find(m_dir.string()), std::string::npos) << heard;
}

} // namespace
} // namespace cv::krn::osdep
