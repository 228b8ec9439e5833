/*
 * Provides a sample Sorvik for the dialog pictures, made of reference-counted objects that answer
 * the library interfaces from a fixed table of properties. SampleSorvik(running) is the entry
 * point. A running sample hands out an index manager, which creates level property lists, index
 * status, an optimization editor and a server context with its property model; a non-running one
 * hands out none. Level lists and optimization states are both looked up in kProperties by level
 * name, so the two views agree. Each getter creates a new object per call and passes it to the
 * caller.
 */
#include "entry/gallerysamples.h"

#include "krn/refobject.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace cv::vek::rovo {

namespace {

namespace api = cv::rovo;
using krn::RefPtr;
using krn::WString;

template <typename Interface>
using Sample = krn::RefObject<Interface>;

// occurrences is what the level list reports for the property, and state is what
// GetOptimizationState reports.
struct SampleProperty
{
    std::u16string_view level;
    std::u16string_view name;
    std::uint32_t occurrences;
    std::uint32_t state;
};

// What a small index of measurement files might hold.
constexpr SampleProperty kProperties[] = {
    {u"sorvik_root", u"operator", 41, api::kNotOptimized},
    {u"sorvik_root", u"run", 41, 3},
    {u"sorvik_root", u"title", 38, 23},
    {u"sorvik_root", u"recorded", 12, 30},
    {u"sorvik_root", u"project", 41, api::kNotOptimized},
    {u"sorvik_root", u"site", 7, api::kNotOptimized},
    {u"sorvik_root", u"temperature", 29, 10},
    {u"sorvik_root", u"Vehicle", 33, 23},
    {u"qdm_channelgroup", u"rate", 41, 10},
    {u"qdm_channelgroup", u"comment", 5, api::kNotOptimized},
    {u"qdm_channel", u"unit", 388, 23},
    {u"qdm_channel", u"gain", 201, 10},
    {u"qdm_channel", u"offset", 201, api::kNotOptimized},
    {u"qdm_channel", u"sensor", 96, api::kNotOptimized},
    {u"qdm_channel", u"calibrated", 96, 30},
};

// Returns pointers into kProperties in table order; an unknown level gives an empty list.
std::vector<const SampleProperty *> PropertiesOf(const WString &level)
{
    std::vector<const SampleProperty *> found;
    for (const SampleProperty &property : kProperties) {
        if (property.level == level.view())
            found.push_back(&property);
    }
    return found;
}

class SampleLevelProperties final : public Sample<api::ILevelPropertyList>
{
public:
    explicit SampleLevelProperties(const WString &level) : m_properties(PropertiesOf(level)) {}

    void Fetch(std::int32_t *) override {}
    std::uint32_t GetCount(std::int32_t *) override { return std::uint32_t(m_properties.size()); }
    // An index past the end sets InvalidArgument and leaves name and occurrences unchanged. For
    // example, index 8 fails for sorvik_root, which has 8 entries.
    void GetProperty(std::uint32_t index, WString *name, std::uint32_t *occurrences, std::int32_t *status) override
    {
        if (index >= m_properties.size()) {
            *status = api::status::InvalidArgument;
            return;
        }
        *name = WString(m_properties[index]->name);
        *occurrences = m_properties[index]->occurrences;
    }
    void StartOccurrenceCount(std::int32_t *) override {}
    // Always reports counting as finished, so an occurrence tick finds the counts ready at once.
    bool IsCountingOccurrences(std::int32_t *) override { return false; }

private:
    const std::vector<const SampleProperty *> m_properties;
};

class SampleIndexStatus final : public Sample<api::IIndexStatus>
{
public:
    // done and total are set to the same value, so progress always reads as complete.
    void GetIndexingProgress(std::uint32_t *done, std::uint32_t *total, api::ProgressTime *, std::int32_t *) override
    {
        *done = *total = 41;
    }
    void GetOptimizationState(const WString &level, const WString &property, std::uint32_t *state,
                              std::int32_t *) override
    {
        *state = api::kNotOptimized;
        for (const SampleProperty *sample : PropertiesOf(level)) {
            if (sample->name == property.view())
                *state = sample->state;
        }
    }
    // Every optimized property is still in the sample index.
    cv::vekex::IStringList *ListOptimizedProperties(const WString &, cv::vekex::IContainer *, std::int32_t *) override
    {
        return nullptr;
    }
};

// The pictures never press OK.
class SampleOptimizationEditor final : public Sample<api::IOptimizationEditor>
{
public:
    void UnoptimizeProperty(const WString &, const api::PropertyRecord *, std::int32_t *) override {}
    void OptimizeProperty(const WString &, const api::PropertyRecord *, std::uint32_t, std::int32_t *) override {}
    void Commit(std::int32_t *) override {}
};

class SampleLevel final : public Sample<api::ILevelDescription>
{
public:
    explicit SampleLevel(const WString &name) : m_name(name) {}
    WString GetName(std::int32_t *) override { return m_name; }

private:
    const WString m_name;
};

class SampleTranslator final : public Sample<api::ITranslator>
{
public:
    WString GetDisplayName(api::ILevelDescription *level, std::int32_t *status) override
    {
        // Only two level names get their own display names; every other name, sorvik_root
        // included, shows as File.
        const WString name = level->GetName(status);
        if (name.view() == u"qdm_channelgroup")
            return WString(u"Channel Group");
        if (name.view() == u"qdm_channel")
            return WString(u"Channel");
        return WString(u"File");
    }
};

class SamplePropertyModel final : public Sample<api::IPropertyModel>
{
public:
    // Each call creates a new translator or level and hands it to the caller.
    api::ITranslator *GetTranslator(const WString &, std::int32_t *) override { return new SampleTranslator; }
    api::ILevelDescription *GetLevel(const WString &name, std::int32_t *) override { return new SampleLevel(name); }
};

class SampleServerContext final : public Sample<api::IServerContext>
{
public:
    // The sample has no instance that the protocol could reach.
    void GetPortName(WString *, std::int32_t *status) override { *status = api::status::ServerNotRunning; }
    api::IPropertyModel *GetPropertyModel(std::int32_t *) override { return new SamplePropertyModel; }
};

class SampleIndexManager final : public Sample<api::IIndexManager>
{
public:
    double GetVersion(std::int32_t *) override { return 18.0; }
    void ResetTimeoutFiles(std::int32_t *) override {}
    void ResetFailedFiles(std::int32_t *) override {}
    void SetServiceTimeout(std::int32_t, std::uint32_t, std::int32_t *) override {}
    void WaitForUpdate(std::int32_t *) override {}
    api::ILevelPropertyList *GetLevelProperties(const WString &level, std::int32_t *) override
    {
        return new SampleLevelProperties(level);
    }
    api::IServerContext *GetServerContext(std::int32_t *) override { return new SampleServerContext; }
    bool GetServerFlag(std::int32_t *) override { return true; }
    api::IOptimizationEditor *GetOptimizationEditor(std::int32_t *) override { return new SampleOptimizationEditor; }
    api::IIndexStatus *GetIndexStatus(std::int32_t *) override { return new SampleIndexStatus; }
};

class SampleSorvikObject final : public Sample<api::ISorvik>
{
public:
    explicit SampleSorvikObject(bool running) : m_running(running) {}

    WString GetSorvikName(std::int32_t *) override { return WString(u"Lab"); }
    api::IConfigurationView *GetConfigurationView(std::int32_t *) override { return nullptr; }
    api::IConfigurationEditor *GetConfigurationEditor(std::int32_t *) override { return nullptr; }
    api::IIndexManager *GetIndexManager(std::int32_t *) override
    {
        // Returns null when not running; OptimizeError relies on this for its picture.
        return m_running ? new SampleIndexManager : nullptr;
    }
    // Resetting always fails with Unsupported, so no reset picture changes anything.
    void ResetSorvik(std::int32_t, std::int32_t, std::int32_t *status) override { *status = api::status::Unsupported; }

private:
    const bool m_running;
};

} // namespace

RefPtr<api::ISorvik> SampleSorvik(bool running)
{
    // The new object is adopted into the RefPtr, which takes over the reference that new created.
    return RefPtr<api::ISorvik>::Adopt(new SampleSorvikObject(running));
}

} // namespace cv::vek::rovo
