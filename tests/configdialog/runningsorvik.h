#pragma once

// The local Sorvik's reference server running for a test, on a store,
// runtime and mutex folders of the test's own, with the module's bindings
// on the reference libraries; and what sorvik-config stats reports of it.

#include "tests/reference/serverfixture.h"

#include "sorvik/rovoapi.h"

#include <QProcess>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace configdialogtest {

class RunningSorvik : public reftest::ServerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Commits what edit records in the local Sorvik's editor.
    static void Configure(const std::function<void(cv::rovo::IConfigurationEditor &, std::int32_t *)> &edit);
    // A search area over data/, indexed without idle time.
    void IndexData();
    std::filesystem::path Write(const std::string &relative, const std::string &content) const;
    std::filesystem::path Data(const std::string &relative = {}) const { return m_dir.path() / "data" / relative; }

    // Starts the local server and waits until it reports files files.
    void StartServer(std::uint32_t files);
    // Waits until the running server has taken up every commit.
    static void WaitUntilApplied();

    // What sorvik-config stats prints, by the name before each colon; empty
    // when it failed.
    std::map<std::string, std::uint32_t> Stats() const;
    // True once stats reports value for name.
    bool StatsSay(const std::string &name, std::uint32_t value,
                  std::chrono::milliseconds within = std::chrono::seconds(10)) const;

    std::unique_ptr<testsupport::SorvikProcess> m_server;
};

} // namespace configdialogtest
