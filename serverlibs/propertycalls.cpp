/*
 * Thin wrappers that each make one call on the server's index manager, server context, property
 * model, translator, level property list, index status or optimization editor. Each wrapper passes
 * the library's status out-parameter through the lambda given to CallWithStatus or
 * AdoptWithStatus. Every wrapper that hands back an interface object goes through AdoptWithStatus,
 * so the caller receives it in a RefPtr. The others go through CallWithStatus and either return a
 * plain value or fill the caller's variables. The objects chain: the index manager yields the
 * context, index status, editor and level lists, the context yields the property model, and the
 * model yields translators and levels.
 */
#include "serverlibs/propertycalls.h"

#include "entry/errors/statuscall.h"
#include "serverlibs/objectcall.h"

namespace cv::vek::rovo::serverlibs {

using krn::RefPtr;
using krn::WString;
namespace api = cv::rovo;

RefPtr<api::IServerContext> GetServerContext(api::IIndexManager &indexManager)
{
    // The lambda takes the status pointer from AdoptWithStatus and forwards it as the interface's
    // last argument, the pattern every wrapper here follows.
    return AdoptWithStatus([&](std::int32_t *status) { return indexManager.GetServerContext(status); });
}

bool GetServerFlag(api::IIndexManager &indexManager)
{
    return CallWithStatus([&](std::int32_t *status) { return indexManager.GetServerFlag(status); });
}

RefPtr<api::IOptimizationEditor> GetOptimizationEditor(api::IIndexManager &indexManager)
{
    return AdoptWithStatus([&](std::int32_t *status) { return indexManager.GetOptimizationEditor(status); });
}

RefPtr<api::IIndexStatus> GetIndexStatus(api::IIndexManager &indexManager)
{
    return AdoptWithStatus([&](std::int32_t *status) { return indexManager.GetIndexStatus(status); });
}

RefPtr<api::ILevelPropertyList> GetLevelProperties(api::IIndexManager &indexManager, const WString &level)
{
    return AdoptWithStatus([&](std::int32_t *status) { return indexManager.GetLevelProperties(level, status); });
}

WString GetPortName(api::IServerContext &context)
{
    // The library writes the name through a pointer rather than returning it, so the string is
    // created here, filled through &portName and returned after the call.
    WString portName;
    CallWithStatus([&](std::int32_t *status) { context.GetPortName(&portName, status); });
    return portName;
}

RefPtr<api::IPropertyModel> GetPropertyModel(api::IServerContext &context)
{
    return AdoptWithStatus([&](std::int32_t *status) { return context.GetPropertyModel(status); });
}

RefPtr<api::ITranslator> GetTranslator(api::IPropertyModel &model, const WString &language)
{
    return AdoptWithStatus([&](std::int32_t *status) { return model.GetTranslator(language, status); });
}

RefPtr<api::ILevelDescription> GetLevel(api::IPropertyModel &model, const WString &name)
{
    return AdoptWithStatus([&](std::int32_t *status) { return model.GetLevel(name, status); });
}

WString GetDisplayName(api::ITranslator &translator, api::ILevelDescription &level)
{
    return CallWithStatus([&](std::int32_t *status) { return translator.GetDisplayName(&level, status); });
}

void Fetch(api::ILevelPropertyList &list)
{
    CallWithStatus([&](std::int32_t *status) { list.Fetch(status); });
}

std::uint32_t PropertyCount(api::ILevelPropertyList &list)
{
    return CallWithStatus([&](std::int32_t *status) { return list.GetCount(status); });
}

void GetProperty(api::ILevelPropertyList &list, std::uint32_t index, WString &name, std::uint32_t &occurrences)
{
    // Both name and occurrences are written through pointers into the caller's variables, so one
    // call yields a property's name together with its occurrence count.
    CallWithStatus([&](std::int32_t *status) { list.GetProperty(index, &name, &occurrences, status); });
}

void StartOccurrenceCount(api::ILevelPropertyList &list)
{
    CallWithStatus([&](std::int32_t *status) { list.StartOccurrenceCount(status); });
}

bool IsCountingOccurrences(api::ILevelPropertyList &list)
{
    return CallWithStatus([&](std::int32_t *status) { return list.IsCountingOccurrences(status); });
}

IndexingProgress GetIndexingProgress(api::IIndexStatus &indexStatus)
{
    IndexingProgress progress;
    // "Unknown", unless the server knows the time of its last progress.
    api::ProgressTime time{{0, 0, 0, 0x80000000u}};
    // All three outputs are written through pointers: done and total go straight into the returned
    // struct, while time is filled but dropped when the function returns, so only the counters
    // reach the caller.
    CallWithStatus(
        [&](std::int32_t *status) { indexStatus.GetIndexingProgress(&progress.done, &progress.total, &time, status); });
    return progress;
}

std::uint32_t GetOptimizationState(api::IIndexStatus &indexStatus, const WString &level, const WString &property)
{
    // Written by the library through &state; the 0 is only its value before the call.
    std::uint32_t state = 0;
    CallWithStatus([&](std::int32_t *status) { indexStatus.GetOptimizationState(level, property, &state, status); });
    return state;
}

RefPtr<cv::vekex::IStringList> ListOptimizedProperties(api::IIndexStatus &indexStatus, const WString &level,
                                                       cv::vekex::IContainer &states)
{
    // The caller's container receives the states through &states in the same call that returns the
    // name list, so the two results come from one read of the index status.
    return AdoptWithStatus(
        [&](std::int32_t *status) { return indexStatus.ListOptimizedProperties(level, &states, status); });
}

void UnoptimizeProperty(api::IOptimizationEditor &editor, const WString &level, const api::PropertyRecord &property)
{
    CallWithStatus([&](std::int32_t *status) { editor.UnoptimizeProperty(level, &property, status); });
}

void OptimizeProperty(api::IOptimizationEditor &editor, const WString &level, const api::PropertyRecord &property,
                      std::uint32_t dataType)
{
    CallWithStatus([&](std::int32_t *status) { editor.OptimizeProperty(level, &property, dataType, status); });
}

void Commit(api::IOptimizationEditor &editor)
{
    CallWithStatus([&](std::int32_t *status) { editor.Commit(status); });
}

} // namespace cv::vek::rovo::serverlibs
