#pragma once

// Tests that drive the host program in a real X window by keys, as a person
// at the keyboard would: an X server of its own (Xvfb on a display it picks
// itself), sorvik-config on it with the reference libraries and the test's
// own store, and xdotool pressing keys in the window that has the keyboard.
// Every wait is for a condition with a deadline. A machine without Xvfb or
// xdotool skips the tests and says why.
//
// A scenario is a few lines:
//   TEST_F(KeyboardScenario, Something)
//   {
//       Seed({...});
//       ASSERT_TRUE(Start({"--no-wait", "properties"}, "Configure My Sorvik"));
//       ASSERT_TRUE(Press({"Tab", "Delete"}));
//       ASSERT_TRUE(FocusWindow("Warning"));
//       ...
//       EXPECT_EQ(ExitCode(), 0);
//   }

#include "support/referencestore.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace x11test {

using namespace std::chrono_literals;

// What keyboard tests need and this machine lacks, as a reason to skip; empty when nothing is missing.
QString MissingTools();

// An X server of its own, ended with the object.
class XServer final
{
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // ":N" once the server accepts connections; empty when it did not start.
    const QString &Display() const { return m_display; }
    QString Diagnostics() const { return m_diagnostics; }

private:
    QProcess m_process;
    QString m_display;
    QString m_diagnostics;
};

class KeyboardScenario : public testsupport::ReferenceStore
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs sorvik-config with arguments on the display; true once a window
    // titled title shows and has the keyboard.
    bool Start(const QStringList &arguments, const QString &title);
    // Gives the keyboard to the window titled exactly title once it shows;
    // false when none showed in time. The time is generous: a loaded machine
    // or a sanitizer build may take long over a program's first window.
    bool FocusWindow(const QString &title, std::chrono::milliseconds within = 60s);
    // Presses the keys one after another, as xdotool names them: "Tab",
    // "Delete", "Return", "alt+e".
    bool Press(const QStringList &keys);
    // The host's exit code once it ended; -1 when it did not end in time
    // (it is killed then).
    int ExitCode(std::chrono::milliseconds within = 60s);
    // What the host printed, for failure messages.
    std::string HostOutput() const;

private:
    QString Xdotool(const QStringList &arguments, bool *succeeded = nullptr) const;
    QString WindowTitled(const QString &title) const;

    std::unique_ptr<XServer> m_x;
    testsupport::TempDir m_runtime;
    std::unique_ptr<QProcess> m_host;
};

} // namespace x11test
