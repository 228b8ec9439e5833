/*
 * Sets up the fixture's server libraries and reads and writes the local Sorvik's configuration.
 * SetUp and TearDown take and release one use each of the Vekex and RovoApi libraries. Seed and
 * Snapshot each open the configuration anew through the module's own opener: Seed writes folders
 * through the editor and Snapshot reads them back through the view as text lines. Neither keeps
 * the configuration between calls.
 */
#include "support/referencestore.h"

#include "entry/errors/statuscall.h"
#include "serverlibs/objectcall.h"
#include "serverlibs/opensorvik.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/vekexlibrary.h"

namespace testsupport {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;

std::string Narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end()); // the tests use ASCII only
}

void ReferenceStore::SetUp()
{
    serverlibs::Vekex().TakeUse();
    serverlibs::RovoApi().TakeUse();
}

void ReferenceStore::TearDown()
{
    serverlibs::Vekex().ReleaseUse();
    serverlibs::RovoApi().ReleaseUse();
}

serverlibs::SorvikConfiguration ReferenceStore::Open()
{
    return serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), WString());
}

void ReferenceStore::Seed(const std::vector<Folder> &folders)
{
    const auto config = Open();
    for (const Folder &f : folders) {
        WString kept;
        cv::vek::CallWithStatus([&](std::int32_t *status) {
            // Passing !f.excluded as the area flag and f.excluded as the excluded flag makes each
            // folder either a search area or an excluded folder, never both at once.
            config.editor->AddFolder(&kept, WString(f.path), WString(f.clientPath), WString(f.alias), !f.excluded,
                                     f.excluded, WString(), status);
        });
    }
    // A single commit after the loop sends every added folder to the store together, not one
    // commit per folder.
    serverlibs::Commit(*config.editor);
}

Lines ReferenceStore::Snapshot()
{
    const auto config = Open();
    Lines lines;
    const auto areas = serverlibs::ListSearchAreas(*config.view);
    for (const WString &area : serverlibs::Texts(areas.get())) {
        const auto names = serverlibs::GetSearchArea(*config.view, area);
        lines.push_back(Narrow(area) + " | " + Narrow(names.clientPath) + " | " + Narrow(names.alias));
        // For an area C:/a with one excluded folder C:/a/x, Snapshot writes two lines: the area
        // line, then "  C:/a/x | alias". GetSearchArea is asked once for the area and once more
        // for each excluded folder.
        const auto excluded = serverlibs::ListExcludedFolders(*config.view, area);
        for (const WString &folder : serverlibs::Texts(excluded.get()))
            lines.push_back("  " + Narrow(folder) + " | " +
                            Narrow(serverlibs::GetSearchArea(*config.view, folder).alias));
    }
    return lines;
}

std::int32_t ParseletActive(cv::rovo::IConfigurationView &view, const char16_t *parselet)
{
    return cv::vek::CallWithStatus(
        [&](std::int32_t *status) { return view.IsParseletActive(WString(parselet), status); });
}

Lines ExtensionParselets(cv::rovo::IConfigurationView &view, const char16_t *extension)
{
    const auto list = serverlibs::AdoptWithStatus(
        [&](std::int32_t *status) { return view.GetExtensionParselets(WString(extension), status); });
    Lines names;
    for (const WString &name : serverlibs::Texts(list.get()))
        names.push_back(Narrow(name.view()));
    return names;
}

} // namespace testsupport
