/*
 * Path helpers that decide the separator, the case rule and containment for the folder paths a
 * Sorvik keeps. Each QString overload converts its arguments and defers to the u16string_view
 * version. IgnoreCase is the shared switch: SamePath, IsFolderPrefix and the two-argument
 * ComparePaths drop case only when both paths are in the Windows form.
 */
#include "serverlibs/serverpaths.h"

#include "krn/nocase.h"
#include "sorvik/wstringqt.h"

namespace cv::vek::rovo::serverlibs {

namespace {

bool IgnoreCase(std::u16string_view a, std::u16string_view b)
{
    return IsWindowsFormPath(a) && IsWindowsFormPath(b);
}

std::u16string WithSeparator(std::u16string_view path)
{
    std::u16string result(path);
    if (!IsSeparator(result.back()))
        result += SeparatorOf(path);
    return result;
}

} // namespace

char16_t SeparatorOf(std::u16string_view path)
{
    // A backslash wins over a slash, so a mixed path such as C:/a\b takes '\'. A path with
    // neither, such as docs, takes '/'.
    if (path.find(u'\\') != path.npos)
        return u'\\';
    if (path.find(u'/') != path.npos)
        return u'/';
    return IsWindowsFormPath(path) ? u'\\' : u'/';
}

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

std::u16string_view WithoutTrailingSeparator(std::u16string_view path)
{
    // Only one separator goes: /data// becomes /data/, and / stays /.
    if (path.size() > 1 && IsSeparator(path.back()))
        path.remove_suffix(1);
    return path;
}

std::u16string_view WithoutLeadingSeparator(std::u16string_view path)
{
    if (!path.empty() && IsSeparator(path.front()))
        path.remove_prefix(1);
    return path;
}

bool IsFolderPrefix(std::u16string_view outer, std::u16string_view inner)
{
    if (outer.empty() || inner.empty())
        return false;
    const std::u16string outerFolder = WithSeparator(outer);
    const std::u16string innerFolder = WithSeparator(inner);
    // Example: /data against /database compares /data/ with /database/ and is false, while /data
    // against /data is true.
    return IgnoreCase(outer, inner) ? krn::StartsWithNoCase(innerFolder, outerFolder)
                                    : innerFolder.starts_with(outerFolder);
}

bool IsFolderPrefix(const QString &outer, const QString &inner)
{
    return IsFolderPrefix(krn::ToView(outer), krn::ToView(inner));
}

bool IsWindowsFormPath(std::u16string_view path)
{
    // Only ASCII letters count as drive letters.
    const bool drive = path.size() >= 2 && path[1] == u':' &&
                       ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
    return drive || path.find(u'\\') != path.npos;
}

int ComparePaths(std::u16string_view a, std::u16string_view b)
{
    return ComparePaths(a, b, IgnoreCase(a, b) ? PathCase::Ignored : PathCase::Exact);
}

int ComparePaths(std::u16string_view a, std::u16string_view b, PathCase below)
{
    // Case is ignored first. Only when that finds the paths equal and case matters does the exact
    // compare decide, so /data/Alpha sorts before /data/alpha, 'A' being below 'a'.
    const int shown = krn::CompareNoCase(a, b);
    if (shown != 0 || below == PathCase::Ignored)
        return shown;
    return a.compare(b);
}

PathCase CaseBelow(std::u16string_view folder)
{
    return IsWindowsFormPath(folder) ? PathCase::Ignored : PathCase::Exact;
}

PathCase CaseBelow(const QString &folder)
{
    return CaseBelow(krn::ToView(folder));
}

int ComparePaths(const QString &a, const QString &b)
{
    return ComparePaths(krn::ToView(a), krn::ToView(b));
}

bool SamePath(std::u16string_view a, std::u16string_view b)
{
    return IgnoreCase(a, b) ? krn::EqualsNoCase(a, b) : a == b;
}

bool SamePath(const QString &a, const QString &b)
{
    return SamePath(krn::ToView(a), krn::ToView(b));
}

std::u16string_view LastComponent(std::u16string_view path)
{
    path = WithoutTrailingSeparator(path);
    // Example: /data/docs/ gives docs, a path with no separator is returned whole, and / gives an
    // empty view.
    const auto last = path.find_last_of(u"\\/");
    return last == path.npos ? path : path.substr(last + 1);
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view relative, char16_t separator)
{
    std::u16string joined(folder);
    relative = WithoutLeadingSeparator(relative);
    // Example: /data with /docs gives /data/docs, /data/ with docs adds no separator, and an empty
    // folder gives the relative part alone.
    if (!joined.empty() && !relative.empty() && !IsSeparator(joined.back()))
        joined += separator;
    joined.append(relative);
    return joined;
}

char16_t SeparatorOf(const QString &path)
{
    return SeparatorOf(krn::ToView(path));
}

QString WithoutTrailingSeparator(const QString &path)
{
    // left() keeps the original QString's characters up to the shortened length instead of
    // converting the view back.
    return path.left(qsizetype(WithoutTrailingSeparator(krn::ToView(path)).size()));
}

QString WithoutLeadingSeparator(const QString &path)
{
    return krn::ToQString(WithoutLeadingSeparator(krn::ToView(path)));
}

QString JoinPath(const QString &folder, const QString &relative, char16_t separator)
{
    return krn::ToQString(JoinPath(krn::ToView(folder), krn::ToView(relative), separator));
}

} // namespace cv::vek::rovo::serverlibs
