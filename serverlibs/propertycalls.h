#pragma once

// The custom-property side of a running server as the optimize dialog calls
// it: the property model with its levels, the level property lists, the
// index status and the optimization editor. Each library status becomes
// cv::vek::Exception, each object comes with its reference.

#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"
#include "sorvik/wstring.h"

#include <cstdint>

namespace cv::vek::rovo::serverlibs {

// The index manager's objects.
krn::RefPtr<cv::rovo::IServerContext> GetServerContext(cv::rovo::IIndexManager &indexManager);
// True for a server instance, false for the desktop server.
bool GetServerFlag(cv::rovo::IIndexManager &indexManager);
krn::RefPtr<cv::rovo::IOptimizationEditor> GetOptimizationEditor(cv::rovo::IIndexManager &indexManager);
krn::RefPtr<cv::rovo::IIndexStatus> GetIndexStatus(cv::rovo::IIndexManager &indexManager);
// Null when the server keeps no list for level.
krn::RefPtr<cv::rovo::ILevelPropertyList> GetLevelProperties(cv::rovo::IIndexManager &indexManager,
                                                             const krn::WString &level);

krn::WString GetPortName(cv::rovo::IServerContext &context);
krn::RefPtr<cv::rovo::IPropertyModel> GetPropertyModel(cv::rovo::IServerContext &context);

krn::RefPtr<cv::rovo::ITranslator> GetTranslator(cv::rovo::IPropertyModel &model, const krn::WString &language);
// Null when the model has no level of that name.
krn::RefPtr<cv::rovo::ILevelDescription> GetLevel(cv::rovo::IPropertyModel &model, const krn::WString &name);
krn::WString GetDisplayName(cv::rovo::ITranslator &translator, cv::rovo::ILevelDescription &level);

// The level property list, current once fetched.
void Fetch(cv::rovo::ILevelPropertyList &list);
std::uint32_t PropertyCount(cv::rovo::ILevelPropertyList &list);
void GetProperty(cv::rovo::ILevelPropertyList &list, std::uint32_t index, krn::WString &name,
                 std::uint32_t &occurrences);
void StartOccurrenceCount(cv::rovo::ILevelPropertyList &list);
bool IsCountingOccurrences(cv::rovo::ILevelPropertyList &list);

struct IndexingProgress
{
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    // Indexing has completed when the counters are equal.
    bool Completed() const { return done == total; }
};
IndexingProgress GetIndexingProgress(cv::rovo::IIndexStatus &status);
std::uint32_t GetOptimizationState(cv::rovo::IIndexStatus &status, const krn::WString &level,
                                   const krn::WString &property);
// The names of the level's optimized properties; states then holds their
// states as 16-bit values, one per name, in the same order.
krn::RefPtr<cv::vekex::IStringList> ListOptimizedProperties(cv::rovo::IIndexStatus &status, const krn::WString &level,
                                                            cv::vekex::IContainer &states);

void UnoptimizeProperty(cv::rovo::IOptimizationEditor &editor, const krn::WString &level,
                        const cv::rovo::PropertyRecord &property);
// dataType 0: the server's default data type.
void OptimizeProperty(cv::rovo::IOptimizationEditor &editor, const krn::WString &level,
                      const cv::rovo::PropertyRecord &property, std::uint32_t dataType);
// Raises -1008 when the server did not take the changes in time.
void Commit(cv::rovo::IOptimizationEditor &editor);

} // namespace cv::vek::rovo::serverlibs
