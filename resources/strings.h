#pragma once

// The module's string table: every text a user sees, translated through
// Qt's translation machinery (context "ServerDialogs"). Placeholders are
// numbered: %1s or %1d (the letter says what goes there, for translators),
// %2s, %2d and so on.

#include <QString>

#include <initializer_list>

namespace resources {

// Every dialog has a section of its own, in the same order in strings.cpp;
// a dialog's new texts go at the end of its section, so that dialogs
// written at the same time add lines in different places.
enum class Str
{
    // Shared by every dialog.
    Ok,
    Cancel,
    Help,
    Warning,
    Information,
    ServerError,
    UnknownError,
    UpdateTimedOut,
    IncorrectParameter,
    EnterIntegerBetween,

    // The Add/Edit Search Area dialog.
    AddSearchAreaTitle,
    EditSearchAreaTitle,
    AliasLabel,
    PathLabel,
    BrowseButton,
    ChooseFolder,
    SelectRepositoryPath,
    EnterValidPath,
    PathNotValid,
    RemoteAreaCaption,
    RemoteAreaWarning,
    PathNotAllowed,
    NameExists,
    FullPathExists,
    FolderInSearchArea,
    PathContainsSearchAreas,

    // The "Automatic Indexing Triggered By" dialog.
    TriggersTitle,
    TriggerNone,
    TriggerFileChanges,
    TriggerScheduleExplanation,
    TriggerImmediateExplanation,

    // The service object's questions.
    ExcludeFolderQuestion,
    RemoveSearchAreaQuestion,

    // The properties dialog's frame.
    PropertiesTitle,
    ConfigureTitle,
    MySorvik,
    ImportButton,
    ExportButton,
    ConfigurationReadError,
    SearchAreasTab,
    ParseletsTab,
    FileExtensionsTab,
    IndexerTab,
    AdvancedTab,
    ConfigurationWriteError,
    ConfiguringSorvik,
    ErrorIcon,

    // Configuration import and export.
    ImportQuestion,
    ConfigurationFileFilter,
    ImportError,
    ExportError,

    // The Search Areas page.
    AddSearchAreaTool,
    ExcludeSubfolderTool,
    RemoveTool,
    UpTool,
    DownTool,
    AddSearchAreaMenu,
    ExcludeSubfolderMenu,
    RemoveMenu,
    UpMenu,
    DownMenu,
    RenameMenu,
    ExploreMenu,
    SelectFolderToExclude,
    CannotExcludeSearchArea,
    FolderAlreadyExcluded,
    ExploreError,
    FolderOutsideSearchArea,

    // The Indexer page.
    AutomaticIndexingLabel,
    TriggersButton,
    IdleTimeLabel,
    FileTimeoutLabel,
    IndexingScheduleGroup,
    RecurrenceLabel,
    StartTimeLabel,
    WeekdayLabel,
    Hourly,
    Daily,
    Weekly,
    Never,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Sunday,
    NeverHint,
    StartNowHint,
    StartNowButton,
    TriggerTextNone,
    TriggerTextDataFileChanges,

    // The Advanced page.
    IndexLocationLabel,
    TimeoutsGroup,
    BrowseTimeoutLabel,
    QueryTimeoutLabel,
    TimeoutsBetween,
    MoveIndexQuestion,
    IndexPathTooLong,
    NotEnoughDiskSpace,
    SizeInKB,
    SizeInMB,
    SizeInGB,
    DecimalSeparator,
    ThousandsSeparator,

    // The reset dialog.
    ResetSorvikTitle,
    ResetIndexAndConfigurationBox,
    ResetIndexBox,
    ResetTimeoutFilesBox,
    ResetFailedFilesBox,
    ResetConfigurationQuestion,
    ResetIndexQuestion,
    FilesResetNeedsRunningSorvik,
    FilesResetNeedsNewerSorvik,
    ResetFilesQuestion,
    ResetError,

    // The Parselets page.
    ActivateParseletLabel,
    ParseletNameColumn,
    FileExtensionsColumn,
    SelectAllParseletsTool,
    DeselectAllTool,
    ReindexParseletTool,
    ServerInformation,
    ReindexOneParselet,
    ReindexParselets,
    ParseletLockedDescription,
    ParseletMarkedDescription,

    // The File Extensions page.
    IndexableExtensionsLabel,
    NonIndexableExtensionsLabel,
    ParseletPriorityLabel,
    CannotIndexFileContent,
    RaisePriorityTool,
    LowerPriorityTool,

    // The Optimize Custom Properties dialog and its grid.
    OptimizeTitle,
    OptimizeAllButton,
    OptimizeReadError,
    OptimizeWriteError,
    OptimizingProperties,
    IndexingNotCompleted,
    StalePropertiesQuestion,
    PropertiesAddedForOptimization,
    NoPropertiesAdded,
    PropertyLanguage,
    OptimizedTool,
    NotOptimizedTool,
    ShowOccurrencesTool,
    RefreshOccurrencesTool,
    UpdatingOccurrences,
    PropertyHeader,
    PropertyOccurrencesHeader,
    OptimizationHeader,
    DataTypeHeader,
    PropertyWithOccurrences,
    NoCustomProperties,
    CustomPropertiesGrid,
    NotOptimizedState,
    OptimizedState,
    IntegerType,
    NumericType,
    StringType,
    TimeType,
    UnknownType,
    DefaultDataTypeWidth,
    OptimizeNoSorvik,
    OptimizeServerNotRunning,

    Count
};

QString LoadString(Str id);
// LoadString(id) with its placeholders %1, %2, ... (each optionally followed
// by its type letter s or d) replaced by the arguments in order. Arguments
// are taken literally: a path holding "%1" stays as it is.
QString FormatString(Str id, std::initializer_list<QString> arguments);
QString FormatString(Str id, const QString &argument);

// The untranslated source text of an entry.
const char *SourceText(Str id);

} // namespace resources
