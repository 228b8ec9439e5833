/*
 * A fake property server in which every fake object holds the same Data through a shared_ptr.
 * Changes made through one interface, such as editor commits or finished occurrence counts, are
 * seen by the others and by the test through StateOf. Sorvik() adopts a FakePropertySorvik, whose
 * index manager creates the property lists, index status, optimization editor and server context.
 * The server context in turn gives a property model, translators and level descriptions. Each
 * getter allocates a new fake on every call; none is cached.
 */
#include "support/fakepropertyserver.h"

#include "serverlibs/datastore.h"
#include "support/refcountedfake.h"

#include <algorithm>

namespace testsupport {

namespace {

namespace api = cv::rovo;
using cv::krn::RefPtr;
using cv::krn::WString;
using Data = FakePropertyServer::Data;

// Turns a WString into the u16string form that Data's level and name lookups use.
std::u16string Text(const WString &text)
{
    return text.toU16String();
}

// A linear search of the level's properties by name. It returns a pointer into Data's vector, or
// null when no property has that name.
FakePropertyServer::Property *Find(Data &data, const WString &level, const WString &name)
{
    auto &properties = data.levels[Text(level)].properties;
    const auto found = std::find_if(properties.begin(), properties.end(),
                                    [&](const FakePropertyServer::Property &p) { return p.name == name.view(); });
    return found == properties.end() ? nullptr : &*found;
}

class FakeLevelPropertyList final : public RefCountedFake<api::ILevelPropertyList>
{
public:
    FakeLevelPropertyList(std::shared_ptr<Data> data, WString level)
        : m_data(std::move(data)), m_level(std::move(level))
    {}

    // Fetch takes a snapshot; GetCount and GetProperty read only the snapshot. Occurrences updated
    // later appear only after another Fetch.
    void Fetch(std::int32_t *) override { m_properties = m_data->levels[Text(m_level)].properties; }
    std::uint32_t GetCount(std::int32_t *) override { return std::uint32_t(m_properties.size()); }
    void GetProperty(std::uint32_t index, WString *name, std::uint32_t *occurrences, std::int32_t *status) override
    {
        // An index past the end sets InvalidArgument and leaves name and occurrences untouched.
        if (index >= m_properties.size()) {
            *status = api::status::InvalidArgument;
            return;
        }
        *name = WString(m_properties[index].name);
        *occurrences = m_properties[index].occurrences;
    }
    // countingAnswers is how many IsCountingOccurrences calls answer true before the count
    // finishes.
    void StartOccurrenceCount(std::int32_t *) override { m_data->countingLeft = m_data->countingAnswers; }
    // With countingAnswers 2, the calls answer true, true, then false. The false call copies the
    // level's counted occurrences into its properties, and every later false call copies them
    // again.
    bool IsCountingOccurrences(std::int32_t *) override
    {
        if (m_data->countingLeft > 0) {
            --m_data->countingLeft;
            return true;
        }
        // Counted names that are not properties of the level are ignored.
        for (const auto &[name, occurrences] : m_data->counted[Text(m_level)]) {
            if (FakePropertyServer::Property *property = Find(*m_data, m_level, WString(name)))
                property->occurrences = occurrences;
        }
        return false;
    }

private:
    std::shared_ptr<Data> m_data;
    const WString m_level;
    std::vector<FakePropertyServer::Property> m_properties;
};

class FakeIndexStatus final : public RefCountedFake<api::IIndexStatus>
{
public:
    explicit FakeIndexStatus(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

    void GetIndexingProgress(std::uint32_t *done, std::uint32_t *total, api::ProgressTime *, std::int32_t *) override
    {
        *done = m_data->done;
        *total = m_data->total;
    }
    void GetOptimizationState(const WString &level, const WString &property, std::uint32_t *state,
                              std::int32_t *) override
    {
        // A property that does not exist reads as not optimized.
        const FakePropertyServer::Property *found = Find(*m_data, level, property);
        *state = found ? found->state : api::kNotOptimized;
    }
    cv::vekex::IStringList *ListOptimizedProperties(const WString &level, cv::vekex::IContainer *states,
                                                    std::int32_t *status) override
    {
        // names and values run in parallel, entry for entry. Optimized properties come first,
        // followed by stale entries, which carry a state without being listed properties.
        std::vector<WString> names;
        std::vector<std::int16_t> values;
        const Level &entries = m_data->levels[Text(level)];
        for (const FakePropertyServer::Property &property : entries.properties) {
            if (property.state != api::kNotOptimized) {
                names.emplace_back(property.name);
                values.push_back(std::int16_t(property.state));
            }
        }
        for (const auto &[name, state] : entries.stale) {
            names.emplace_back(name);
            values.push_back(state);
        }
        // The states go into the caller's container, and the names are returned as a detached
        // string list.
        states->AssignValues(values.data(), std::uint32_t(values.size()), status);
        return cv::vek::rovo::serverlibs::StringContainer(names).Detach();
    }

private:
    using Level = FakePropertyServer::Level;
    std::shared_ptr<Data> m_data;
};

class FakeOptimizationEditor final : public RefCountedFake<api::IOptimizationEditor>
{
public:
    explicit FakeOptimizationEditor(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

    // Edits are buffered; Data changes only on Commit.
    void UnoptimizeProperty(const WString &level, const api::PropertyRecord *property, std::int32_t *) override
    {
        m_changes.push_back({level, property->name, api::kNotOptimized});
    }
    void OptimizeProperty(const WString &level, const api::PropertyRecord *property, std::uint32_t dataType,
                          std::int32_t *) override
    {
        m_changes.push_back({level, property->name, dataType});
    }
    void Commit(std::int32_t *) override
    {
        // Changes apply in order, so the last change to a property wins. Unoptimizing a name that
        // is only stale removes its stale entry. Optimizing a name that is not a property has no
        // effect.
        for (const Change &change : m_changes) {
            if (FakePropertyServer::Property *property = Find(*m_data, change.level, change.name))
                property->state = change.state;
            else if (change.state == api::kNotOptimized)
                m_data->levels[Text(change.level)].stale.erase(Text(change.name));
        }
        m_changes.clear();
        // Every Commit is counted, including one with nothing buffered.
        ++m_data->commits;
    }

private:
    struct Change
    {
        WString level;
        WString name;
        std::uint32_t state;
    };
    std::shared_ptr<Data> m_data;
    std::vector<Change> m_changes;
};

class FakeLevelDescription final : public RefCountedFake<api::ILevelDescription>
{
public:
    explicit FakeLevelDescription(WString name) : m_name(std::move(name)) {}
    WString GetName(std::int32_t *) override { return m_name; }

private:
    const WString m_name;
};

class FakeTranslator final : public RefCountedFake<api::ITranslator>
{
public:
    explicit FakeTranslator(std::shared_ptr<Data> data) : m_data(std::move(data)) {}
    WString GetDisplayName(api::ILevelDescription *level, std::int32_t *status) override
    {
        // The display name is looked up by the name the level description reports.
        return WString(m_data->displayNames[Text(level->GetName(status))]);
    }

private:
    std::shared_ptr<Data> m_data;
};

class FakePropertyModel final : public RefCountedFake<api::IPropertyModel>
{
public:
    explicit FakePropertyModel(std::shared_ptr<Data> data) : m_data(std::move(data)) {}
    api::ITranslator *GetTranslator(const WString &language, std::int32_t *status) override
    {
        // Only the language "eng" has a translator; any other answers NotFound and null.
        if (language.view() != u"eng") {
            *status = api::status::NotFound;
            return nullptr;
        }
        return new FakeTranslator(m_data);
    }
    api::ILevelDescription *GetLevel(const WString &name, std::int32_t *) override
    {
        // A level exists only if it has a display name; otherwise this returns null.
        return m_data->displayNames.count(Text(name)) ? new FakeLevelDescription(name) : nullptr;
    }

private:
    std::shared_ptr<Data> m_data;
};

// No instance of the protocol stands behind it: the element count is not asked.
class FakeServerContext final : public RefCountedFake<api::IServerContext>
{
public:
    explicit FakeServerContext(std::shared_ptr<Data> data) : m_data(std::move(data)) {}
    void GetPortName(WString *, std::int32_t *status) override { *status = api::status::ServerNotRunning; }
    api::IPropertyModel *GetPropertyModel(std::int32_t *) override { return new FakePropertyModel(m_data); }

private:
    std::shared_ptr<Data> m_data;
};

class FakePropertyIndexManager final : public RefCountedFake<api::IIndexManager>
{
public:
    explicit FakePropertyIndexManager(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

    // A fixed version of 18.0, a WaitForUpdate that returns at once, and a server flag of true.
    double GetVersion(std::int32_t *) override { return 18.0; }
    void ResetTimeoutFiles(std::int32_t *) override {}
    void ResetFailedFiles(std::int32_t *) override {}
    void SetServiceTimeout(std::int32_t, std::uint32_t, std::int32_t *) override {}
    void WaitForUpdate(std::int32_t *) override {}
    api::ILevelPropertyList *GetLevelProperties(const WString &level, std::int32_t *) override
    {
        return new FakeLevelPropertyList(m_data, level);
    }
    api::IServerContext *GetServerContext(std::int32_t *) override { return new FakeServerContext(m_data); }
    bool GetServerFlag(std::int32_t *) override { return true; }
    api::IOptimizationEditor *GetOptimizationEditor(std::int32_t *) override
    {
        return new FakeOptimizationEditor(m_data);
    }
    api::IIndexStatus *GetIndexStatus(std::int32_t *) override { return new FakeIndexStatus(m_data); }

private:
    std::shared_ptr<Data> m_data;
};

class FakePropertySorvik final : public RefCountedFake<api::ISorvik>
{
public:
    explicit FakePropertySorvik(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

    WString GetSorvikName(std::int32_t *) override { return WString(m_data->sorvikName); }
    api::IConfigurationView *GetConfigurationView(std::int32_t *) override { return nullptr; }
    api::IConfigurationEditor *GetConfigurationEditor(std::int32_t *) override { return nullptr; }
    api::IIndexManager *GetIndexManager(std::int32_t *) override { return new FakePropertyIndexManager(m_data); }
    // Resetting is not supported and always sets Unsupported.
    void ResetSorvik(std::int32_t, std::int32_t, std::int32_t *status) override { *status = api::status::Unsupported; }

private:
    std::shared_ptr<Data> m_data;
};

} // namespace

// A single Data per server, shared by every object that Sorvik() hands out.
FakePropertyServer::FakePropertyServer() : m_data(std::make_shared<Data>()) {}

RefPtr<api::ISorvik> FakePropertyServer::Sorvik() const
{
    // Adopt takes over the reference the new object starts with.
    return RefPtr<api::ISorvik>::Adopt(new FakePropertySorvik(m_data));
}

// Lookup goes to the properties first, then to the stale entries, and otherwise answers not
// optimized. A stale int16 value is widened through int32, so -1 comes back as 0xFFFFFFFF.
std::uint32_t FakePropertyServer::StateOf(const std::u16string &level, const std::u16string &name) const
{
    if (const Property *property = Find(*m_data, WString(level), WString(name)))
        return property->state;
    const auto &stale = m_data->levels[level].stale;
    const auto found = stale.find(name);
    return found == stale.end() ? api::kNotOptimized : std::uint32_t(std::int32_t(found->second));
}

} // namespace testsupport
