/*
 * Binds the process to the data-store library through a use count. TakeUse loads the library and
 * resolves its entry points into atomics on the first use, and ReleaseUse clears them and unloads
 * the library on the last. m_loadLock guards loading, unloading and m_loadFailure, while the count
 * itself is atomic. GetEnvironment and CreateContainer read their entry point without the lock and
 * hand whatever pointer is stored at that moment to AdoptFromEntryPoint, together with
 * kVekNotInitialized. LoadFailure and LastErrorText put a failed load, or the library's own last
 * error, into words.
 */
#include "serverlibs/vekexlibrary.h"

#include "serverlibs/failurereport.h"
#include "serverlibs/objectcall.h"

namespace cv::vek::rovo::serverlibs {

void VekexLibrary::TakeUse()
{
    ListenToLibraryWords();
    {
        const std::lock_guard lock(m_loadLock);
        // The library may still be loaded at a count of 0 while the releaser
        // of the last use waits for the lock; it then sees this use and keeps it.
        if (m_uses.load() == 0 && !m_library.IsLoaded())
            LoadAndResolve();
        // Counting inside the lock keeps a second first use from loading again.
        m_uses.fetch_add(1);
    }
    // Init runs once for every use, not only the first, and it runs outside the lock. When the
    // load failed the pointer is null and nothing is called.
    if (const auto init = m_entry.init.load())
        init();
}

void VekexLibrary::ReleaseUse()
{
    std::uint32_t uses = m_uses.load();
    // With no use held, Cleanup is not called and the count is left at zero rather than wrapping
    // around.
    if (uses == 0)
        return;
    // Each release calls Cleanup once, matching the Init of its TakeUse, before the count is
    // lowered.
    if (const auto cleanup = m_entry.cleanup.load())
        cleanup();
    // The count only drops from a nonzero value. On failure uses is reloaded, and a concurrent
    // release that took the count to 0 ends this call. Afterwards uses holds the value before the
    // decrement, so 1 means this call released the last use.
    while (!m_uses.compare_exchange_weak(uses, uses - 1)) {
        if (uses == 0)
            return;
    }
    if (uses != 1)
        return;
    const std::lock_guard lock(m_loadLock);
    // The count is tested again under the lock. A TakeUse that got the lock first has raised the
    // count, and the library then stays loaded.
    if (m_uses.load() == 0) {
        // The pointers are cleared before the unload, so callers reading them without the lock see
        // null rather than addresses in unloaded code.
        Forget();
        m_library.Unload();
    }
}

krn::RefPtr<cv::vekex::IEnvironment> VekexLibrary::GetEnvironment(std::int32_t kind, const krn::WString &name,
                                                                  std::uint32_t version)
{
    return AdoptFromEntryPoint(kVekNotInitialized, m_entry.getEnvironment.load(), kind, name, version);
}

krn::RefPtr<cv::vekex::IContainer> VekexLibrary::CreateContainer()
{
    return AdoptFromEntryPoint(kVekNotInitialized, m_entry.createContainer.load());
}

void VekexLibrary::LoadAndResolve()
{
    // Pointers from before are cleared so that a failed load leaves IsResolved false. The old
    // failure text is cleared so that a success leaves LoadFailure empty.
    Forget();
    m_loadFailure.clear();
    if (!m_library.Load(ProductLibraryPath(kRegistryKey, kFileName))) {
        m_loadFailure =
            ProductLibraryFailure(u"the data-store library", kRegistryKey, kFileName, m_library.LoadError());
        return;
    }
    using namespace cv::vekex;
    const auto init = m_library.Resolve<PFN_Init>("Init");
    const auto cleanup = m_library.Resolve<PFN_Cleanup>("Cleanup");
    const auto getEnvironment = m_library.Resolve<PFN_vekGetEnvironment>("vekGetEnvironment");
    const auto createContainer = m_library.Resolve<PFN_vekCreateContainer>("vekCreateContainer");
    const auto createInstList = m_library.Resolve<PFN_vekCreateInstList>("vekCreateInstList");
    const auto createContainerList = m_library.Resolve<PFN_vekCreateContainerList>("vekCreateContainerList");
    // All six entry points are required. When any one is missing the library is unloaded again, so
    // a partial set is never stored.
    if (!init || !cleanup || !getEnvironment || !createContainer || !createInstList || !createContainerList) {
        m_library.Unload();
        m_loadFailure = ProductLibraryFailure(u"the data-store library", kRegistryKey, kFileName,
                                              "it lacks one of the entry points Init, Cleanup, vekGetEnvironment, "
                                              "vekCreateContainer, vekCreateInstList, vekCreateContainerList");
        return;
    }
    // The pointers are stored only once every required one has resolved. getEnvironment, which
    // IsResolved tests, is among them.
    m_entry.init = init;
    m_entry.cleanup = cleanup;
    m_entry.getEnvironment = getEnvironment;
    m_entry.createContainer = createContainer;
    m_entry.createInstList = createInstList;
    m_entry.createContainerList = createContainerList;
    // This entry point is optional and may stay null.
    m_entry.lastErrorText = m_library.Resolve<PFN_vekGetLastErrorText>("vekGetLastErrorText");
}

std::u16string VekexLibrary::LoadFailure()
{
    const std::lock_guard lock(m_loadLock);
    if (IsResolved())
        return {};
    // With no use held and no failure recorded, either no load was tried or the last use has
    // unloaded the library; both cases get this fixed text.
    if (m_uses.load() == 0 && m_loadFailure.empty())
        return u"the data-store library is not loaded: the host has not called Init";
    return m_loadFailure;
}

std::u16string VekexLibrary::LastErrorText() const
{
    const auto lastErrorText = m_entry.lastErrorText.load();
    if (!lastErrorText)
        return {};
    krn::WString text;
    lastErrorText(&text);
    return std::u16string(text.view());
}

void VekexLibrary::Forget()
{
    m_entry.init = nullptr;
    m_entry.cleanup = nullptr;
    m_entry.getEnvironment = nullptr;
    m_entry.createContainer = nullptr;
    m_entry.createInstList = nullptr;
    m_entry.createContainerList = nullptr;
    m_entry.lastErrorText = nullptr;
}

VekexLibrary &Vekex()
{
    // A function-local static is built on the first call, once even when the first calls are
    // concurrent, and is shared by every caller in the module.
    static VekexLibrary binding;
    return binding;
}

} // namespace cv::vek::rovo::serverlibs
