/*
 * Implements the public configuration objects of an opened Sorvik: an environment opens a Sorvik,
 * which hands out views, editors and the index manager, all sharing one SorvikContext. An editor
 * checks each call's arguments at once but only records the change as a closure; State replays
 * every recorded change inside a write transaction that rolls back, and CommitConfiguration
 * replays them again and commits. A view reads the committed store rows, except while an editor of
 * the same context holds an import, when it answers from that editor's pending configuration
 * through ConfigAnswers. A process-wide use count lets repeated opens of a store skip verification
 * while the library is in use.
 */
#include "reference/rovoapi/objects.h"

#include "reference/rovoapi/catalogueinfo.h"
#include "reference/rovoapi/config.h"
#include "reference/rovoapi/configanswers.h"
#include "reference/rovoapi/connection.h"
#include "reference/rovoapi/failure.h"
#include "reference/rovoapi/indexmanager.h"
#include "reference/rovoapi/skc.h"
#include "reference/rovoapi/store.h"
#include "reference/rovoapi/writer.h"
#include "sorvik/wstringqt.h"

#include <QSet>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace sorvik::rovo {

namespace {

using cv::krn::FromQString;
using cv::krn::RefPtr;
using cv::krn::ToQString;
using cv::krn::WString;
namespace status = cv::rovo::status;

// Names and aliases must be text a configuration file can hold.
QString CheckedText(const WString &text, const char16_t *what)
{
    // Every code below 0x20, tab and newline included, is refused; empty text passes.
    QString value = ToQString(text);
    for (QChar c : value) {
        if (c.unicode() < 0x20)
            Bad(status::InvalidArgument,
                QStringLiteral("the %1 \"%2\" holds a control character").arg(QString::fromUtf16(what), value));
    }
    return value;
}

// A null container raises InvalidArgument; each of its GetCount elements is copied in order.
std::vector<QString> Texts(cv::vekex::IContainer *container)
{
    Required(container, u"the container");
    std::vector<QString> texts;
    const WString *items = container->GetElements();
    for (std::uint32_t i = 0; i < container->GetCount(); ++i)
        texts.push_back(ToQString(items[i]));
    return texts;
}

// uses counts TakeUse calls not yet matched by ReleaseUse; verified holds the store files opened
// with verification while uses stayed above zero.
struct StartState
{
    std::mutex lock;
    int uses = 0;
    QSet<QString> verified;
};

// A function-local static, built on first use; the language makes its construction happen once
// even with several threads.
StartState &Started()
{
    static StartState state;
    return state;
}

class Editor;
using Change = std::function<void(ConfigWriter &)>;

// What the objects of one opened Sorvik share.
class SorvikContext
{
public:
    SorvikContext(Connection connection, QString storeFile, RefPtr<cv::vekex::IEnvironment> dataStore)
        : connection(std::move(connection)), storeFile(std::move(storeFile)), m_dataStore(std::move(dataStore))
    {}

    // The catalogue is read from the data store once, under m_lock, and every later call returns
    // the same shared object.
    std::shared_ptr<const CatalogueInfo> Catalogue()
    {
        std::lock_guard guard(m_lock);
        if (!m_catalogue)
            m_catalogue = ReadCatalogueInfo(m_dataStore.get());
        return m_catalogue;
    }

    // The source captures this, so a writer using it must not outlive the context; ApplyAll's
    // writer lives only for one replay.
    ConfigWriter::CatalogueSource CatalogueSource()
    {
        return [this] { return Catalogue(); };
    }

    // The editor of this Sorvik object holding an import, whose configuration
    // the views show until it is committed or gone.
    void SetImporter(Editor *editor)
    {
        std::lock_guard guard(m_importLock);
        m_importer = editor;
    }
    // Only the editor registered now is cleared, so an editor that was replaced by a later import
    // does not drop that import when it goes away.
    void ForgetImporter(Editor *editor)
    {
        std::lock_guard guard(m_importLock);
        if (m_importer == editor)
            m_importer = nullptr;
    }
    // Null when no import waits.
    std::shared_ptr<const Configuration> ImportedConfiguration();

    // Both are const after construction and read without a lock.
    const Connection connection;
    const QString storeFile;

private:
    std::mutex m_importLock; // guards m_importer, and keeps it alive while it is asked
    // Cleared by the editor's destructor under m_importLock; ImportedConfiguration holds that lock
    // while it calls the editor, so the editor cannot be destroyed during the call.
    Editor *m_importer = nullptr;
    std::mutex m_lock;
    RefPtr<cv::vekex::IEnvironment> m_dataStore;
    std::shared_ptr<const CatalogueInfo> m_catalogue;
};

// Each editor opens its own store connection without verification; m_changes, m_pendingState and
// m_pendingChanges are guarded by that connection's lock.
class Editor final : public ref::RefObject<cv::rovo::IConfigurationEditor>
{
public:
    explicit Editor(std::shared_ptr<SorvikContext> context)
        : m_context(std::move(context)), m_db(OpenStore(m_context->storeFile, false))
    {}
    ~Editor() override { m_context->ForgetImporter(this); }

    // An import replaces the whole configuration; the views of this Sorvik
    // show it from now on, with the changes recorded after it.
    void RecordImport(Change change)
    {
        Record(std::move(change));
        m_context->SetImporter(this);
    }

    // State(), kept while nothing new is recorded.
    std::shared_ptr<const Configuration> PendingState()
    {
        {
            std::lock_guard guard(m_db->Lock());
            if (m_pendingState && m_pendingChanges == m_changes.size())
                return m_pendingState;
        }
        auto state = std::make_shared<const Configuration>(State());
        std::lock_guard guard(m_db->Lock());
        m_pendingState = state;
        m_pendingChanges = m_changes.size();
        return state;
    }

    const SorvikContext *Context() const { return m_context.get(); }

    // The configuration as it would be after a commit; nothing is written.
    Configuration State()
    {
        // With nothing recorded the committed rows are the answer; otherwise the changes are
        // replayed in a write transaction, which fails with UpdateTimedOut when another writer
        // keeps the store past the commit timeout.
        std::lock_guard guard(m_db->Lock());
        if (m_changes.empty()) {
            Transaction read(*m_db, Transaction::Kind::Read, status::StoreUnavailable);
            return ReadConfiguration(*m_db);
        }
        m_db->SetBusyTimeout(CommitTimeoutMilliseconds());
        Transaction trial(*m_db, Transaction::Kind::Write, status::UpdateTimedOut);
        ApplyAll();
        return ReadConfiguration(*m_db); // the transaction rolls back
    }

    void Record(Change change)
    {
        // Only the checks already made by the calling setter happen now; what the writer checks
        // shows up later, when State or a commit replays the change.
        std::lock_guard guard(m_db->Lock());
        m_changes.push_back(std::move(change));
    }

    std::shared_ptr<const CatalogueInfo> Catalogue() { return m_context->Catalogue(); }

    // The path is normalized before it is recorded and handed back in result, so "/data/docs/" is
    // recorded and returned as "/data/docs". An empty client path stays empty, since normalizing
    // would refuse it.
    void AddFolder(WString *result, const WString &path, const WString &clientPath, const WString &alias,
                   std::int32_t isArea, std::int32_t isExcluded, const WString &tag, std::int32_t *status) override
    {
        Guard(status, [&] {
            const bool area = Kind(isArea, isExcluded);
            Folder folder;
            folder.path = NormalizePath(ToQString(path), u"path");
            folder.clientPath = clientPath.empty() ? QString() : NormalizePath(ToQString(clientPath), u"client path");
            folder.alias = CheckedText(alias, u"alias");
            folder.tag = CheckedText(tag, u"tag");
            if (area && folder.alias.trimmed().isEmpty())
                Bad(status::InvalidArgument, QStringLiteral("the search area %1 needs an alias").arg(folder.path));
            Record(
                [folder, area](ConfigWriter &writer) { area ? writer.AddArea(folder) : writer.AddExcluded(folder); });
            if (result)
                *result = FromQString(folder.path);
        });
    }

    void RemoveFolder(const WString &path, std::int32_t flags, std::int32_t *status) override
    {
        Guard(status, [&] {
            // The path is checked before the flags, so a bad path is reported even when the flags
            // are bad as well.
            const QString folder = NormalizePath(ToQString(path), u"path");
            if (flags != 0 && flags != 1)
                Bad(status::InvalidArgument, QStringLiteral("RemoveFolder takes the flags 0 or 1, not %1").arg(flags));
            Record([folder, flags](ConfigWriter &writer) { writer.RemoveFolder(folder, flags); });
        });
    }

    void UpdateFolder(const WString &path, const WString &clientPath, const WString &alias, std::int32_t isArea,
                      std::int32_t isExcluded, std::int32_t *status) override
    {
        Guard(status, [&] {
            const bool area = Kind(isArea, isExcluded);
            const QString folder = NormalizePath(ToQString(path), u"path");
            const QString client =
                clientPath.empty() ? QString() : NormalizePath(ToQString(clientPath), u"client path");
            const QString name = CheckedText(alias, u"alias");
            if (area && name.trimmed().isEmpty())
                Bad(status::InvalidArgument, QStringLiteral("the search area %1 needs an alias").arg(folder));
            Record([=](ConfigWriter &writer) { writer.UpdateFolder(folder, client, name, area); });
        });
    }

    void MoveFolder(const WString &oldPath, const WString &clientPath, const WString &newPath,
                    std::int32_t *status) override
    {
        Guard(status, [&] {
            const QString from = NormalizePath(ToQString(oldPath), u"old path");
            const QString to = NormalizePath(ToQString(newPath), u"new path");
            const QString client =
                clientPath.empty() ? QString() : NormalizePath(ToQString(clientPath), u"client path");
            Record([=](ConfigWriter &writer) { writer.MoveFolder(from, client, to); });
        });
    }

    // The alias argument is not used. Excluded folders are always allowed; a search area is judged
    // by AreaPolicy against the committed rows, not against the changes recorded in this editor.
    std::int32_t CheckAreaAllowed(const WString &path, const WString &clientPath, const WString &, std::int32_t isArea,
                                  std::int32_t isExcluded, std::int32_t *status) override
    {
        return Guard(status, [&] {
            if (!Kind(isArea, isExcluded))
                return cv::rovo::kAreaAllowed;
            std::lock_guard guard(m_db->Lock());
            return AreaPolicy(*m_db, ToQString(path), ToQString(clientPath));
        });
    }

    void SetSearchAreaOrder(cv::vekex::IContainer *paths, std::int32_t *status) override
    {
        Guard(status, [&] {
            std::vector<QString> order;
            QSet<QString> keys;
            // Duplicates are found by path key after normalizing, so "/a" and "/a/" name the same
            // area twice.
            for (const QString &path : Texts(paths)) {
                order.push_back(NormalizePath(path, u"path"));
                if (keys.contains(PathKey(order.back())))
                    Bad(status::InvalidArgument, QStringLiteral("the order names %1 twice").arg(path));
                keys.insert(PathKey(order.back()));
            }
            Record([order](ConfigWriter &writer) { writer.SetAreaOrder(order); });
        });
    }

    void CommitConfiguration(std::int32_t *status) override
    {
        Guard(status, [&] {
            // Changes are cleared only after Commit succeeds: a failure while replaying rolls the
            // transaction back and leaves every change recorded for another try. An empty list
            // advances no generation and announces nothing.
            std::lock_guard guard(m_db->Lock());
            if (m_changes.empty())
                return;
            m_db->SetBusyTimeout(CommitTimeoutMilliseconds());
            Transaction transaction(*m_db, Transaction::Kind::Write, status::UpdateTimedOut);
            ApplyAll();
            const std::int64_t generation = AdvanceConfigGeneration(*m_db);
            transaction.Commit();
            m_changes.clear();
            m_pendingState.reset();
            m_context->ForgetImporter(this);
            // The announcement follows the commit, so whoever hears it reads the new rows.
            AnnounceCommit(m_context->storeFile, generation);
        });
    }

    void SetFileTimeout(std::uint32_t milliseconds, std::int32_t *status) override
    {
        Guard(status, [&] {
            // Each setting is checked with InvalidArgument before it is recorded; the same check
            // serves the configuration file reader with its own code.
            CheckFileTimeout(milliseconds, status::InvalidArgument);
            RecordSettings([milliseconds](Settings &settings) { settings.fileTimeout = milliseconds; });
        });
    }

    void SetIdleTime(std::uint32_t seconds, std::int32_t *status) override
    {
        Guard(status, [&] {
            CheckIdleTime(seconds, status::InvalidArgument);
            RecordSettings([seconds](Settings &settings) { settings.idleTime = seconds; });
        });
    }

    void PrepareTriggerChange(std::int32_t mode, std::int32_t *status) override
    {
        Guard(status, [&] {
            if (mode != 0)
                Bad(status::InvalidArgument, QStringLiteral("the trigger change mode %1 is not 0").arg(mode));
            // Scope and events go back to the defaults of Settings, 0 and 15; the change trigger
            // itself is kept.
            RecordSettings([](Settings &settings) {
                const Settings defaults;
                settings.triggerScope = defaults.triggerScope;
                settings.triggerEvents = defaults.triggerEvents;
            });
        });
    }

    void SetTriggerOptions(std::int32_t scope, std::int32_t events, std::int32_t *status) override
    {
        Guard(status, [&] {
            CheckTriggerOptions(scope, events, status::InvalidArgument);
            RecordSettings([scope, events](Settings &settings) {
                settings.triggerScope = scope;
                settings.triggerEvents = events;
            });
        });
    }

    void SetChangeTrigger(std::int32_t trigger, std::int32_t *status) override
    {
        Guard(status, [&] {
            CheckChangeTrigger(trigger, status::InvalidArgument);
            RecordSettings([trigger](Settings &settings) { settings.changeTrigger = trigger; });
        });
    }

    void SetSchedule(std::int32_t kind, const cv::rovo::CalendarTime &when, std::int32_t *status) override
    {
        Guard(status, [&] {
            CheckSchedule(kind, when, status::InvalidArgument);
            RecordSettings([kind, when](Settings &settings) {
                settings.scheduleKind = kind;
                settings.scheduleTime = when;
            });
        });
    }

    void StartIndexingNow(std::int32_t mode, std::int32_t *status) override
    {
        Guard(status, [&] {
            if (mode != 0)
                Bad(status::InvalidArgument, QStringLiteral("the indexing mode %1 is not 0").arg(mode));
            // The request is written only when the change is replayed in a commit; a State replay
            // writes it and rolls it back.
            Record([](ConfigWriter &writer) { writer.Request(QStringLiteral("start-indexing"), QStringLiteral("0")); });
        });
    }

    void SetBrowseTimeout(std::uint32_t seconds, std::int32_t *status) override
    {
        Guard(status, [&] {
            CheckServiceTimeout(seconds, status::InvalidArgument);
            RecordSettings([seconds](Settings &settings) { settings.browseTimeout = seconds; });
        });
    }

    void SetSearchQueryTimeout(std::uint32_t seconds, std::int32_t *status) override
    {
        Guard(status, [&] {
            CheckServiceTimeout(seconds, status::InvalidArgument);
            RecordSettings([seconds](Settings &settings) { settings.queryTimeout = seconds; });
        });
    }

    void SetIndexPath(const WString &path, std::int32_t *status) override
    {
        Guard(status, [&] {
            const QString folder = NormalizePath(ToQString(path), u"index path");
            // Whether the index moves is decided at replay against the settings as they stand
            // then; paths are compared by key, so changing "C:\Idx" to "c:\idx" records no
            // move-index request.
            Record([folder](ConfigWriter &writer) {
                bool moved = false;
                writer.ChangeSettings([&](Settings &settings) {
                    moved = PathKey(settings.indexPath) != PathKey(folder);
                    settings.indexPath = folder;
                });
                if (moved)
                    writer.Request(QStringLiteral("move-index"), folder);
            });
        });
    }

    void SetParseletActive(const WString &name, std::int32_t active, std::int32_t *status) override
    {
        Guard(status, [&] {
            // The catalogue's own spelling of the name is recorded; an unknown name raises
            // NotFound.
            const QString parselet = Catalogue()->Require(ToQString(name), status::NotFound).name;
            const bool on = active != 0;
            Record([parselet, on](ConfigWriter &writer) { writer.SetParseletActive(parselet, on); });
        });
    }

    void ReindexParselets(cv::vekex::IContainer *names, std::int32_t *status) override
    {
        Guard(status, [&] {
            std::vector<QString> parselets;
            const auto catalogue = Catalogue();
            // All names are resolved before anything is recorded, so a single unknown name records
            // no reindex request at all.
            for (const QString &name : Texts(names))
                parselets.push_back(catalogue->Require(name, status::NotFound).name);
            Record([parselets](ConfigWriter &writer) {
                for (const QString &name : parselets)
                    writer.Request(QStringLiteral("reindex-parselet"), name);
            });
        });
    }

    void SetExtensionParselets(const WString &extension, cv::vekex::IContainer *names, std::int32_t *status) override
    {
        Guard(status, [&] {
            // The key is case folded and must be a bare extension: "TXT" becomes "txt", while
            // "*.txt" and ".txt" are refused.
            const QString key = Key(ToQString(extension));
            if (key.isEmpty() || key.startsWith(u'*') || key.startsWith(u'.'))
                Bad(status::InvalidArgument, QStringLiteral("\"%1\" is not an extension").arg(key));
            const auto catalogue = Catalogue();
            std::vector<QString> parselets;
            // Each Parselet must read the extension and appear once; an empty list is recorded as
            // it is.
            for (const QString &name : Texts(names)) {
                const ParseletInfo &parselet = catalogue->Require(name, status::NotFound);
                if (!parselet.Reads(key))
                    Bad(status::InvalidArgument,
                        QStringLiteral("the Parselet %1 does not read *.%2").arg(parselet.name, key));
                if (std::find(parselets.begin(), parselets.end(), parselet.name) != parselets.end())
                    Bad(status::InvalidArgument, QStringLiteral("the Parselet %1 is named twice").arg(parselet.name));
                parselets.push_back(parselet.name);
            }
            Record([key, parselets](ConfigWriter &writer) { writer.SetExtensionParselets(key, parselets); });
        });
    }

private:
    // true for a search area (1, 0), false for an excluded folder (0, 1).
    static bool Kind(std::int32_t isArea, std::int32_t isExcluded)
    {
        // Bad never returns, so any other pair ends here with InvalidArgument.
        if (isArea == 1 && isExcluded == 0)
            return true;
        if (isArea == 0 && isExcluded == 1)
            return false;
        Bad(status::InvalidArgument, QStringLiteral("a folder is either a search area (1, 0) or excluded (0, 1)"));
    }

    template <typename Edit>
    void RecordSettings(Edit edit)
    {
        Record([edit](ConfigWriter &writer) { writer.ChangeSettings(edit); });
    }

    // Inside a write transaction, with the connection locked.
    void ApplyAll()
    {
        // A fresh writer for each replay; Finish runs only after every change has been applied, in
        // the order recorded.
        ConfigWriter writer(*m_db, m_context->CatalogueSource());
        for (const Change &change : m_changes)
            change(writer);
        writer.Finish();
    }

    const std::shared_ptr<SorvikContext> m_context;
    const std::unique_ptr<Db> m_db;
    std::vector<Change> m_changes;
    // The configuration State gave, and the number of changes it was built from.
    std::shared_ptr<const Configuration> m_pendingState;
    std::size_t m_pendingChanges = 0;
};

// m_importLock stays held while PendingState runs, which keeps the editor alive for the call.
std::shared_ptr<const Configuration> SorvikContext::ImportedConfiguration()
{
    std::lock_guard guard(m_importLock);
    return m_importer ? m_importer->PendingState() : nullptr;
}

class View final : public ref::RefObject<cv::rovo::IConfigurationView>
{
public:
    // Each view opens its own store connection without verification and shares the context with
    // the Sorvik object.
    explicit View(std::shared_ptr<SorvikContext> context)
        : m_context(std::move(context)), m_db(OpenStore(m_context->storeFile, false))
    {}

    cv::vekex::IStringList *ListSearchAreas(std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::vekex::IStringList * {
            // A waiting import is shown in its own area order; the store lists areas by position,
            // then id.
            if (const auto imported = Imported())
                return Strings(imported->Answers().SearchAreas());
            std::lock_guard guard(m_db->Lock());
            Statement select = m_db->Kept("SELECT path FROM folders WHERE area_id IS NULL ORDER BY position, id");
            return Strings(select);
        });
    }

    cv::vekex::IStringList *ListExcludedFolders(const WString &areaPath, std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::vekex::IStringList * {
            // An empty path answers nothing without a lookup; an unknown area also answers
            // nothing, and an area without excluded folders answers an empty list.
            if (areaPath.empty())
                return nullptr;
            if (const auto imported = Imported()) {
                const auto folders = imported->Answers().ExcludedFolders(LookupKey(areaPath));
                return folders ? Strings(*folders) : nullptr;
            }
            std::lock_guard guard(m_db->Lock());
            // The area and its excluded folders in one read: no row for no
            // search area, a single NULL for one without excluded folders.
            Statement select = m_db->Kept("SELECT e.path FROM folders a LEFT JOIN folders e ON e.area_id = a.id "
                                          "WHERE a.path_key = ? AND a.area_id IS NULL ORDER BY e.id");
            select.Bind(1, LookupKey(areaPath));
            if (!select.Step())
                return nullptr;
            std::vector<WString> items;
            items.reserve(16);
            do {
                if (!select.IsNull(0))
                    items.emplace_back(select.Text16(0));
            } while (select.Step());
            return new ref::StringList(std::move(items));
        });
    }

    void GetSearchArea(const WString &path, WString *clientPath, WString *alias, std::int32_t flags,
                       std::int32_t *status) override
    {
        // Any folder row matches, so an excluded folder gives its client path and alias as well.
        Guard(status, [&] {
            Required(clientPath, u"the client path out-argument");
            Required(alias, u"the alias out-argument");
            if (flags != 0)
                Bad(status::InvalidArgument, QStringLiteral("GetSearchArea takes the flags 0, not %1").arg(flags));
            if (const auto imported = Imported()) {
                const Folder *folder = imported->Answers().FindFolder(LookupKey(path));
                if (!folder)
                    Bad(status::NotFound,
                        QStringLiteral("%1 is neither a search area nor an excluded folder").arg(ToQString(path)));
                *clientPath = FromQString(folder->clientPath);
                *alias = FromQString(folder->alias);
                return;
            }
            std::lock_guard guard(m_db->Lock());
            Statement select = m_db->Kept("SELECT client_path, alias FROM folders WHERE path_key = ?");
            select.Bind(1, LookupKey(path));
            if (!select.Step())
                Bad(status::NotFound,
                    QStringLiteral("%1 is neither a search area nor an excluded folder").arg(ToQString(path)));
            *clientPath = WString(select.Text16(0));
            *alias = WString(select.Text16(1));
        });
    }

    bool IsSearchArea(const WString &path, std::int32_t *status) override
    {
        return Guard(status, [&] {
            // An empty path is never a search area; the store path gives the same answer through
            // Exists.
            if (const auto imported = Imported())
                return !path.empty() && imported->Answers().IsSearchArea(LookupKey(path));
            return Exists(path, "SELECT 1 FROM folders WHERE path_key = ? AND area_id IS NULL");
        });
    }

    bool IsExcludedFolder(const WString &path, std::int32_t *status) override
    {
        return Guard(status, [&] {
            if (const auto imported = Imported())
                return !path.empty() && imported->Answers().IsExcludedFolder(LookupKey(path));
            return Exists(path, "SELECT 1 FROM folders WHERE path_key = ? AND area_id IS NOT NULL");
        });
    }

    void ImportConfiguration(const WString &file, cv::rovo::IConfigurationEditor *editor, std::int32_t *status) override
    {
        // The file is read and checked against the catalogue before anything is recorded; the
        // import lands in the editor passed, which must belong to this Sorvik.
        Guard(status, [&] {
            Editor &target = OwnEditor(Required(editor, u"the editor"));
            Configuration configuration = ReadConfigurationFile(ToQString(file), *m_context->Catalogue());
            target.RecordImport([configuration](ConfigWriter &writer) { writer.Replace(configuration); });
        });
    }

    void ExportConfiguration(const WString &file, cv::rovo::IConfigurationEditor *editor, std::int32_t *status) override
    {
        Guard(status, [&] {
            Configuration configuration;
            // With an editor, the export holds its uncommitted changes as well; without one, it
            // holds the committed rows.
            if (editor) {
                configuration = OwnEditor(*editor).State();
            } else {
                std::lock_guard guard(m_db->Lock());
                Transaction read(*m_db, Transaction::Kind::Read, status::StoreUnavailable);
                configuration = ReadConfiguration(*m_db);
            }
            WriteConfigurationFile(ToQString(file), configuration);
        });
    }

    std::int32_t GetChangeTrigger(std::int32_t *status) override
    {
        // Each getter goes through Current, so a waiting import changes what it answers.
        return Guard(status, [&] { return Current().changeTrigger; });
    }

    std::uint32_t GetFileTimeout(std::int32_t *status) override
    {
        return Guard(status, [&] { return Current().fileTimeout; });
    }

    std::uint32_t GetIdleTime(std::int32_t *status) override
    {
        return Guard(status, [&] { return Current().idleTime; });
    }

    void GetSchedule(std::int32_t *kind, cv::rovo::CalendarTime *when, std::int32_t *status) override
    {
        Guard(status, [&] {
            Required(kind, u"the kind out-argument");
            Required(when, u"the time out-argument");
            const Settings settings = Current();
            *kind = settings.scheduleKind;
            *when = settings.scheduleTime;
        });
    }

    void GetTimeouts(std::uint32_t *browseSeconds, std::uint32_t *querySeconds, std::int32_t *status) override
    {
        Guard(status, [&] {
            Required(browseSeconds, u"the browse time-out out-argument");
            Required(querySeconds, u"the query time-out out-argument");
            const Settings settings = Current();
            *browseSeconds = settings.browseTimeout;
            *querySeconds = settings.queryTimeout;
        });
    }

    void GetIndexPath(WString *path, std::int32_t *status) override
    {
        Guard(status, [&] { Required(path, u"the path out-argument") = FromQString(Current().indexPath); });
    }

    std::int32_t IsParseletActive(const WString &name, std::int32_t *status) override
    {
        return Guard(status, [&]() -> std::int32_t {
            // The name is resolved through the catalogue first, so an unknown Parselet raises
            // NotFound in both branches.
            const ParseletInfo &parselet = m_context->Catalogue()->Require(ToQString(name), status::NotFound);
            if (const auto imported = Imported())
                return imported->Answers().IsActive(parselet) ? 1 : 0;
            std::lock_guard guard(m_db->Lock());
            return Active(parselet) ? 1 : 0;
        });
    }

    cv::vekex::IStringList *GetExtensionParselets(const WString &extension, std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::vekex::IStringList * {
            const QString key = Key(ToQString(extension));
            if (const auto imported = Imported())
                return Strings(imported->Answers().ExtensionParselets(key));
            const auto catalogue = m_context->Catalogue();
            std::lock_guard guard(m_db->Lock());
            // One read transaction keeps the priority rows and the active flags read by Active
            // consistent with each other.
            Transaction read(*m_db, Transaction::Kind::Read, status::StoreUnavailable);
            std::vector<QString> explicitOrder;
            Statement select(*m_db, "SELECT parselet FROM extension_priorities WHERE extension = ? ORDER BY rank");
            select.Bind(1, key);
            while (select.Step())
                explicitOrder.push_back(select.Text(0));
            std::vector<WString> names;
            for (const ParseletInfo *parselet : ExtensionParselets(*catalogue, key, explicitOrder,
                                                                   [this](const ParseletInfo &p) { return Active(p); }))
                names.push_back(FromQString(parselet->name));
            return new ref::StringList(std::move(names));
        });
    }

private:
    // Only trailing separators are dropped, with none of NormalizePath's checks, so a lookup never
    // fails for its path: "/data/" is looked up under the key of "/data".
    static QString LookupKey(const WString &path) { return PathKey(WithoutTrailingSeparators(ToQString(path))); }

    static cv::vekex::IStringList *Strings(Statement &select)
    {
        std::vector<WString> items;
        while (select.Step())
            items.emplace_back(select.Text16(0));
        return new ref::StringList(std::move(items));
    }

    bool Exists(const WString &path, const char *sql)
    {
        // An empty path exists nowhere, and the store is not touched.
        if (path.empty())
            return false;
        std::lock_guard guard(m_db->Lock());
        Statement select = m_db->Kept(sql);
        select.Bind(1, LookupKey(path));
        return select.Step();
    }

    Settings Current()
    {
        if (const auto imported = Imported())
            return imported->Answers().CurrentSettings();
        std::lock_guard guard(m_db->Lock());
        return ReadSettings(*m_db);
    }

    // What an import waiting in an editor of this Sorvik holds.
    struct ImportedState
    {
        // The state keeps both the configuration and the catalogue alive for as long as it is
        // held, whatever the editor does meanwhile.
        std::shared_ptr<const Configuration> configuration;
        std::shared_ptr<const CatalogueInfo> catalogue;
        ConfigAnswers Answers() const { return ConfigAnswers(*configuration, *catalogue); }
    };
    // Asked afresh on each call, so once an import is committed or its editor is gone, the next
    // call reads the store again.
    std::optional<ImportedState> Imported()
    {
        std::shared_ptr<const Configuration> configuration = m_context->ImportedConfiguration();
        if (!configuration)
            return std::nullopt;
        return ImportedState{std::move(configuration), m_context->Catalogue()};
    }

    static cv::vekex::IStringList *Strings(const std::vector<QString> &texts)
    {
        std::vector<WString> items;
        for (const QString &text : texts)
            items.push_back(FromQString(text));
        return new ref::StringList(std::move(items));
    }

    // With the connection locked.
    bool Active(const ParseletInfo &parselet)
    {
        Statement select(*m_db, "SELECT active FROM parselets WHERE name_key = ?");
        select.Bind(1, Key(parselet.name));
        return select.Step() ? select.Int(0) != 0 : parselet.ActiveByDefault();
    }

    Editor &OwnEditor(cv::rovo::IConfigurationEditor &editor)
    {
        // Only editors of this library pass, and only when they use the same store file; an editor
        // from another Sorvik object opened on the same store counts as this Sorvik's.
        auto *own = dynamic_cast<Editor *>(&editor);
        if (!own || own->Context()->storeFile != m_context->storeFile)
            Bad(status::InvalidArgument, QStringLiteral("the editor does not belong to this Sorvik"));
        return *own;
    }

    const std::shared_ptr<SorvikContext> m_context;
    const std::unique_ptr<Db> m_db;
};

class Sorvik final : public ref::RefObject<cv::rovo::ISorvik>
{
public:
    Sorvik(std::shared_ptr<SorvikContext> context, std::unique_ptr<Db> db)
        : m_context(std::move(context)), m_db(std::move(db))
    {}

    // Cannot fail, so status is left untouched.
    WString GetSorvikName(std::int32_t *) override { return FromQString(m_context->connection.SorvikName()); }

    cv::rovo::IConfigurationView *GetConfigurationView(std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::rovo::IConfigurationView * { return new View(m_context); });
    }

    cv::rovo::IConfigurationEditor *GetConfigurationEditor(std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::rovo::IConfigurationEditor * { return new Editor(m_context); });
    }

    cv::rovo::IIndexManager *GetIndexManager(std::int32_t *status) override
    {
        return Guard(status, [&] { return OpenIndexManager(m_context->connection, m_context->storeFile); });
    }

    void ResetSorvik(std::int32_t mode, std::int32_t flags, std::int32_t *status) override
    {
        // Only the full reset clears the configuration. Both modes advance the index generation,
        // queue a reset-index request carrying the mode and advance the configuration generation
        // in one transaction, then announce after the commit.
        Guard(status, [&] {
            if (mode != cv::rovo::kResetIndexAndConfiguration && mode != cv::rovo::kResetIndex)
                Bad(status::InvalidArgument, QStringLiteral("the reset mode %1 is neither 3 nor 4").arg(mode));
            if (flags != 0)
                Bad(status::InvalidArgument, QStringLiteral("ResetSorvik takes the flags 0, not %1").arg(flags));
            std::lock_guard guard(m_db->Lock());
            m_db->SetBusyTimeout(CommitTimeoutMilliseconds());
            Transaction transaction(*m_db, Transaction::Kind::Write, status::UpdateTimedOut);
            if (mode == cv::rovo::kResetIndexAndConfiguration)
                ResetConfiguration(*m_db);
            m_db->Exec("UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE name = 'index_generation'");
            AddRequest(*m_db, QStringLiteral("reset-index"), QString::number(mode));
            const std::int64_t generation = AdvanceConfigGeneration(*m_db);
            transaction.Commit();
            AnnounceCommit(m_context->storeFile, generation);
        });
    }

private:
    const std::shared_ptr<SorvikContext> m_context;
    const std::unique_ptr<Db> m_db;
};

class Environment final : public ref::RefObject<cv::rovo::IRovoEnvironment>
{
public:
    explicit Environment(RefPtr<cv::vekex::IEnvironment> dataStore) : m_dataStore(std::move(dataStore)) {}

    cv::rovo::ISorvik *OpenSorvik(const WString &connectionText, std::int32_t *status) override
    {
        // While uses is above zero, a store file is verified only on its first open; with no use
        // taken, every open verifies and nothing is remembered. The lock is released while the
        // store opens, so two first opens at once may both verify.
        return Guard(status, [&]() -> cv::rovo::ISorvik * {
            Connection connection = ParseConnection(ToQString(connectionText));
            const QString file = StoreFile(connection.SorvikName());
            StartState &started = Started();
            bool verify = true;
            {
                std::lock_guard guard(started.lock);
                verify = !(started.uses > 0 && started.verified.contains(file));
            }
            std::unique_ptr<Db> db = OpenStore(file, verify);
            {
                std::lock_guard guard(started.lock);
                if (started.uses > 0)
                    started.verified.insert(file);
            }
            auto context = std::make_shared<SorvikContext>(std::move(connection), file, m_dataStore);
            return new Sorvik(std::move(context), std::move(db));
        });
    }

private:
    const RefPtr<cv::vekex::IEnvironment> m_dataStore;
};

} // namespace

cv::rovo::IRovoEnvironment *NewEnvironment(cv::vekex::IEnvironment *dataStore)
{
    // A null data store is refused with InvalidArgument.
    if (!dataStore)
        ref::Fail(status::InvalidArgument, u"rovoCreateEnvironment needs a data-store environment");
    return new Environment(RefPtr<cv::vekex::IEnvironment>::Share(dataStore));
}

void TakeUse()
{
    std::lock_guard guard(Started().lock);
    ++Started().uses;
}

void ReleaseUse()
{
    StartState &started = Started();
    std::lock_guard guard(started.lock);
    // The count never goes below zero; when it reaches zero the verified set is emptied, so the
    // next span of uses verifies every store again.
    if (started.uses > 0 && --started.uses == 0)
        started.verified.clear();
}

} // namespace sorvik::rovo
