#include "pages/searchareamodel.h"

#include "krn/nocase.h"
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
    return std::u16string_view(text.utf16(), std::size_t(text.size()));
}

bool Less(QStringView a, QStringView b)
{
    return cv::krn::CompareNoCase(View(a), View(b)) < 0;
}

// The first entry whose name is not before relative (const or not).
template <typename Entries>
auto LowerBound(Entries &entries, QStringView relative)
{
    return std::lower_bound(
        entries.begin(), entries.end(), relative,
        [](const ExclusionMap::Entry &entry, QStringView key) { return Less(entry.relative, key); });
}

} // namespace

bool ExclusionMap::Add(const QString &relative, const QString &absolute)
{
    const auto at = LowerBound(m_entries, relative);
    if (at != m_entries.end() && !Less(relative, at->relative))
        return false;
    m_entries.insert(at, Entry{relative, absolute});
    return true;
}

const QString *ExclusionMap::Find(QStringView relative) const
{
    const auto at = LowerBound(m_entries, relative);
    return at != m_entries.end() && !Less(relative, at->relative) ? &at->absolute : nullptr;
}

QString ExclusionMap::Erase(QStringView relative)
{
    const auto at = LowerBound(m_entries, relative);
    if (at == m_entries.end() || Less(relative, at->relative))
        return QString();
    QString absolute = std::move(at->absolute);
    m_entries.erase(at);
    return absolute;
}

QString RelativeName(const QString &excluded, const QString &area)
{
    return serverlibs::WithoutLeadingSeparator(serverlibs::WithoutTrailingSeparator(excluded).mid(area.size()));
}

std::int32_t LoadSearchAreas(cv::rovo::IConfigurationView &view, SearchAreaList &areas)
{
    areas.clear();
    try {
        const auto paths = serverlibs::ListSearchAreas(view);
        areas.reserve(serverlibs::Texts(paths.get()).size());
        for (const cv::krn::WString &path : serverlibs::Texts(paths.get())) {
            const serverlibs::SearchAreaNames names = serverlibs::GetSearchArea(view, path);
            SearchAreaRecord area;
            area.path = ToQString(path);
            area.clientPath = ToQString(names.clientPath);
            area.name = ToQString(names.alias);
            area.displayText = area.name;
            const auto excluded = serverlibs::ListExcludedFolders(view, path);
            area.excluded.Reserve(serverlibs::Texts(excluded.get()).size());
            for (const cv::krn::WString &folder : serverlibs::Texts(excluded.get())) {
                const QString absolute = ToQString(folder);
                area.excluded.Add(RelativeName(absolute, area.path), absolute);
            }
            areas.push_back(std::move(area));
        }
    } catch (const cv::vek::Exception &) {
        return kLoadFailed;
    }
    return 0;
}

int TestPathAgainst(const SearchAreaList &areas, PathKind kind, const QString &path, QString &name)
{
    for (const SearchAreaRecord &area : areas) {
        const QString &existing = kind == PathKind::Path ? area.path : area.clientPath;
        int result = 0;
        // Two empty paths say nothing about being the same folder.
        if (!path.isEmpty() && cv::krn::EqualsNoCase(existing, path))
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
    if (serverlibs::IsFolderPrefix(path, area.path))
        below = area.path.mid(path.size());
    else if (serverlibs::IsFolderPrefix(clientPath, area.clientPath))
        below = area.clientPath.mid(clientPath.size());
    return serverlibs::WithoutLeadingSeparator(below);
}

std::vector<AbsorbedArea> AbsorbedBy(const SearchAreaList &areas, const QString &path, const QString &clientPath)
{
    const char16_t separator = serverlibs::SeparatorOf(path);
    std::vector<AbsorbedArea> absorbed;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const SearchAreaRecord &area = areas[i];
        // Two empty client paths say nothing about being the same folder.
        const bool sameFolder = cv::krn::EqualsNoCase(area.path, path) ||
                                (!clientPath.isEmpty() && cv::krn::EqualsNoCase(area.clientPath, clientPath));
        const QString below = sameFolder ? QString() : PlaceBelow(area, path, clientPath);
        if (below.isEmpty())
            continue;
        AbsorbedArea &gone = absorbed.emplace_back(AbsorbedArea{i, {}});
        for (const ExclusionMap::Entry &entry : area.excluded) {
            const QString relative = serverlibs::JoinPath(below, RelativeName(entry.absolute, area.path), separator);
            gone.moved.push_back({relative, serverlibs::JoinPath(path, relative, separator)});
        }
    }
    return absorbed;
}

} // namespace pages
