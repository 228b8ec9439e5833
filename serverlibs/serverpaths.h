#pragma once

// Rules for the folder paths that the server keeps. A Sorvik may run on a
// Windows machine, so a path's separator is the one it uses itself: '\' when
// it holds one, else '/' (a bare drive such as "C:" takes '\'). How two
// paths compare is decided by ComparePaths.

#include <QString>

#include <string>
#include <string_view>

namespace cv::vek::rovo::serverlibs {

char16_t SeparatorOf(std::u16string_view path);
bool IsSeparator(char16_t c);

// Without one trailing '\' or '/'; a path of that one character stays as it is.
std::u16string_view WithoutTrailingSeparator(std::u16string_view path);
// Without one leading '\' or '/'.
std::u16string_view WithoutLeadingSeparator(std::u16string_view path);

// True when inner is outer itself or lies inside it. Each path gets its own
// separator appended unless it ends with one, then outer must be a prefix of
// inner as ComparePaths compares. False when either is empty.
bool IsFolderPrefix(std::u16string_view outer, std::u16string_view inner);
bool IsFolderPrefix(const QString &outer, const QString &inner);

// A drive letter and ':' in front, or a '\' anywhere: a path of a Sorvik on a
// Windows server, whose file names ignore case.
bool IsWindowsFormPath(std::u16string_view path);

// The one comparison of folder paths. This platform's file names are
// case-sensitive, so its paths compare exactly: /data/Alpha and /data/alpha
// are two folders. Two paths in the Windows form compare ignoring case in
// the user's locale (one of each form: exactly). As an order, paths sort as
// the user reads them (case ignored), and paths of this platform that differ only in case follow
// each other in a fixed order instead of being equal.
int ComparePaths(std::u16string_view a, std::u16string_view b);
int ComparePaths(const QString &a, const QString &b);
bool SamePath(std::u16string_view a, std::u16string_view b);
bool SamePath(const QString &a, const QString &b);

// The paths below one folder (excluded folders named relative to their
// search area) carry no form of their own: the folder's form decides.
enum class PathCase
{
    Exact,
    Ignored, // below a folder in the Windows form
};
PathCase CaseBelow(std::u16string_view folder);
PathCase CaseBelow(const QString &folder);
// ComparePaths for two paths below one folder of that case.
int ComparePaths(std::u16string_view a, std::u16string_view b, PathCase below);

// The text after the last '\' or '/', once one trailing separator is dropped.
std::u16string_view LastComponent(std::u16string_view path);

// folder + separator + relative; no separator is doubled or added to an empty part.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view relative, char16_t separator);

// The same rules for the paths the dialogs hold as QString.
char16_t SeparatorOf(const QString &path);
QString WithoutTrailingSeparator(const QString &path);
QString WithoutLeadingSeparator(const QString &path);
QString JoinPath(const QString &folder, const QString &relative, char16_t separator);

} // namespace cv::vek::rovo::serverlibs
