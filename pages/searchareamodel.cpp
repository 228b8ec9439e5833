/*
 * Implements the model behind the Search Areas page. ExclusionMap keeps a search area's excluded
 * folders in a vector sorted by their names below the area, compared under the case rule that
 * CaseBelow picks from the area path, and searched by binary search. LoadSearchAreas builds the
 * records from a configuration view. TestPathAgainst, PlaceBelow and AbsorbedBy compare a proposed
 * search area with the existing ones by server path or by client path.
 */
#include "pages/searchareamodel.h"

#include "pages/propertypage.h"
#include "serverlibs/searchareas.h"
#include "serverlibs/serverpaths.h"
#include "sorvik/vekexception.h"
#include "sorvik/wstringqt.h"

#include <algorithm>

namespace pages {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::ToQString;

namespace {

std::u16string_view View(QStringView text)
{
    // The view does not copy, so it is valid only while text lives unchanged.
    return std::u16string_view(text.utf16(), std::size_t(text.size()));
}

// Where the name of excluded below a folder of areaLength characters lies
// in it: one trailing separator dropped, the area's length cut off the
// front, one leading separator dropped.
std::u16string_view NameBelow(std::u16string_view excluded, qsizetype areaLength)
{
    // For example, "C:\A\B\" below an area of 4 characters ("C:\A") becomes "C:\A\B", then "\B",
    // then "B". A path shorter than the area gives an empty name.
    std::u16string_view below = serverlibs::WithoutTrailingSeparator(excluded);
    below.remove_prefix(std::min(below.size(), std::size_t(areaLength)));
    return serverlibs::WithoutLeadingSeparator(below);
}

} // namespace

// The case rule is fixed once from the area path and used for every comparison.
ExclusionMap::ExclusionMap(const QString &areaPath)
    : m_areaLength(areaPath.size()), m_case(serverlibs::CaseBelow(areaPath))
{}

int ExclusionMap::Compare(QStringView a, QStringView b) const
{
    return serverlibs::ComparePaths(View(a), View(b), m_case);
}

std::vector<ExclusionMap::Entry>::const_iterator ExclusionMap::LowerBound(QStringView relative) const
{
    // The binary search is correct only while m_entries stays sorted under Compare, which Add
    // keeps by inserting at the lower bound.
    return std::lower_bound(m_entries.begin(), m_entries.end(), relative,
                            [this](const Entry &entry, QStringView key) { return Compare(entry.Relative(), key) < 0; });
}

std::optional<std::size_t> ExclusionMap::Add(QString absolute)
{
    const std::u16string_view whole = View(absolute);
    const std::u16string_view name = NameBelow(whole, m_areaLength);
    const QStringView relative(name.data(), qsizetype(name.size()));
    const auto at = LowerBound(relative);
    // On a duplicate name the existing entry and its absolute path stay, and the new path is
    // dropped.
    if (at != m_entries.end() && Compare(relative, at->Relative()) == 0)
        return std::nullopt;
    // A moved QString keeps its characters where they are.
    const qsizetype from = name.data() - whole.data();
    const auto added = m_entries.insert(at, Entry{std::move(absolute), from, relative.size()});
    // For example, with entries "a" and "c", adding "b" returns 1.
    return std::size_t(added - m_entries.begin());
}

const QString *ExclusionMap::Find(QStringView relative) const
{
    const auto at = LowerBound(relative);
    // The pointer refers into the vector and is valid only until the next Add or Erase.
    return at != m_entries.end() && Compare(relative, at->Relative()) == 0 ? &at->absolute : nullptr;
}

QString ExclusionMap::Erase(QStringView relative)
{
    const auto at = LowerBound(relative);
    if (at == m_entries.end() || Compare(relative, at->Relative()) != 0)
        return QString();
    // The path is copied before the erase destroys the entry.
    QString absolute = at->absolute;
    m_entries.erase(at);
    return absolute;
}

QString RelativeName(QStringView excluded, QStringView area)
{
    const std::u16string_view name = NameBelow(View(excluded), area.size());
    // The QString copies the characters, so it outlives excluded.
    return QString(reinterpret_cast<const QChar *>(name.data()), qsizetype(name.size()));
}

std::int32_t LoadSearchAreas(cv::rovo::IConfigurationView &view, SearchAreaList &areas)
{
    // Cleared first. After an exception, areas keeps the records already pushed, but the area
    // being read is lost.
    areas.clear();
    try {
        const auto paths = serverlibs::ListSearchAreas(view);
        areas.reserve(serverlibs::Texts(paths.get()).size());
        for (const cv::krn::WString &path : serverlibs::Texts(paths.get())) {
            const serverlibs::SearchAreaNames names = serverlibs::GetSearchArea(view, path);
            const QString alias = ToQString(names.alias);
            const QString areaPath = ToQString(path);
            // The display text starts as the alias; the tree item is attached later.
            SearchAreaRecord area{alias, areaPath, ToQString(names.clientPath), alias, ExclusionMap(areaPath)};
            const auto excluded = serverlibs::ListExcludedFolders(view, path);
            area.excluded.Reserve(serverlibs::Texts(excluded.get()).size());
            for (const cv::krn::WString &folder : serverlibs::Texts(excluded.get()))
                area.excluded.Add(ToQString(folder));
            areas.push_back(std::move(area));
        }
    } catch (const cv::vek::Exception &) {
        return kLoadFailed;
    }
    return 0;
}

int TestPathAgainst(const SearchAreaList &areas, PathKind kind, const QString &path, QString &name)
{
    // Areas are tested in list order, and the first one that meets path wins. The tests run in
    // this order: same folder, path inside the area, path containing the area.
    for (const SearchAreaRecord &area : areas) {
        const QString &existing = kind == PathKind::Path ? area.path : area.clientPath;
        int result = 0;
        // Two empty paths say nothing about being the same folder.
        if (!path.isEmpty() && serverlibs::SamePath(existing, path))
            result = 1;
        else if (serverlibs::IsFolderPrefix(existing, path))
            result = 2;
        else if (serverlibs::IsFolderPrefix(path, existing))
            result = -1;
        if (result != 0) {
            name = area.name;
            return result;
        }
    }
    return 0;
}

QString PlaceBelow(const SearchAreaRecord &area, const QString &path, const QString &clientPath)
{
    QString below;
    // Server paths are tried first. For example, path "D:\Data" and area "D:\Data\Old" give
    // "\Old", which becomes "Old".
    if (serverlibs::IsFolderPrefix(path, area.path))
        below = area.path.mid(path.size());
    else if (serverlibs::IsFolderPrefix(clientPath, area.clientPath))
        below = area.clientPath.mid(clientPath.size());
    return serverlibs::WithoutLeadingSeparator(below);
}

std::vector<AbsorbedArea> AbsorbedBy(const SearchAreaList &areas, const QString &path, const QString &clientPath)
{
    // The new path's separator joins every rebuilt path, whatever the separators of the absorbed
    // areas.
    const char16_t separator = serverlibs::SeparatorOf(path);
    std::vector<AbsorbedArea> absorbed;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const SearchAreaRecord &area = areas[i];
        // Two empty client paths say nothing about being the same folder.
        const bool sameFolder = serverlibs::SamePath(area.path, path) ||
                                (!clientPath.isEmpty() && serverlibs::SamePath(area.clientPath, clientPath));
        const QString below = sameFolder ? QString() : PlaceBelow(area, path, clientPath);
        // A same-folder area, or one lying in neither path, is skipped.
        if (below.isEmpty())
            continue;
        // The area's index in areas is kept so that the caller can find the area to remove.
        AbsorbedArea &gone = absorbed.emplace_back(AbsorbedArea{i, {}});
        for (const ExclusionMap::Entry &entry : area.excluded) {
            // For example, below "Old" and excluded name "Tmp" give "Old\Tmp", and the absolute
            // path is rebuilt under the new path rather than taken from the entry.
            const QString relative = serverlibs::JoinPath(below, RelativeName(entry.absolute, area.path), separator);
            gone.moved.push_back({relative, serverlibs::JoinPath(path, relative, separator)});
        }
    }
    return absorbed;
}

} // namespace pages
