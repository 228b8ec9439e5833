/*
 * Records search-area edits through a Sorvik configuration editor, reading the current areas and
 * excluded folders through its configuration view. OpenConfiguration or OpenConfigurationEditor
 * first takes the objects, and a missing one raises an out-of-memory error. The add, edit, exclude
 * and remove operations then record changes, and Commit sends them in one step. Paths are trimmed
 * and compared with the serverpaths rules, and excluded folders are moved or recreated so they
 * keep their place under their area.
 */
#include "serverlibs/searchareas.h"

#include "entry/errors/raiseerror.h"
#include "entry/errors/statuscall.h"
#include "serverlibs/objectcall.h"
#include "serverlibs/opensorvik.h"
#include "serverlibs/serverpaths.h"

namespace cv::vek::rovo::serverlibs {

using cv::rovo::IConfigurationEditor;
using cv::rovo::IConfigurationView;
using krn::WString;

namespace {

[[noreturn]] void RaiseOutOfMemory(int line)
{
    // The caller's __LINE__ goes into the raised error, so each failure site can be told apart.
    RaiseError(u"out of memory", errors::OutOfMemory, u"", line);
}

void AddFolder(IConfigurationEditor &editor, std::u16string_view path, std::u16string_view clientPath,
               std::u16string_view alias, std::int32_t isArea, std::int32_t isExcluded)
{
    // The editor writes a path into kept, which is then discarded.
    WString kept;
    CallWithStatus([&](std::int32_t *status) {
        editor.AddFolder(&kept, WString(path), WString(clientPath), WString(alias), isArea, isExcluded, WString(),
                         status);
    });
}

void MoveFolder(IConfigurationEditor &editor, std::u16string_view oldPath, std::u16string_view clientPath,
                std::u16string_view newPath)
{
    CallWithStatus([&](std::int32_t *status) {
        editor.MoveFolder(WString(oldPath), WString(clientPath), WString(newPath), status);
    });
}

void UpdateArea(IConfigurationEditor &editor, std::u16string_view path, std::u16string_view clientPath,
                std::u16string_view alias)
{
    CallWithStatus([&](std::int32_t *status) {
        editor.UpdateFolder(WString(path), WString(clientPath), WString(alias), 1, 0, status);
    });
}

} // namespace

std::span<const WString> Texts(cv::vekex::IStringList *list)
{
    // A null list counts as empty, and GetElements is asked for only when there are elements, so
    // an empty list yields an empty span without touching its storage.
    const std::uint32_t count = list ? list->GetCount() : 0;
    const WString *elements = count ? list->GetElements() : nullptr;
    return elements ? std::span<const WString>(elements, count) : std::span<const WString>();
}

SorvikOpener ModuleSorvikOpener()
{
    // Only the sorvik member of OpenSorvik's result is kept; OpenConfiguration checks that RefPtr
    // for null.
    return [](const WString &connection) { return OpenSorvik(connection).sorvik; };
}

SorvikConfiguration OpenConfiguration(const SorvikOpener &open, const WString &connection)
{
    // The objects are taken in the order sorvik, view, editor. When one is missing, the raise
    // leaves this function and the RefPtrs already in taken release what was taken.
    SorvikConfiguration taken;
    taken.sorvik = open(connection);
    if (!taken.sorvik)
        RaiseOutOfMemory(__LINE__);
    taken.view = AdoptWithStatus([&](std::int32_t *status) { return taken.sorvik->GetConfigurationView(status); });
    if (!taken.view)
        RaiseOutOfMemory(__LINE__);
    taken.editor =
        AdoptWithStatus([&](std::int32_t *status) { return taken.sorvik->GetConfigurationEditor(status); });
    if (!taken.editor)
        RaiseOutOfMemory(__LINE__);
    return taken;
}

SorvikConfiguration OpenConfigurationEditor(const SorvikOpener &open, const WString &connection)
{
    SorvikConfiguration taken;
    taken.sorvik = open(connection);
    if (!taken.sorvik)
        RaiseOutOfMemory(__LINE__);
    taken.editor =
        AdoptWithStatus([&](std::int32_t *status) { return taken.sorvik->GetConfigurationEditor(status); });
    if (!taken.editor)
        RaiseOutOfMemory(__LINE__);
    return taken;
}

krn::RefPtr<cv::vekex::IStringList> ListSearchAreas(IConfigurationView &view)
{
    return AdoptWithStatus([&](std::int32_t *status) { return view.ListSearchAreas(status); });
}

krn::RefPtr<cv::vekex::IStringList> ListExcludedFolders(IConfigurationView &view, std::u16string_view area)
{
    return AdoptWithStatus([&](std::int32_t *status) { return view.ListExcludedFolders(WString(area), status); });
}

SearchAreaNames GetSearchArea(IConfigurationView &view, const WString &path)
{
    SearchAreaNames names;
    CallWithStatus(
        [&](std::int32_t *status) { view.GetSearchArea(path, &names.clientPath, &names.alias, 0, status); });
    return names;
}

bool IsSearchArea(IConfigurationView &view, const WString &path)
{
    return CallWithStatus([&](std::int32_t *status) { return view.IsSearchArea(path, status); });
}

bool IsExcludedFolder(IConfigurationView &view, const WString &path)
{
    return CallWithStatus([&](std::int32_t *status) { return view.IsExcludedFolder(path, status); });
}

void AddSearchArea(IConfigurationEditor &editor, IConfigurationView &view, std::u16string_view path,
                   std::u16string_view alias, std::u16string_view clientPath)
{
    // The recorded paths lose one trailing separator, while the prefix checks below use path and
    // clientPath as given; IsFolderPrefix treats a path alike with or without that separator.
    const std::u16string_view workPath = WithoutTrailingSeparator(path);
    const std::u16string_view workClientPath =
        clientPath.size() >= 2 ? WithoutTrailingSeparator(clientPath) : clientPath;
    const char16_t separator = SeparatorOf(path);
    AddFolder(editor, workPath, workClientPath, alias, 1, 0);

    const auto areas = ListSearchAreas(view);
    for (const WString &area : Texts(areas.get())) {
        const SearchAreaNames names = GetSearchArea(view, area);
        // Two empty client paths say nothing about being the same area.
        if (SamePath(area, path) || (!clientPath.empty() && SamePath(names.clientPath, clientPath)))
            continue;

        // Example: a new area /data and an existing area /data/docs give the suffix /docs, trimmed
        // to docs. An area inside neither path nor clientPath leaves relative empty and is
        // skipped.
        std::u16string_view relative;
        if (IsFolderPrefix(path, area))
            relative = area.view().substr(path.size());
        else if (IsFolderPrefix(clientPath, names.clientPath))
            relative = names.clientPath.view().substr(clientPath.size());
        relative = WithoutLeadingSeparator(relative);
        if (relative.empty())
            continue;

        // The absorbed area's removal is recorded, and its exclusions are then listed by its own
        // path and re-added under the new area.
        RemoveFolder(editor, area);
        const auto excluded = ListExcludedFolders(view, area);
        for (const std::u16string_view folder : Texts(excluded.get())) {
            // An exclusion outside its own area has no place in the new one.
            if (!IsFolderPrefix(area, folder))
                continue;
            // Continuing the example, the exclusion /data/docs/tmp loses the 10 characters of
            // /data/docs, leaving /tmp, which joins docs as docs/tmp. It is recorded at
            // /data/docs/tmp with docs/tmp as its name and no client path.
            const std::u16string name = JoinPath(relative, folder.substr(area.size()), separator);
            AddFolder(editor, JoinPath(workPath, name, separator), u"", name, 0, 1);
        }
    }
}

void EditSearchArea(IConfigurationEditor &editor, IConfigurationView &view, std::u16string_view oldPath,
                    std::u16string_view clientPath, std::u16string_view oldAlias, std::u16string_view newPath,
                    std::u16string_view newAlias)
{
    // The same folder only takes the new alias, with clientPath passed untrimmed; a move needs the
    // trimmed paths below.
    if (SamePath(newPath, oldPath)) {
        UpdateArea(editor, oldPath, clientPath, newAlias);
        return;
    }
    const std::u16string_view from = WithoutTrailingSeparator(oldPath);
    const std::u16string_view to = WithoutTrailingSeparator(newPath);
    const std::u16string_view client = WithoutTrailingSeparator(clientPath);
    // The alias the user entered is kept across the move: it is recorded on
    // the old path, and the move takes it along.
    if (newAlias != oldAlias)
        UpdateArea(editor, from, client, newAlias);
    // The exclusions are listed under from before the area's move is recorded, so the list is
    // taken by the old path.
    const auto excluded = ListExcludedFolders(view, from);
    MoveFolder(editor, from, client, to);
    for (const std::u16string_view folder : Texts(excluded.get())) {
        // Only exclusions under from move. Example: from /data/a, to /data/b and the exclusion
        // /data/a/tmp give /data/b/tmp, with an empty client path.
        if (IsFolderPrefix(from, folder))
            MoveFolder(editor, folder, u"", std::u16string(to).append(folder.substr(from.size())));
    }
}

void ExcludeFolder(IConfigurationEditor &editor, std::u16string_view path)
{
    // Example: /data/docs/tmp/ is recorded under the name tmp, with an empty client path.
    AddFolder(editor, path, u"", LastComponent(path), 0, 1);
}

void RemoveFolder(IConfigurationEditor &editor, std::u16string_view path)
{
    CallWithStatus([&](std::int32_t *status) { editor.RemoveFolder(WString(path), 1, status); });
}

void Commit(IConfigurationEditor &editor)
{
    // This is the only call in this file that commits; the functions above only record changes.
    CallWithStatus([&](std::int32_t *status) { editor.CommitConfiguration(status); });
}

} // namespace cv::vek::rovo::serverlibs
