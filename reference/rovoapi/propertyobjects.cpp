/*
 * Adapts the server's property data and the store's change requests to the rovo property
 * interfaces. NewPropertyModel asks the server once for its levels and their display names and
 * keeps that snapshot. LevelPropertyList and IndexStatus send a fresh request through the shared
 * Instance on each call. OptimizationEditor only records changes in memory until Commit writes
 * them to the store file in one write transaction. Every interface method runs its body through
 * Guard with the caller's status pointer, and every malformed server answer is reported through
 * Unreadable.
 */
#include "reference/rovoapi/propertyobjects.h"

#include "reference/libsupport/refobject.h"
#include "reference/managerchannel/managermessage.h"
#include "reference/managerchannel/managerprotocol.h"
#include "reference/rovoapi/failure.h"
#include "reference/rovoapi/objects.h"
#include "reference/rovoapi/store.h"
#include "sorvik/wstringqt.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <map>
#include <mutex>
#include <vector>

namespace sorvik::rovo {

namespace {

namespace status = cv::rovo::status;
namespace field = manager::field;
using cv::krn::FromQString;
using cv::krn::ToQString;
using cv::krn::WString;

// The only level keys accepted; RequireLevelKey returns these exact spellings, whatever case the
// caller used.
constexpr const char *kLevelKeys[] = {"sorvik_root", "qdm_channelgroup", "qdm_channel"};

// The optimization states a property can be given: the server's default
// data type, integer, numeric, string, time.
constexpr std::uint32_t kDataTypes[] = {cv::rovo::kOptimizedDefault, 3, 10, 23, 30};

// Marked noreturn, so each caller can treat a failed shape check as the end of its path without a
// return value.
[[noreturn]] void Unreadable(const char *what)
{
    Bad(status::Internal,
        QStringLiteral("the server answered %1 in a form this library does not read").arg(QLatin1String(what)));
}

// A missing field and a value outside 0 to UINT32_MAX are treated alike: IntegerField yields no
// value and the answer counts as unreadable.
std::uint32_t Unsigned(const QJsonObject &object, QLatin1String name, const char *what)
{
    const auto value = manager::IntegerField(object, name, 0, UINT32_MAX);
    if (!value)
        Unreadable(what);
    return std::uint32_t(*value);
}

// Any non-array value, including an absent field, fails here, so callers never iterate something
// that is not a list.
QJsonArray Array(const QJsonObject &answer, QLatin1String name, const char *what)
{
    const QJsonValue value = answer.value(name);
    if (!value.isArray())
        Unreadable(what);
    return value.toArray();
}

// Shared request shape for every level-scoped operation; callers add further fields to the object
// when an operation needs them.
QJsonObject LevelRequest(QLatin1String op, const QString &level)
{
    return QJsonObject{{manager::kOp, op}, {field::Level, level}};
}

// Holds its own copy of one level's name and display names, so it stays valid independently of the
// model it came from.
class LevelDescription final : public ref::RefObject<cv::rovo::ILevelDescription>
{
public:
    LevelDescription(QString name, std::map<QString, QString> displayNames)
        : m_name(std::move(name)), m_displayNames(std::move(displayNames))
    {}

    // Cannot fail, so the status pointer is not touched.
    WString GetName(std::int32_t *) override { return FromQString(m_name); }

    // Nothing for a language the server has no name in.
    const QString *DisplayName(const QString &language) const
    {
        // The lookup is an exact, case-sensitive match on the language code as the server spelled
        // it.
        const auto found = m_displayNames.find(language);
        return found == m_displayNames.end() ? nullptr : &found->second;
    }

private:
    const QString m_name;
    const std::map<QString, QString> m_displayNames;
};

// Bound to the one language code it was created for; every lookup uses that code.
class Translator final : public ref::RefObject<cv::rovo::ITranslator>
{
public:
    explicit Translator(QString language) : m_language(std::move(language)) {}

    WString GetDisplayName(cv::rovo::ILevelDescription *level, std::int32_t *status) override
    {
        return Guard(status, [&] {
            // Display names are only reachable through this file's own LevelDescription, so any
            // other implementation of the interface is rejected rather than guessed at.
            const auto *own = dynamic_cast<const LevelDescription *>(&Required(level, u"the level description"));
            if (!own)
                Bad(status::InvalidArgument, QStringLiteral("the level description is not one of this library"));
            const QString *name = own->DisplayName(m_language);
            if (!name)
                Bad(status::NotFound, QStringLiteral("the level has no display name in \"%1\"").arg(m_language));
            return FromQString(*name);
        });
    }

private:
    const QString m_language;
};

// An immutable snapshot of the levels taken when NewPropertyModel ran; later server changes are
// not seen.
class PropertyModel final : public ref::RefObject<cv::rovo::IPropertyModel>
{
public:
    struct Level
    {
        QString name;
        std::map<QString, QString> displayNames;
    };

    explicit PropertyModel(std::vector<Level> levels) : m_levels(std::move(levels)) {}

    // A translator is made as soon as any one level has a name in the language, so it can still
    // fail later for a level lacking it. Example: levels with only "en" names make "de" fail with
    // NotFound.
    cv::rovo::ITranslator *GetTranslator(const WString &language, std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::rovo::ITranslator * {
            const QString code = ToQString(language);
            for (const Level &level : m_levels) {
                if (level.displayNames.count(code))
                    return new Translator(code);
            }
            Bad(status::NotFound, QStringLiteral("the server has no display names in the language \"%1\"").arg(code));
        });
    }

    // Matches case-insensitively but hands back the server's own spelling. An unknown name returns
    // a null pointer instead of reporting NotFound.
    cv::rovo::ILevelDescription *GetLevel(const WString &name, std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::rovo::ILevelDescription * {
            const QString wanted = ToQString(name);
            for (const Level &level : m_levels) {
                if (level.name.compare(wanted, Qt::CaseInsensitive) == 0)
                    return new LevelDescription(level.name, level.displayNames);
            }
            return nullptr;
        });
    }

private:
    const std::vector<Level> m_levels;
};

// Caches the property list of one level; the cache changes only when Fetch succeeds.
class LevelPropertyList final : public ref::RefObject<cv::rovo::ILevelPropertyList>
{
public:
    LevelPropertyList(std::shared_ptr<const Instance> instance, QString level)
        : m_instance(std::move(instance)), m_level(std::move(level))
    {}

    // The whole answer is parsed into a local vector before the lock is taken, so a malformed
    // entry leaves the previous list in place and readers never see a half-built one.
    void Fetch(std::int32_t *status) override
    {
        Guard(status, [&] {
            const QJsonArray answer = Array(m_instance->Ask(LevelRequest(manager::op::LevelProperties, m_level)),
                                            field::Properties, "a property list");
            std::vector<Entry> properties;
            for (const QJsonValue &item : answer) {
                // A non-object item becomes an empty object, which then fails the name check
                // below.
                const QJsonObject property = item.toObject();
                const QJsonValue name = property.value(field::Name);
                if (!name.isString())
                    Unreadable("a property list");
                properties.push_back(
                    {FromQString(name.toString()), Unsigned(property, field::Occurrences, "a property list")});
            }
            std::lock_guard guard(m_lock);
            m_properties = std::move(properties);
        });
    }

    // Reports the size as of the last successful Fetch, which is zero before any Fetch.
    std::uint32_t GetCount(std::int32_t *status) override
    {
        return Guard(status, [&] {
            std::lock_guard guard(m_lock);
            return std::uint32_t(m_properties.size());
        });
    }

    // Both out-arguments are checked before the lock is taken. Indexes run from 0 to count minus
    // one; with 3 properties, index 3 fails with InvalidArgument.
    void GetProperty(std::uint32_t index, WString *name, std::uint32_t *occurrences, std::int32_t *status) override
    {
        Guard(status, [&] {
            Required(name, u"the name out-argument");
            Required(occurrences, u"the occurrences out-argument");
            std::lock_guard guard(m_lock);
            if (index >= m_properties.size())
                Bad(status::InvalidArgument,
                    QStringLiteral("there is no property %1 of %2").arg(index).arg(m_properties.size()));
            *name = m_properties[index].name;
            *occurrences = m_properties[index].occurrences;
        });
    }

    // Only starts the count on the server; the answer's content is not read, and results appear in
    // a later Fetch.
    void StartOccurrenceCount(std::int32_t *status) override
    {
        Guard(status, [&] { m_instance->Ask(LevelRequest(manager::op::CountOccurrences, m_level)); });
    }

    // A missing or non-boolean Counting field reads as false rather than as an unreadable answer.
    bool IsCountingOccurrences(std::int32_t *status) override
    {
        return Guard(status, [&] {
            return m_instance->Ask(LevelRequest(manager::op::CountingOccurrences, m_level))
                .value(field::Counting)
                .toBool();
        });
    }

private:
    // One fetched property: its name and the occurrence count the server reported.
    struct Entry
    {
        WString name;
        std::uint32_t occurrences;
    };

    const std::shared_ptr<const Instance> m_instance;
    const QString m_level;
    // Guards m_properties, since Fetch can replace the list while other calls read it.
    std::mutex m_lock;
    std::vector<Entry> m_properties; // as of the last Fetch
};

// Stateless apart from the instance; every method sends a new request and parses the answer on
// each call.
class IndexStatus final : public ref::RefObject<cv::rovo::IIndexStatus>
{
public:
    explicit IndexStatus(std::shared_ptr<const Instance> instance) : m_instance(std::move(instance)) {}

    // Nothing is written to the out-arguments until the whole answer has parsed. The time is
    // written only when the answer carries one, so otherwise the caller's value is left as it was.
    void GetIndexingProgress(std::uint32_t *done, std::uint32_t *total, cv::rovo::ProgressTime *time,
                             std::int32_t *status) override
    {
        Guard(status, [&] {
            Required(done, u"the done out-argument");
            Required(total, u"the total out-argument");
            Required(time, u"the time out-argument");
            const QJsonObject answer = m_instance->Ask(QJsonObject{{manager::kOp, manager::op::IndexingProgress}});
            const std::uint32_t doneCount = Unsigned(answer, field::Done, "its indexing progress");
            const std::uint32_t totalCount = Unsigned(answer, field::Total, "its indexing progress");
            std::optional<std::int64_t> when;
            if (answer.contains(field::Time)) {
                // A time that is present but negative or not an integer is unreadable, unlike an
                // absent time, which is allowed.
                when = manager::IntegerField(answer, field::Time, 0, INT64_MAX);
                if (!when)
                    Unreadable("its indexing progress");
            }
            *done = doneCount;
            *total = totalCount;
            if (when) {
                // The millisecond value is split into its low and high 32-bit words. Example:
                // 4294967301 gives {5, 1, 0, 0}.
                const auto ms = std::uint64_t(*when);
                *time = cv::rovo::ProgressTime{{std::uint32_t(ms), std::uint32_t(ms >> 32), 0, 0}};
            }
        });
    }

    // An unknown level fails in RequireLevelKey before any request reaches the server.
    void GetOptimizationState(const WString &level, const WString &property, std::uint32_t *state,
                              std::int32_t *status) override
    {
        Guard(status, [&] {
            Required(state, u"the state out-argument");
            QJsonObject request = LevelRequest(manager::op::OptimizationState, RequireLevelKey(level));
            request.insert(field::Property, ToQString(property));
            *state = Unsigned(m_instance->Ask(request), field::State, "an optimization state");
        });
    }

    // Returns the names and writes the states into the container, both in the server's order, so
    // index i of one matches index i of the other.
    cv::vekex::IStringList *ListOptimizedProperties(const WString &level, cv::vekex::IContainer *states,
                                                    std::int32_t *status) override
    {
        return Guard(status, [&]() -> cv::vekex::IStringList * {
            Required(states, u"the container");
            const QJsonArray answer =
                Array(m_instance->Ask(LevelRequest(manager::op::OptimizedProperties, RequireLevelKey(level))),
                      field::Properties, "its optimized properties");
            std::vector<WString> names;
            std::vector<std::int16_t> values;
            for (const QJsonValue &item : answer) {
                const QJsonObject property = item.toObject();
                const QJsonValue name = property.value(field::Name);
                // Limited to 0 through INT16_MAX so the cast to int16 below cannot change the
                // value.
                const auto state = manager::IntegerField(property, field::State, 0, INT16_MAX);
                if (!name.isString() || !state)
                    Unreadable("its optimized properties");
                names.push_back(FromQString(name.toString()));
                values.push_back(std::int16_t(*state));
            }
            std::int32_t assigned = 0;
            // The container reports through its own status; any nonzero value fails the call, and
            // no name list is returned then.
            states->AssignValues(values.data(), std::uint32_t(values.size()), &assigned);
            if (assigned != 0)
                Bad(status::Internal,
                    QStringLiteral("the container does not take the states (status %1)").arg(assigned));
            return new ref::StringList(std::move(names));
        });
    }

private:
    const std::shared_ptr<const Instance> m_instance;
};

// Collects optimize and unoptimize requests in memory; nothing reaches the store until Commit.
class OptimizationEditor final : public ref::RefObject<cv::rovo::IOptimizationEditor>
{
public:
    explicit OptimizationEditor(QString storeFile) : m_storeFile(std::move(storeFile)) {}

    void UnoptimizeProperty(const WString &level, const cv::rovo::PropertyRecord *property,
                            std::int32_t *status) override
    {
        // An unoptimize is recorded as a change without a state, which Commit turns into an
        // UnoptimizeProperty request.
        Guard(status, [&] { Record(RequireLevelKey(level), Name(property), std::nullopt); });
    }

    void OptimizeProperty(const WString &level, const cv::rovo::PropertyRecord *property, std::uint32_t dataType,
                          std::int32_t *status) override
    {
        Guard(status, [&] {
            // The data type is checked against kDataTypes before anything is recorded, so a
            // rejected call leaves the pending changes unchanged.
            if (std::find(std::begin(kDataTypes), std::end(kDataTypes), dataType) == std::end(kDataTypes))
                Bad(status::InvalidArgument,
                    QStringLiteral("%1 is not a data type (0 the server's default, 3, 10, 23 or 30)").arg(dataType));
            Record(RequireLevelKey(level), Name(property), dataType);
        });
    }

    void Commit(std::int32_t *status) override
    {
        Guard(status, [&] {
            // The pending changes are copied under the lock, so store work runs without holding it
            // and other threads can keep recording.
            std::vector<Change> changes;
            {
                std::lock_guard guard(m_lock);
                changes = m_changes;
            }
            // With nothing pending, the store is not opened and no config generation is advanced.
            if (changes.empty())
                return;
            const auto db = OpenStore(m_storeFile, false);
            std::lock_guard dbGuard(db->Lock());
            // The busy timeout and the UpdateTimedOut status passed to the transaction decide how
            // a store held by another writer is reported.
            db->SetBusyTimeout(CommitTimeoutMilliseconds());
            Transaction transaction(*db, Transaction::Kind::Write, status::UpdateTimedOut);
            for (const Change &change : changes)
                AddRequest(*db,
                           change.state ? manager::request::OptimizeProperty : manager::request::UnoptimizeProperty,
                           Argument(change));
            // The generation is advanced inside the same transaction, so the requests and the new
            // generation become visible together; the commit is announced only after it has
            // succeeded.
            const std::int64_t generation = AdvanceConfigGeneration(*db);
            transaction.Commit();
            AnnounceCommit(m_storeFile, generation);
            std::lock_guard guard(m_lock);
            // The pending list is trimmed only after a successful commit, so a failure earlier
            // leaves every recorded change pending for a later Commit. As many entries are erased
            // from the front as were written.
            m_changes.erase(m_changes.begin(), m_changes.begin() + std::ptrdiff_t(changes.size()));
        });
    }

private:
    // One pending request for a property at a level.
    struct Change
    {
        QString level;
        QString name;
        std::optional<std::uint32_t> state; // nothing: not optimized
    };

    // The record must be non-null and must carry a non-empty name.
    static QString Name(const cv::rovo::PropertyRecord *property)
    {
        const QString name = ToQString(Required(property, u"the property record").name);
        if (name.isEmpty())
            Bad(status::InvalidArgument, QStringLiteral("the property record has no name"));
        return name;
    }

    // Packs the change into compact JSON text for AddRequest. The state key is present only for an
    // optimize, which is how the two request kinds differ in their argument.
    static QString Argument(const Change &change)
    {
        QJsonObject argument{{field::Level, change.level}, {field::Property, change.name}};
        if (change.state)
            argument.insert(field::State, qint64(*change.state));
        return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    }

    // The last change of a property is the one that counts.
    void Record(QString level, QString name, std::optional<std::uint32_t> state)
    {
        // Any earlier change for the same level and name is dropped and the new one appended.
        // Example: optimize then unoptimize of one property leaves only the unoptimize, now at the
        // end.
        std::lock_guard guard(m_lock);
        const auto same = std::find_if(m_changes.begin(), m_changes.end(), [&](const Change &change) {
            return change.level == level && change.name == name;
        });
        if (same != m_changes.end())
            m_changes.erase(same);
        m_changes.push_back({std::move(level), std::move(name), state});
    }

    const QString m_storeFile;
    std::mutex m_lock;
    std::vector<Change> m_changes; // recorded, not yet committed
};

} // namespace

// Example: "QDM_Channel" returns "qdm_channel". Any other text, including an empty one, fails with
// NotFound.
QString RequireLevelKey(const WString &level)
{
    const QString key = ToQString(level);
    for (const char *known : kLevelKeys) {
        if (key.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    }
    Bad(status::NotFound, QStringLiteral("there is no property level \"%1\" (levels: sorvik_root, qdm_channelgroup, "
                                         "qdm_channel)")
                              .arg(key));
}

// Asks the server once; the resulting model never asks again.
cv::rovo::IPropertyModel *NewPropertyModel(const Instance &instance)
{
    const QJsonArray answer = Array(instance.Ask(QJsonObject{{manager::kOp, manager::op::PropertyModel}}),
                                    field::Levels, "its property model");
    std::vector<PropertyModel::Level> levels;
    for (const QJsonValue &item : answer) {
        const QJsonObject level = item.toObject();
        // Each level must have a string name and an object of display names; one bad level fails
        // the whole model.
        if (!level.value(field::Name).isString() || !level.value(field::DisplayNames).isObject())
            Unreadable("its property model");
        PropertyModel::Level described{level.value(field::Name).toString(), {}};
        const QJsonObject names = level.value(field::DisplayNames).toObject();
        for (auto it = names.begin(); it != names.end(); ++it)
            described.displayNames.emplace(it.key(), it.value().toString());
        levels.push_back(std::move(described));
    }
    return new PropertyModel(std::move(levels));
}

// The level key is stored as given; this function does not pass it through RequireLevelKey.
cv::rovo::ILevelPropertyList *NewLevelPropertyList(std::shared_ptr<const Instance> instance, QString levelKey)
{
    return new LevelPropertyList(std::move(instance), std::move(levelKey));
}

cv::rovo::IIndexStatus *NewIndexStatus(std::shared_ptr<const Instance> instance)
{
    return new IndexStatus(std::move(instance));
}

// The editor keeps only the store file path; the store is opened afresh on each Commit.
cv::rovo::IOptimizationEditor *NewOptimizationEditor(QString storeFile)
{
    return new OptimizationEditor(std::move(storeFile));
}

} // namespace sorvik::rovo
