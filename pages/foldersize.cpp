#include "pages/foldersize.h"

#include "resources/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pages {

namespace {

constexpr std::uint64_t kExtraBytes = 20 * kMegabyte;

struct FolderId
{
    dev_t device;
    ino_t inode;

    bool operator==(const FolderId &) const = default;
};

struct FolderIdHash
{
    std::size_t operator()(const FolderId &id) const
    {
        return std::hash<std::uint64_t>()(std::uint64_t(id.inode) * 31 + std::uint64_t(id.device));
    }
};

std::optional<FolderId> IdOf(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

// One folder on the way down: what is left of it to measure, and its total
// so far in the unit it had when its last subfolder began.
struct Level
{
    std::string name; // within its parent
    FolderId id;
    std::vector<std::string> subfolders;
    double total = 0;
    std::uint64_t unitBefore = kKilobyte;
};

// Walks the tree with one open folder at a time (and the root), so neither
// the depth nor the length of the paths is limited by descriptors or by
// the longest path the system takes. Going back up goes through "..", and
// when the folder found there is no longer the one left (the tree moved),
// by the names from the root.
class Measurement
{
public:
    explicit Measurement(int root) : m_root(root) {}
    ~Measurement()
    {
        if (m_current >= 0 && m_current != m_root)
            ::close(m_current);
    }
    Measurement(const Measurement &) = delete;
    Measurement &operator=(const Measurement &) = delete;

    StorageSize Run()
    {
        const std::optional<FolderId> rootId = IdOf(m_root);
        if (!rootId)
            return {};
        m_seen.insert(*rootId);
        m_levels.push_back({{}, *rootId, {}, 0, kKilobyte});
        m_current = m_root;
        m_currentLevel = 0;
        ReadFolder(m_levels.back());
        for (;;) {
            Level &top = m_levels.back();
            if (!top.subfolders.empty()) {
                std::string name = std::move(top.subfolders.back());
                top.subfolders.pop_back();
                Descend(m_levels.size() - 1, name);
                continue;
            }
            const double measured = top.total;
            m_levels.pop_back();
            if (m_levels.empty())
                return {measured, m_unit};
            Level &parent = m_levels.back();
            // The parent's total so far is in the unit it had before; the subfolder's in the present one.
            if (m_unit != parent.unitBefore)
                parent.total = parent.total / double(m_unit) * double(parent.unitBefore);
            parent.total += measured;
        }
    }

private:
    void AddFile(Level &level, std::uint64_t bytes)
    {
        double size = double(bytes) / double(m_unit);
        if (size >= double(kMegabyte) && m_unit == kKilobyte) {
            size /= double(kMegabyte);
            level.total /= double(kMegabyte);
            m_unit *= kMegabyte;
        } else if (size >= double(kKilobyte) && m_unit <= kMegabyte) {
            size /= double(kKilobyte);
            level.total /= double(kKilobyte);
            m_unit *= kKilobyte;
        }
        level.total += size;
        if (level.total > double(kKilobyte) && m_unit <= kMegabyte) {
            level.total /= double(kKilobyte);
            m_unit *= kKilobyte;
        }
    }

    // Adds the folder's own entries and notes its subfolders; the current
    // descriptor is the folder's.
    void ReadFolder(Level &level)
    {
        const int listing = ::openat(m_current, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!entries) {
            if (listing >= 0)
                ::close(listing);
            return;
        }
        while (const dirent *entry = ::readdir(entries)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            if (entry->d_type == DT_DIR) {
                level.subfolders.emplace_back(name);
                continue;
            }
            struct stat info;
            if (::fstatat(m_current, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(info.st_mode))
                level.subfolders.emplace_back(name);
            else
                AddFile(level, std::uint64_t(info.st_size));
        }
        ::closedir(entries);
    }

    void Descend(std::size_t parent, const std::string &name)
    {
        if (!Reach(parent))
            return;
        const int child = ::openat(m_current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            return;
        const std::optional<FolderId> id = IdOf(child);
        if (!id || !m_seen.insert(*id).second) {
            ::close(child);
            return;
        }
        m_levels[parent].unitBefore = m_unit;
        MakeCurrent(child, m_levels.size());
        m_levels.push_back({name, *id, {}, 0, m_unit});
        ReadFolder(m_levels.back());
    }

    void MakeCurrent(int fd, std::size_t level)
    {
        if (m_current >= 0 && m_current != m_root)
            ::close(m_current);
        m_current = fd;
        m_currentLevel = level;
    }

    // Makes the folder of level current; false when it cannot be found any more.
    bool Reach(std::size_t level)
    {
        if (m_currentLevel == level)
            return true;
        if (level == 0) {
            MakeCurrent(m_root, 0);
            return true;
        }
        int fd = ::openat(m_current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t at = m_currentLevel - 1; fd >= 0 && at > level; --at) {
            const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = up;
        }
        if (fd >= 0 && IdOf(fd) == m_levels[level].id) {
            MakeCurrent(fd, level);
            return true;
        }
        if (fd >= 0)
            ::close(fd);
        return ReachFromRoot(level);
    }

    bool ReachFromRoot(std::size_t level)
    {
        MakeCurrent(m_root, 0);
        for (std::size_t at = 1; at <= level; ++at) {
            const int next =
                ::openat(m_current, m_levels[at].name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 || IdOf(next) != m_levels[at].id) {
                if (next >= 0)
                    ::close(next);
                // What is left of that folder has moved out of reach.
                m_levels[level].subfolders.clear();
                return false;
            }
            MakeCurrent(next, at);
        }
        return true;
    }

    const int m_root;
    int m_current = -1;
    std::size_t m_currentLevel = 0;
    std::vector<Level> m_levels;
    std::unordered_set<FolderId, FolderIdHash> m_seen;
    std::uint64_t m_unit = kKilobyte;
};

} // namespace

StorageSize MeasureFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const int root = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return {};
    const StorageSize size = Measurement(root).Run();
    ::close(root);
    return size;
}

std::optional<std::uint64_t> AvailableBytes(const QString &path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return std::nullopt;
        existing = parent;
    }
    // Asked of the file system itself: a list of mounts (what QStorageInfo
    // reads) lacks the volume inside a chroot or a container.
    struct statvfs volume {};
    if (statvfs(QFile::encodeName(existing).constData(), &volume) != 0)
        return std::nullopt;
    return std::uint64_t(volume.f_bavail) * volume.f_frsize;
}

StorageSize RequiredSpace(const StorageSize &size)
{
    return {size.value + double(kExtraBytes / size.unit), size.unit};
}

QString FormatSizeValue(double value)
{
    if (!(value >= 0.01))
        return QStringLiteral("0");
    constexpr double kLargest = double(std::numeric_limits<std::uint64_t>::max() / 2);
    const auto hundredths = std::uint64_t(std::min(value * 100, kLargest));
    const QString digits = QString::number(hundredths / 100);
    const QString groupSeparator = resources::LoadString(resources::Str::ThousandsSeparator);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += groupSeparator;
        grouped += digits[i];
    }
    return grouped + resources::LoadString(resources::Str::DecimalSeparator) +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString FormatStorageSize(const StorageSize &size)
{
    using resources::Str;
    const Str unit = size.unit == kKilobyte ? Str::SizeInKB : size.unit == kMegabyte ? Str::SizeInMB : Str::SizeInGB;
    return resources::FormatString(unit, FormatSizeValue(size.value));
}

} // namespace pages
