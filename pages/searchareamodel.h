#pragma once

// What the Search Areas page knows of the configuration: the search areas in
// their configured order, each with its excluded folders named by their
// place below it, and where a new search area absorbs existing ones.
// Folder paths compare as serverlibs::ComparePaths decides: exactly on this
// platform, ignoring case for a Sorvik on a Windows server.

#include "serverlibs/serverpaths.h"
#include "sorvik/rovoapi.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QTreeWidgetItem;

namespace pages {

// The excluded folders of one search area by their names below it (the
// absolute path without the area's path and without leading or trailing
// separator), in the order the user reads them. Whether two names that
// differ only in case are one folder, the area's path decides (CaseBelow).
// A name is kept as its place in the absolute path, which the tree's item
// shares: loading thousands of areas then copies each path once. A sorted
// array: a search area has a handful.
class ExclusionMap
{
public:
    struct Entry
    {
        QString absolute;
        qsizetype from = 0; // where the name lies in absolute
        qsizetype size = 0;

        QStringView Relative() const { return QStringView(absolute).sliced(from, size); }
    };

    explicit ExclusionMap(const QString &areaPath);

    // Adds the folder absolute below the search area under its name
    // (RelativeName). The place of the new entry in name order; none when
    // the name is there already, which keeps its absolute path.
    std::optional<std::size_t> Add(QString absolute);
    // The absolute path of relative, or null.
    const QString *Find(QStringView relative) const;
    // The absolute path of relative, which is no longer there; empty when it never was.
    QString Erase(QStringView relative);

    void Reserve(std::size_t count) { m_entries.reserve(count); }
    std::size_t Size() const { return m_entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

private:
    int Compare(QStringView a, QStringView b) const;
    // The first entry whose name is not before relative.
    std::vector<Entry>::const_iterator LowerBound(QStringView relative) const;

    qsizetype m_areaLength;
    cv::vek::rovo::serverlibs::PathCase m_case;
    std::vector<Entry> m_entries;
};

struct SearchAreaRecord
{
    QString name;        // the alias
    QString path;        // the folder as the configuration knows it: its key
    QString clientPath;  // the folder as this computer opens it
    QString displayText; // the text of its tree item
    ExclusionMap excluded; // below path
    QTreeWidgetItem *item = nullptr;
};

using SearchAreaList = std::vector<SearchAreaRecord>;

// The excluded folder's path below area: one trailing separator dropped,
// area's length cut off the front, one leading separator dropped.
QString RelativeName(QStringView excluded, QStringView area);

// Replaces areas by the search areas of view. 0, or a negative result when
// the view failed; the search areas read until then stay.
std::int32_t LoadSearchAreas(cv::rovo::IConfigurationView &view, SearchAreaList &areas);

enum class PathKind
{
    Path,
    ClientPath,
};

// The first search area that path meets, by its path or its client path:
// 1 the same folder, 2 path lies inside it, -1 path contains it, 0 none.
// name receives that search area's name.
int TestPathAgainst(const SearchAreaList &areas, PathKind kind, const QString &path, QString &name);

// Where area lies below a new search area (path, clientPath): the part of
// its path after path when it lies inside by path, else the part of its
// client path after clientPath, without a leading separator; empty when it
// lies in neither, or is that same folder.
QString PlaceBelow(const SearchAreaRecord &area, const QString &path, const QString &clientPath);

// A search area that a new one absorbs: it goes, and its excluded folders
// stay where they are, now excluded from the new search area.
struct AbsorbedArea
{
    struct Moved
    {
        QString relative; // below the new search area
        QString absolute;
    };
    std::size_t index; // in the list the new search area was compared with
    std::vector<Moved> moved;
};

// The search areas of areas that a new search area (path, clientPath)
// absorbs, in list order: those that lie inside it by path, or else by
// client path. A search area of the same folder is not absorbed.
std::vector<AbsorbedArea> AbsorbedBy(const SearchAreaList &areas, const QString &path, const QString &clientPath);

} // namespace pages
