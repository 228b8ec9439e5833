#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder below the system's temporary folder, removed with its
// contents when the object goes.
class TempDir final
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path file(const std::string &name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
