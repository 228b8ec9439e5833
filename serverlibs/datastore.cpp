/*
 * Fetches the data-store configuration through the desktop environment and builds string
 * containers. Library statuses are turned into exceptions by the status-call helpers.
 */
#include "serverlibs/datastore.h"

#include "entry/errors/raiseerror.h"
#include "serverlibs/objectcall.h"
#include "serverlibs/opensorvik.h"

namespace cv::vek::rovo::serverlibs {

krn::RefPtr<cv::vekex::IConfiguration> DataStoreConfiguration(VekexLibrary &vekex)
{
    const auto environment = vekex.GetEnvironment(cv::vekex::kEnvironmentDesktop, krn::WString(), kModuleVersion);
    // A missing environment gives an empty pointer instead of raising, so callers must check the
    // result.
    if (!environment)
        return {};
    return AdoptWithStatus([&](std::int32_t *status) {
        return environment->GetConfiguration(krn::WString(cv::vekex::kDataStoreConfiguration), 0, status);
    });
}

krn::RefPtr<cv::vekex::IContainer> StringContainer(std::span<const krn::WString> texts, VekexLibrary &vekex)
{
    krn::RefPtr<cv::vekex::IContainer> container = vekex.CreateContainer();
    // A null container raises out of memory before AssignFromArray could be called on it.
    if (!container)
        RaiseError(u"out of memory", errors::OutOfMemory, u"", __LINE__);
    // The container is filled in one call with the texts in span order; a failing status raises
    // through CallWithStatus.
    CallWithStatus(
        [&](std::int32_t *status) { container->AssignFromArray(texts.data(), std::uint32_t(texts.size()), status); });
    return container;
}

} // namespace cv::vek::rovo::serverlibs
