/*
 * Supplies the ServerTest fixture and a process-wide test environment. The environment makes one
 * temporary folder holding a registry file and a desktop "Sorvik" wrapper script, and points
 * CORVANE_REGISTRY at that file for the whole run. Each fixture instance redirects the store,
 * runtime and mutex folders into its own temporary folder. Start launches the server and waits
 * until it serves the port. StatusFile and Sql reach the server's status database directly, and
 * MutexHeld and FileText let tests observe locks and outputs.
 */
#include "serverfixture.h"

#include "krn/osdep/mutex.h"
#include "support/indexedfiles.h"

#include <sqlite3.h>

#include <fstream>

namespace reftest {

namespace {

std::filesystem::path PidFile(const testsupport::TempDir &dir)
{
    return dir.file("started.pid");
}

class ServerRegistry : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_dir = std::make_unique<testsupport::TempDir>();
        const auto wrapperDir = s_dir->path() / "desktop";
        std::filesystem::create_directories(wrapperDir);
        const auto wrapper = wrapperDir / "Sorvik";
        // echo $$ writes the shell's pid, and exec keeps that pid, so the recorded pid is the
        // server's own.
        std::ofstream(wrapper) << "#!/bin/sh\necho $$ > '" << PidFile(*s_dir).string() << "'\nexec '" << SORVIK_SERVER
                               << "' \"$@\"\n";
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        std::ofstream(s_dir->file("registry.ini"))
            << "[Software\\Corvane\\Common\\Sorvik]\nbinDir=" << SORVIK_REFERENCE_LIB_DIR << "\n\n"
            << "[Software\\Corvane\\Common\\VEK]\nbinDir=" << SORVIK_REFERENCE_LIB_DIR << "\n\n"
            << "[Software\\Corvane\\Common\\SorvikDesktop]\nbinDir=" << wrapperDir.string() << "\n";
        m_env = std::make_unique<testsupport::ScopedEnv>("CORVANE_REGISTRY", s_dir->file("registry.ini").string());
    }
    void TearDown() override
    {
        // The registry variable is restored before the folder that holds its file is removed.
        m_env.reset();
        s_dir.reset();
    }

    static std::unique_ptr<testsupport::TempDir> s_dir;

private:
    std::unique_ptr<testsupport::ScopedEnv> m_env;
};

std::unique_ptr<testsupport::TempDir> ServerRegistry::s_dir;

} // namespace

void InstallServerRegistry()
{
    // AddGlobalTestEnvironment takes ownership of the environment, and the flag stops a second
    // environment from being added when several test files call this.
    static bool installed = false;
    if (!installed)
        ::testing::AddGlobalTestEnvironment(new ServerRegistry);
    installed = true;
}

pid_t ServerTest::StartedServerPid()
{
    pid_t pid = -1;
    // If no server has been started through the wrapper, the file is missing and the result stays
    // -1.
    std::ifstream(PidFile(*ServerRegistry::s_dir)) >> pid;
    return pid;
}

ServerTest::ServerTest()
    : m_store("CORVANE_SORVIK_STORE", (m_dir.path() / "store").string()),
      m_runtime("CORVANE_RUNTIME_DIR", (m_dir.path() / "run").string()),
      m_mutexes("CORVANE_MUTEX_DIR", (m_dir.path() / "mutex").string())
{}

std::unique_ptr<testsupport::SorvikProcess> ServerTest::Start(const std::vector<std::string> &arguments,
                                                              const std::string &portName,
                                                              const std::filesystem::path &output)
{
    auto server = std::make_unique<testsupport::SorvikProcess>(SORVIK_SERVER, arguments, output);
    // The failure is not fatal: the process is still returned, so its owner can stop and clean it
    // up.
    if (!server->WaitUntilServing(portName))
        ADD_FAILURE() << "the server did not come up";
    return server;
}

std::filesystem::path ServerTest::StatusFile() const
{
    // The status file's folder below the store is searched for rather than built, and the first
    // match is taken.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(m_dir.path() / "store"))
        if (entry.path().filename() == "status.sqlite")
            return entry.path();
    ADD_FAILURE() << "no status file below the store";
    return {};
}

void ServerTest::Sql(const std::string &statement) const
{
    sqlite3 *db = nullptr;
    // ASSERT_EQ returns from this function only, not from the test.
    ASSERT_EQ(sqlite3_open(StatusFile().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::int64_t ServerTest::QueryValue(const std::filesystem::path &file, const std::string &sql)
{
    return testsupport::QueryValue(file, sql);
}

bool MutexHeld(std::u16string_view name)
{
    cv::krn::osdep::Mutex mutex(name);
    // If the probe cannot take the mutex, another holder has it; if it can, it is released at once
    // so the probe does not leave the mutex held.
    if (!mutex.TryAcquire())
        return true;
    mutex.Release();
    return false;
}

std::string FileText(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace reftest
