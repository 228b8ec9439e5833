/*
 * Holds the module's user-visible texts in one table indexed by Str and turns them into translated
 * QStrings. Each row pairs a Str with its source text, marked with QT_TRANSLATE_NOOP so that
 * translation tools collect it under the ServerDialogs context. Two compile-time checks make row i
 * hold Str i, which lets SourceText index the table directly. LoadString looks the source text up
 * in the installed translations. FormatString then fills the %1 to %9 placeholders of that
 * translated text with the caller's arguments.
 */
#include "resources/strings.h"

#include <QCoreApplication>

#include <cstddef>
#include <iterator>

namespace resources {

namespace {

// Must equal the context literal written in every QT_TRANSLATE_NOOP row. The macro only marks text
// for extraction under that context, while LoadString looks the text up under kContext. When no
// translation matches, Qt hands back the source text, so a mismatch would quietly show the
// untranslated text and raise no error.
constexpr char kContext[] = "ServerDialogs";

// One row of kTable. As a plain aggregate of literals it can be built and checked at compile time.
struct Entry
{
    // Read only by RowsFollowStr. Lookups go by position, so id checks the row's place and never
    // selects the row.
    Str id;
    // Points to a string literal with static storage, so the pointer SourceText returns stays
    // valid for the whole program.
    const char *text;
};

// One row per text, in the sections of Str; the checks below keep the rows
// in the order of Str.
constexpr Entry kTable[] = {
    // Shared by every dialog.
    {Str::Ok, QT_TRANSLATE_NOOP("ServerDialogs", "OK")},
    {Str::Cancel, QT_TRANSLATE_NOOP("ServerDialogs", "Cancel")},
    {Str::Help, QT_TRANSLATE_NOOP("ServerDialogs", "&Help")},
    {Str::Warning, QT_TRANSLATE_NOOP("ServerDialogs", "Warning")},
    {Str::Information, QT_TRANSLATE_NOOP("ServerDialogs", "Information")},
    {Str::ServerError, QT_TRANSLATE_NOOP("ServerDialogs", "Server Error")},
    {Str::UnknownError, QT_TRANSLATE_NOOP("ServerDialogs", "Unknown error.")},
    {Str::UpdateTimedOut, QT_TRANSLATE_NOOP("ServerDialogs", "Updating the Sorvik configuration has timed out.")},
    {Str::IncorrectParameter, QT_TRANSLATE_NOOP("ServerDialogs", "Incorrect parameter value.")},
    {Str::EnterIntegerBetween, QT_TRANSLATE_NOOP("ServerDialogs", "Enter an integer between %1d and %2d.")},

    // The Add/Edit Search Area dialog.
    {Str::AddSearchAreaTitle, QT_TRANSLATE_NOOP("ServerDialogs", "Add Search Area")},
    {Str::EditSearchAreaTitle, QT_TRANSLATE_NOOP("ServerDialogs", "Edit Search Area")},
    {Str::AliasLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Alias name:")},
    {Str::PathLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Path:")},
    {Str::BrowseButton, QT_TRANSLATE_NOOP("ServerDialogs", "...")},
    {Str::ChooseFolder, QT_TRANSLATE_NOOP("ServerDialogs", "Choose a Folder")},
    {Str::SelectRepositoryPath, QT_TRANSLATE_NOOP("ServerDialogs", "Select data repository path:")},
    {Str::EnterValidPath, QT_TRANSLATE_NOOP("ServerDialogs", "Enter a valid search area path.")},
    {Str::PathNotValid,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "The path to the specified folder is not valid.\nDo you really want to use this path?")},
    {Str::RemoteAreaCaption, QT_TRANSLATE_NOOP("ServerDialogs", "Remote Search Area selected")},
    {Str::RemoteAreaWarning,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "Indexing a network folder or file share can increase network traffic and file server "
                       "load.\nIf a network folder is indexed by several Sorviks, you should consider instead "
                       "sharing one search index by using the Sorvik Server Edition.\nRefer to the Help pages "
                       "under topic Sorvik Server Edition for more information.")},
    {Str::PathNotAllowed,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "Creating a search area using the path %1s is not allowed. Contact your system's "
                       "administrator for more information.")},
    {Str::NameExists, QT_TRANSLATE_NOOP("ServerDialogs", "An element with the name %1s already exists.")},
    {Str::FullPathExists, QT_TRANSLATE_NOOP("ServerDialogs", "A search area with the full path %1s already exists.")},
    {Str::FolderInSearchArea, QT_TRANSLATE_NOOP("ServerDialogs", "The specified folder is in the search area %1s.")},
    {Str::PathContainsSearchAreas,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "The specified path contains search areas. These search areas will automatically be "
                       "removed if you add the specified folder to the search areas. The settings for the "
                       "excluded folders will be replaced by this folder if you turn it into a search area. "
                       "Excluded folders will become part of the new search area. Do you want to add this "
                       "folder to the search areas?")},

    // The "Automatic Indexing Triggered By" dialog.
    {Str::TriggersTitle, QT_TRANSLATE_NOOP("ServerDialogs", "Automatic Indexing Triggered By")},
    {Str::TriggerNone, QT_TRANSLATE_NOOP("ServerDialogs", "&None")},
    {Str::TriggerFileChanges, QT_TRANSLATE_NOOP("ServerDialogs", "&Data file changes")},
    {Str::TriggerScheduleExplanation,
     QT_TRANSLATE_NOOP("ServerDialogs", "Updates the index at the time specified in the scheduler.")},
    {Str::TriggerImmediateExplanation,
     QT_TRANSLATE_NOOP("ServerDialogs", "Updates the index immediately when files are created or modified.")},

    // The service object's questions.
    {Str::ExcludeFolderQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "If you exclude a folder from the search areas, you can no longer search for data in this "
                       "folder. Do you really want to exclude the folder: %1s?")},
    {Str::RemoveSearchAreaQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "If you remove a search area, you can no longer search for data in this folder. Updating "
                       "the index may take some time and you will not be able to use the Sorvik during that "
                       "time. Do you really want to remove the search area: %1s?")},

    // The properties dialog's frame.
    {Str::PropertiesTitle, QT_TRANSLATE_NOOP("ServerDialogs", "Sorvik Properties")},
    {Str::ConfigureTitle, QT_TRANSLATE_NOOP("ServerDialogs", "Configure %1s")},
    {Str::MySorvik, QT_TRANSLATE_NOOP("ServerDialogs", "My Sorvik")},
    {Str::ImportButton, QT_TRANSLATE_NOOP("ServerDialogs", "&Import...")},
    {Str::ExportButton, QT_TRANSLATE_NOOP("ServerDialogs", "&Export...")},
    {Str::ConfigurationReadError,
     QT_TRANSLATE_NOOP("ServerDialogs", "Error while reading the Sorvik configuration. Try to restart the Sorvik.")},
    {Str::SearchAreasTab, QT_TRANSLATE_NOOP("ServerDialogs", "Search Areas")},
    {Str::ParseletsTab, QT_TRANSLATE_NOOP("ServerDialogs", "Parselets")},
    {Str::FileExtensionsTab, QT_TRANSLATE_NOOP("ServerDialogs", "File Extensions")},
    {Str::IndexerTab, QT_TRANSLATE_NOOP("ServerDialogs", "Indexer")},
    {Str::AdvancedTab, QT_TRANSLATE_NOOP("ServerDialogs", "Advanced")},
    {Str::ConfigurationWriteError,
     QT_TRANSLATE_NOOP("ServerDialogs", "An error has occurred while writing the Sorvik configuration.")},
    {Str::ConfiguringSorvik, QT_TRANSLATE_NOOP("ServerDialogs", "Configuring Sorvik...")},
    {Str::ErrorIcon, QT_TRANSLATE_NOOP("ServerDialogs", "Error")},

    // Configuration import and export.
    {Str::ImportQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs", "Importing a Sorvik configuration may take some time and you will not be able "
                                        "to use the Sorvik during that time. Do you want to continue?")},
    {Str::ConfigurationFileFilter, QT_TRANSLATE_NOOP("ServerDialogs", "Sorvik Configuration (*.skc)|*.skc||")},
    {Str::ImportError,
     QT_TRANSLATE_NOOP("ServerDialogs", "An error has occurred while importing the Sorvik configuration.")},
    {Str::ExportError,
     QT_TRANSLATE_NOOP("ServerDialogs", "An error has occurred while exporting the Sorvik configuration.")},

    // The Search Areas page.
    {Str::AddSearchAreaTool, QT_TRANSLATE_NOOP("ServerDialogs", "Add Search Area")},
    {Str::ExcludeSubfolderTool, QT_TRANSLATE_NOOP("ServerDialogs", "Exclude Subfolder")},
    {Str::RemoveTool, QT_TRANSLATE_NOOP("ServerDialogs", "Remove")},
    {Str::UpTool, QT_TRANSLATE_NOOP("ServerDialogs", "Up")},
    {Str::DownTool, QT_TRANSLATE_NOOP("ServerDialogs", "Down")},
    {Str::AddSearchAreaMenu, QT_TRANSLATE_NOOP("ServerDialogs", "Add Search Area...")},
    {Str::ExcludeSubfolderMenu, QT_TRANSLATE_NOOP("ServerDialogs", "Exclude Subfolder...")},
    {Str::RemoveMenu, QT_TRANSLATE_NOOP("ServerDialogs", "Remove")},
    {Str::UpMenu, QT_TRANSLATE_NOOP("ServerDialogs", "Up")},
    {Str::DownMenu, QT_TRANSLATE_NOOP("ServerDialogs", "Down")},
    {Str::RenameMenu, QT_TRANSLATE_NOOP("ServerDialogs", "Rename")},
    {Str::ExploreMenu, QT_TRANSLATE_NOOP("ServerDialogs", "Explore...")},
    {Str::SelectFolderToExclude, QT_TRANSLATE_NOOP("ServerDialogs", "Select folder to exclude:")},
    {Str::CannotExcludeSearchArea,
     QT_TRANSLATE_NOOP("ServerDialogs", "It is not possible to exclude an entire search area.")},
    {Str::FolderAlreadyExcluded,
     QT_TRANSLATE_NOOP("ServerDialogs", "The folder with the path %1s has already been excluded from the search areas.")},
    {Str::ExploreError, QT_TRANSLATE_NOOP("ServerDialogs", "Opening the folder in Explorer has caused an error.")},
    {Str::FolderOutsideSearchArea,
     QT_TRANSLATE_NOOP("ServerDialogs", "The folder %1s does not lie in the search area %2s.")},

    // The Indexer page.
    {Str::AutomaticIndexingLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Automatic indexing triggered by:")},
    {Str::TriggersButton, QT_TRANSLATE_NOOP("ServerDialogs", "...")},
    {Str::IdleTimeLabel, QT_TRANSLATE_NOOP("ServerDialogs", "Idle time &before indexing [s]:")},
    {Str::FileTimeoutLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Timeout per file [s]:")},
    {Str::IndexingScheduleGroup, QT_TRANSLATE_NOOP("ServerDialogs", " Indexing Schedule ")},
    {Str::RecurrenceLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Recurrence:")},
    {Str::StartTimeLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Start time:")},
    {Str::WeekdayLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Weekday:")},
    {Str::Hourly, QT_TRANSLATE_NOOP("ServerDialogs", "Hourly")},
    {Str::Daily, QT_TRANSLATE_NOOP("ServerDialogs", "Daily")},
    {Str::Weekly, QT_TRANSLATE_NOOP("ServerDialogs", "Weekly")},
    {Str::Never, QT_TRANSLATE_NOOP("ServerDialogs", "Never")},
    {Str::Monday, QT_TRANSLATE_NOOP("ServerDialogs", "Monday")},
    {Str::Tuesday, QT_TRANSLATE_NOOP("ServerDialogs", "Tuesday")},
    {Str::Wednesday, QT_TRANSLATE_NOOP("ServerDialogs", "Wednesday")},
    {Str::Thursday, QT_TRANSLATE_NOOP("ServerDialogs", "Thursday")},
    {Str::Friday, QT_TRANSLATE_NOOP("ServerDialogs", "Friday")},
    {Str::Saturday, QT_TRANSLATE_NOOP("ServerDialogs", "Saturday")},
    {Str::Sunday, QT_TRANSLATE_NOOP("ServerDialogs", "Sunday")},
    {Str::NeverHint,
     QT_TRANSLATE_NOOP("ServerDialogs", "A search can only return data that has been indexed.\nSetting the scheduler "
                                        "to \"Never\" could lead to search results which are not up-to-date.")},
    {Str::StartNowHint, QT_TRANSLATE_NOOP("ServerDialogs", "The index is updated as soon as you exit the dialog box with OK.")},
    {Str::StartNowButton, QT_TRANSLATE_NOOP("ServerDialogs", "Start &Now")},
    {Str::TriggerTextNone, QT_TRANSLATE_NOOP("ServerDialogs", "None")},
    {Str::TriggerTextDataFileChanges, QT_TRANSLATE_NOOP("ServerDialogs", "Data file changes")},

    // The Advanced page.
    {Str::IndexLocationLabel, QT_TRANSLATE_NOOP("ServerDialogs", "Index &location:")},
    {Str::TimeoutsGroup, QT_TRANSLATE_NOOP("ServerDialogs", " Timeouts ")},
    {Str::BrowseTimeoutLabel, QT_TRANSLATE_NOOP("ServerDialogs", "Browse and &connection timeout [s]:")},
    {Str::QueryTimeoutLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Query timeout [s]:")},
    {Str::TimeoutsBetween, QT_TRANSLATE_NOOP("ServerDialogs", "Timeouts must be between %1d and %2d.")},
    {Str::MoveIndexQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs", "Changing the index location may take some time and you will not be able to "
                                        "use the Sorvik during the optimization process.")},
    {Str::IndexPathTooLong,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "The specified index path is too long. The index path is limited to %1d characters.")},
    {Str::NotEnoughDiskSpace,
     QT_TRANSLATE_NOOP("ServerDialogs", "There is not enough disk space to change the index path. The index requires "
                                        "at least %1s of free disc space in %2s.")},
    {Str::SizeInKB, QT_TRANSLATE_NOOP("ServerDialogs", "%1s KB")},
    {Str::SizeInMB, QT_TRANSLATE_NOOP("ServerDialogs", "%1s MB")},
    {Str::SizeInGB, QT_TRANSLATE_NOOP("ServerDialogs", "%1s GB")},
    {Str::DecimalSeparator, QT_TRANSLATE_NOOP("ServerDialogs", ".")},
    {Str::ThousandsSeparator, QT_TRANSLATE_NOOP("ServerDialogs", ",")},

    // The reset dialog.
    {Str::ResetSorvikTitle, QT_TRANSLATE_NOOP("ServerDialogs", "Reset My Sorvik")},
    {Str::ResetIndexAndConfigurationBox, QT_TRANSLATE_NOOP("ServerDialogs", "Entire index and &configuration")},
    {Str::ResetIndexBox, QT_TRANSLATE_NOOP("ServerDialogs", "Entire &index")},
    {Str::ResetTimeoutFilesBox, QT_TRANSLATE_NOOP("ServerDialogs", "Files with indexing &timeout")},
    {Str::ResetFailedFilesBox, QT_TRANSLATE_NOOP("ServerDialogs", "Files with indexing &failure")},
    {Str::ResetConfigurationQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "The Sorvik configuration will be reset to default values. The files must be re-indexed before "
                       "they can be returned in a search. Re-indexing may take some time. Do you want to reset the "
                       "Sorvik configuration?")},
    {Str::ResetIndexQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs", "The files must be re-indexed before they can be returned in a search. "
                                        "Re-indexing may take some time. Do you want to reset the Sorvik index?")},
    {Str::FilesResetNeedsRunningSorvik,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "Resetting files with index timeout or index failure is possible for a running Sorvik only.")},
    {Str::FilesResetNeedsNewerSorvik,
     QT_TRANSLATE_NOOP("ServerDialogs", "Resetting files with index timeout or index failure is not possible for "
                                        "Sorvik version 2.0 and earlier.")},
    {Str::ResetFilesQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs", "The specified files must be re-indexed before they can be returned in a "
                                        "search. Re-indexing can be time-consuming. Do you want to reset the specified "
                                        "files?")},
    {Str::ResetError, QT_TRANSLATE_NOOP("ServerDialogs", "An error has occurred while resetting the Sorvik.")},

    // The Parselets page.
    {Str::ActivateParseletLabel, QT_TRANSLATE_NOOP("ServerDialogs", "Activate Parselet for the Sorvik:")},
    {Str::ParseletNameColumn, QT_TRANSLATE_NOOP("ServerDialogs", "Parselet Name")},
    {Str::FileExtensionsColumn, QT_TRANSLATE_NOOP("ServerDialogs", "File Extensions")},
    {Str::SelectAllParseletsTool, QT_TRANSLATE_NOOP("ServerDialogs", "Select All Parselets")},
    {Str::DeselectAllTool, QT_TRANSLATE_NOOP("ServerDialogs", "Deselect All")},
    {Str::ReindexParseletTool, QT_TRANSLATE_NOOP("ServerDialogs", "Reindex Parselet")},
    {Str::ServerInformation, QT_TRANSLATE_NOOP("ServerDialogs", "Server Information")},
    {Str::ReindexOneParselet,
     QT_TRANSLATE_NOOP("ServerDialogs", "The Sorvik starts reindexing the files with the selected Parselet (%1s) "
                                        "after you close this dialog box with OK.")},
    {Str::ReindexParselets,
     QT_TRANSLATE_NOOP("ServerDialogs", "The Sorvik starts reindexing the files with the selected Parselets (%1s) "
                                        "after you close this dialog box with OK.")},
    // What a screen reader says of a row beside its name and whether it is checked.
    {Str::ParseletLockedDescription, QT_TRANSLATE_NOOP("ServerDialogs", "cannot be switched on or off")},
    {Str::ParseletMarkedDescription, QT_TRANSLATE_NOOP("ServerDialogs", "marked for reindexing")},

    // The File Extensions page.
    {Str::IndexableExtensionsLabel, QT_TRANSLATE_NOOP("ServerDialogs", "Inde&xable extensions:")},
    {Str::NonIndexableExtensionsLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Non-indexable extensions:")},
    {Str::ParseletPriorityLabel, QT_TRANSLATE_NOOP("ServerDialogs", "&Parselets priority list:")},
    {Str::CannotIndexFileContent, QT_TRANSLATE_NOOP("ServerDialogs", "Cannot index file content")},
    {Str::RaisePriorityTool, QT_TRANSLATE_NOOP("ServerDialogs", "Raise Parselet Priority")},
    {Str::LowerPriorityTool, QT_TRANSLATE_NOOP("ServerDialogs", "Lower Parselet Priority")},

    // The Optimize Custom Properties dialog and its grid.
    {Str::OptimizeTitle, QT_TRANSLATE_NOOP("ServerDialogs", "Optimize Custom Properties for %1s")},
    {Str::OptimizeAllButton, QT_TRANSLATE_NOOP("ServerDialogs", "&Optimize All")},
    {Str::OptimizeReadError,
     QT_TRANSLATE_NOOP("ServerDialogs",
                       "An error has occurred while reading the Sorvik configuration. Try to restart the Sorvik.")},
    {Str::OptimizeWriteError, QT_TRANSLATE_NOOP("ServerDialogs", "Optimizing properties has caused an error.")},
    {Str::OptimizingProperties, QT_TRANSLATE_NOOP("ServerDialogs", "Optimizing Properties...")},
    {Str::IndexingNotCompleted,
     QT_TRANSLATE_NOOP("ServerDialogs", "Indexing has not yet completed. Property lists may be incomplete.")},
    {Str::StalePropertiesQuestion,
     QT_TRANSLATE_NOOP("ServerDialogs", "You have optimized custom properties which are no longer in the index. Do you "
                                        "want to switch the status for these properties back to \"not optimized\"?")},
    {Str::PropertiesAddedForOptimization,
     QT_TRANSLATE_NOOP(
         "ServerDialogs",
         "Added %1d channel properties, %2d group properties, and %3d file properties for optimization.")},
    {Str::NoPropertiesAdded, QT_TRANSLATE_NOOP("ServerDialogs", "No properties added for optimization.")},
    {Str::PropertyLanguage, QT_TRANSLATE_NOOP("ServerDialogs", "eng")},
    {Str::OptimizedTool, QT_TRANSLATE_NOOP("ServerDialogs", "Optimized")},
    {Str::NotOptimizedTool, QT_TRANSLATE_NOOP("ServerDialogs", "Not Optimized")},
    {Str::ShowOccurrencesTool, QT_TRANSLATE_NOOP("ServerDialogs", "Show occurrences of custom properties")},
    {Str::RefreshOccurrencesTool, QT_TRANSLATE_NOOP("ServerDialogs", "Refresh occurrences of custom properties")},
    {Str::UpdatingOccurrences, QT_TRANSLATE_NOOP("ServerDialogs", "Updating occurrences. This may take some time.")},
    {Str::PropertyHeader, QT_TRANSLATE_NOOP("ServerDialogs", "Property")},
    {Str::PropertyOccurrencesHeader, QT_TRANSLATE_NOOP("ServerDialogs", "Property (#)")},
    {Str::OptimizationHeader, QT_TRANSLATE_NOOP("ServerDialogs", "Optimization")},
    {Str::DataTypeHeader, QT_TRANSLATE_NOOP("ServerDialogs", "Data Type")},
    {Str::PropertyWithOccurrences, QT_TRANSLATE_NOOP("ServerDialogs", "%1s (%2d)")},
    {Str::NoCustomProperties, QT_TRANSLATE_NOOP("ServerDialogs", "No custom properties available.")},
    {Str::CustomPropertiesGrid, QT_TRANSLATE_NOOP("ServerDialogs", "Custom Properties")},
    {Str::NotOptimizedState, QT_TRANSLATE_NOOP("ServerDialogs", "Not optimized")},
    {Str::OptimizedState, QT_TRANSLATE_NOOP("ServerDialogs", "Optimized")},
    {Str::IntegerType, QT_TRANSLATE_NOOP("ServerDialogs", "Integer")},
    {Str::NumericType, QT_TRANSLATE_NOOP("ServerDialogs", "Numeric")},
    {Str::StringType, QT_TRANSLATE_NOOP("ServerDialogs", "String")},
    {Str::TimeType, QT_TRANSLATE_NOOP("ServerDialogs", "Time")},
    {Str::UnknownType, QT_TRANSLATE_NOOP("ServerDialogs", "Unknown")},
    {Str::DefaultDataTypeWidth, QT_TRANSLATE_NOOP("ServerDialogs", "Default datatype")},
    {Str::OptimizeNoSorvik,
     QT_TRANSLATE_NOOP("ServerDialogs", "the server API library has no Sorvik object for this connection")},
    {Str::OptimizeServerNotRunning, QT_TRANSLATE_NOOP("ServerDialogs", "the Sorvik's server is not running")},
};

// The row count must equal the numeric value of Str::Count, so adding a Str without a row, or a
// row without a Str, stops the build.
static_assert(std::size(kTable) == std::size_t(Str::Count), "every Str has exactly one row");

// Compares each row's id with the Str whose value is that row's index. If the rows for Ok and
// Cancel were swapped, row 0 would hold Str::Cancel, the comparison would fail and the
// static_assert below would stop the build. Without this check, a swapped table would make
// SourceText return each of the two texts for the other.
constexpr bool RowsFollowStr()
{
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        // Str(i) turns the index back into the enumeration. Together with the count check, this
        // forces the Str values to run from 0 upward with no gaps.
        if (kTable[i].id != Str(i))
            return false;
    }
    return true;
}
// RowsFollowStr is constexpr and is evaluated by the compiler here, so a misplaced row stops the
// build instead of showing the wrong text at run time.
static_assert(RowsFollowStr(), "the rows are in the order of Str");

} // namespace

// Returns the untranslated text by indexing kTable with id's value. There is no range check, so id
// must be a real Str below Str::Count.
const char *SourceText(Str id)
{
    return kTable[std::size_t(id)].text;
}

// Each call asks the translators installed in QCoreApplication. If none is installed, or none
// holds the text, the source text itself comes back. Nothing is cached, so a translator installed
// later affects later calls.
QString LoadString(Str id)
{
    // The text comes from SourceText, so it is the same literal the extraction tool saw under the
    // ServerDialogs context.
    return QCoreApplication::translate(kContext, SourceText(id));
}

// Copies id's translated text one character at a time. Each %N, where N is a single digit from 1
// up to the number of arguments, is replaced with argument N, and an s or d right after it is
// dropped too. Arguments are appended, not rescanned, so an argument that itself contains %1 stays
// as typed. For example, "Configure %1s" with {"Docs"} gives "Configure Docs".
QString FormatString(Str id, std::initializer_list<QString> arguments)
{
    // Translation comes before substitution, so placeholders are looked for in the translated
    // text, which therefore has to keep them. The arguments themselves are never translated here.
    const QString text = LoadString(id);
    QString result;
    // This is only a starting size; the result grows past it as arguments are appended.
    result.reserve(text.size());
    // The loop indexes UTF-16 code units, so a placeholder is only ever a % unit followed directly
    // by one digit unit.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // QChar::digitValue gives -1 for a character that is not a digit. -1 is also used when %
        // is the last character, so a trailing % is copied unchanged.
        const qsizetype number = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        // A % is copied as it stands when no digit follows, when the digit is 0, or when the digit
        // names an argument that was not passed: "%3d" with two arguments stays "%3d". There is no
        // escape for %, so "%%1" copies the first % and replaces %1. Only one digit is read, so
        // "%12" means argument 1 followed by a literal 2.
        if (c != u'%' || number < 1 || std::size_t(number) > arguments.size()) {
            result += c;
            continue;
        }
        // initializer_list offers only iterators, hence begin() plus the zero-based offset number
        // - 1.
        result += *(arguments.begin() + (number - 1));
        // i now points at the digit, so the loop's own increment lands just after it.
        ++i;
        // The s or d is only skipped; the argument is inserted as given whichever of the two
        // follows. Any other character after the digit is copied normally, so "%1x" yields the
        // argument followed by x.
        if (i + 1 < text.size() && (text[i + 1] == u's' || text[i + 1] == u'd'))
            ++i;
    }
    // Placeholders that were not replaced stay in the result as typed.
    return result;
}

// Shorthand for texts with a single placeholder. In a text with a second placeholder such as %2s,
// that placeholder is left as it stands.
QString FormatString(Str id, const QString &argument)
{
    // The braces build a one-element initializer_list around argument.
    return FormatString(id, {argument});
}

} // namespace resources
