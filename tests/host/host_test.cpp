// A host that knows the module only through the public headers and dlopen.

#include "sorvik/serverdialogsexports.h"
#include "sorvik/serverdialogsextras.h"
#include "sorvik/vekexception.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

// Probes with RTLD_NOLOAD, which returns a handle only when this exact file from REFERENCE_LIB_DIR
// is already in the process and never loads it. The dlclose gives back the reference that a
// successful probe adds, so the probe itself keeps nothing loaded.
bool IsLoaded(const char *file)
{
    void *handle = ::dlopen((std::string(REFERENCE_LIB_DIR "/") + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

// Each test gets its own temporary store, and CORVANE_SORVIK_STORE points at it. m_storeEnv is
// declared after m_store, so it is constructed after it and can read its path. The module is
// opened once for the whole suite with RTLD_LOCAL, so its symbols are not used to resolve other
// libraries.
class Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_module = ::dlopen(SERVERDIALOGS_PATH, RTLD_NOW | RTLD_LOCAL); }
    static void TearDownTestSuite() { ::dlclose(s_module); }
    // Runs before every test, so each test stops with dlerror's text when the suite-wide dlopen
    // failed.
    void SetUp() override { ASSERT_NE(s_module, nullptr) << ::dlerror(); }

    template <typename Function>
    static Function Export(const char *name)
    {
        // A missing symbol is recorded as a failure that names it, and the null pointer is still
        // handed back to the caller.
        const auto function = reinterpret_cast<Function>(::dlsym(s_module, name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }
    static IServerDialogs *Create(const char16_t *connection, std::int32_t *status)
    {
        // The connection text and the status pointer go through unchanged; the middle argument is
        // always 0 here.
        return Export<PFN_sorvikCreateServerDialogs>("sorvikCreateServerDialogs")(connection, 0, status);
    }
    static void Init() { Export<PFN_ServerDialogsInit>("Init")(); }
    static void Cleanup() { Export<PFN_ServerDialogsCleanup>("Cleanup")(); }

    testsupport::TempDir m_store;
    testsupport::ScopedEnv m_storeEnv{"CORVANE_SORVIK_STORE", m_store.path().string()};
    static inline void *s_module = nullptr;
};

TEST_F(Host, FixedExportsAnswerWhateverTheState)
{
    // The comma expression runs Init() after each pass. The pass with started=0 runs before any
    // Init, and the pass with started=1 runs after one Init. The final ++started makes 2 and calls
    // Init a second time, so the two Cleanup calls below balance both Inits.
    for (int started = 0; started < 2; ++started, Init()) {
        EXPECT_EQ(Export<PFN_GetVersionNumber>("GetVersionNumber")(), 75504568u);
        for (const char *name : {"InitESK", "InitESK2", "InitESKWithAdaptor", "InitESKWithAdaptor2"})
            EXPECT_EQ(Export<PFN_InitESK>(name)(), 2) << name;
    }
    Cleanup();
    Cleanup();
    // These exports have no result to check; the test only requires that they return whatever the
    // state.
    Export<PFN_ExportLocalSorvik>("ExportLocalSorvik")();
    Export<PFN_ExportLocalSorvik>("ExportLocalFederation")();
    Export<PFN_ExportLocalSorvikFromASAMDlg>("ExportLocalSorvikFromASAMDlg")(
        nullptr, nullptr, nullptr, nullptr, cv::krn::WString(u"a text with storage of its own"));
    // The pointer holds its own address, so the test can see that the failing call writes nullptr
    // instead of leaving the old value.
    void *object = &object;
    EXPECT_EQ(Export<PFN_DllGetClassObject>("DllGetClassObject")(IID_IServerDialogs, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(Host, CreationAndTheServiceInterface)
{
    // With no status pointer, nothing is created. A negative status passed in also blocks creation
    // and keeps its value. A null connection sets status to -1007.
    EXPECT_EQ(Create(u"", nullptr), nullptr);
    std::int32_t status = -3;
    EXPECT_EQ(Create(u"", &status), nullptr);
    EXPECT_EQ(status, -3) << "a negative status stays untouched";
    status = 0;
    EXPECT_EQ(Create(nullptr, &status), nullptr);
    EXPECT_EQ(status, -1007);

    // DllCanUnloadNow gives S_OK while no service object is alive and S_FALSE while one is.
    const auto canUnload = Export<PFN_DllCanUnloadNow>("DllCanUnloadNow");
    EXPECT_EQ(canUnload(), S_OK);
    status = 0;
    IServerDialogs *service = Create(u"", &status);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(canUnload(), S_FALSE) << "a service object is alive";

    void *object = &object;
    // Only IID_IServerDialogs is answered; asking for IID_IUnknown fails and nulls the out
    // pointer.
    EXPECT_EQ(service->QueryInterface(IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(service->QueryInterface(IID_IServerDialogs, &object), S_OK);
    EXPECT_EQ(object, service);
    // Reference count trace: Create leaves 1 and QueryInterface makes it 2. The first Release
    // leaves 1, and the second reaches 0, after which the module may unload again.
    EXPECT_EQ(service->Release(), 1u) << "QueryInterface took a reference";
    EXPECT_EQ(service->GetInterfaceRevision(), 2);
    EXPECT_EQ(service->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(Host, InitAndCleanupBalanceTheLibraryLoads)
{
    // Precondition: neither reference library is in the process yet. Init loads both, and the
    // loads are counted, so two Inits need two Cleanups before the libraries go away.
    ASSERT_FALSE(IsLoaded("libvekex.so") || IsLoaded("librovoApi.so"));
    Init();
    Init();
    Cleanup();
    EXPECT_TRUE(IsLoaded("libvekex.so") && IsLoaded("librovoApi.so")) << "one Init is still open";
    Cleanup();
    EXPECT_FALSE(IsLoaded("libvekex.so"));
    EXPECT_FALSE(IsLoaded("librovoApi.so"));

    Cleanup(); // unmatched: must not make the next Init look like a later one
    // After that extra Cleanup, one Init must load the libraries again and one Cleanup must unload
    // them, so the count has not gone below zero.
    Init();
    EXPECT_TRUE(IsLoaded("librovoApi.so"));
    Cleanup();
    EXPECT_FALSE(IsLoaded("librovoApi.so"));
}

// The defaults are non-zero, so a test can tell that the error query wrote kind and code.
struct LastError
{
    std::int32_t kind = -1;
    std::int32_t code = 1;
    std::u16string text;
};

TEST_F(Host, ModuleExceptionsArriveAsTheSharedExceptionTypeWithTheirReasonBeside)
{
    const auto lastError = Export<PFN_sorvikGetLastErrorText>("sorvikGetLastErrorText");
    // Two-call protocol. The first call passes no buffer and asks only for the length (without
    // terminator), the code and the kind. The second call fills length+1 units, terminator
    // included, and the final resize drops it. A 10-character reason gives length 10 and an
    // 11-unit buffer.
    const auto last = [&] {
        LastError error;
        std::uint32_t length = 0;
        error.kind = lastError(nullptr, 0, &length, &error.code);
        error.text.resize(length + 1);
        lastError(error.text.data(), length + 1, nullptr, nullptr);
        error.text.resize(length);
        return error;
    };
    std::int32_t status = 0;
    IServerDialogs *local = Create(u"", &status);
    // The malformed connection text still yields an object; it fails only when an operation uses
    // it after Init.
    IServerDialogs *broken = Create(u"<Name>unclosed", &status);
    cv::krn::WString path(u"/data");
    try {
        // Before Init the operation throws -1006, and the reason is then readable through
        // sorvikGetLastErrorText.
        local->RemoveSearchArea(path);
        ADD_FAILURE() << "no exception";
    } catch (const cv::vek::Exception &e) {
        EXPECT_EQ(e.Code(), -1006) << "without Init there is no data-store library";
    }
    LastError error = last();
    EXPECT_EQ(error.kind, kSorvikFailed);
    EXPECT_EQ(error.code, -1006);
    EXPECT_EQ(error.text, u"the data-store library is not loaded: the host has not called Init");
    Init();
    try {
        // After Init, the malformed connection makes the library fail with -21005. The exception
        // keeps an empty message, and the reason is only in the last-error record.
        broken->EditSearchArea(path, 0);
        ADD_FAILURE() << "no exception";
    } catch (const cv::vek::Exception &e) {
        EXPECT_EQ(e.Code(), -21005) << "the library's status, unchanged";
        EXPECT_TRUE(e.Message().empty()) << "the exception itself stays as it was";
    }
    error = last();
    EXPECT_EQ(error.code, -21005);
    EXPECT_NE(error.text.find(u"<Name> has no end tag"), std::u16string::npos)
        << std::string(error.text.begin(), error.text.end());

    // There are five units, all 'x', but a capacity of 4 is passed. The call writes 3 characters
    // and a terminator, leaves cut[4] untouched, and still reports the full length. It still
    // returns kSorvikFailed because the record comes from the failed call.
    char16_t cut[5] = {u'x', u'x', u'x', u'x', u'x'};
    std::uint32_t length = 0;
    EXPECT_EQ(lastError(cut, 4, &length, nullptr), kSorvikFailed);
    EXPECT_EQ(std::u16string(cut), error.text.substr(0, 3)) << "cut to the buffer, with its terminator";
    EXPECT_EQ(cut[4], u'x');
    EXPECT_EQ(length, error.text.size());

    // A plain non-exception result such as 3 still resets the record to no failure, code 0 and
    // empty text.
    EXPECT_EQ(local->RemoveSearchArea(path), 3) << "not a search area";
    error = last();
    EXPECT_EQ(error.kind, kSorvikNoFailure) << "every operation starts with a clean record";
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(error.text.empty());
    Cleanup();
    broken->Release();
    local->Release();
}

TEST_F(Host, FilesCarriedForTheHost)
{
    const auto get = Export<PFN_sorvikGetHostResource>("sorvikGetHostResource");
    std::uint32_t size = 7;
    // Size starts at 7, so the test sees that a name outside the carried files gives null and sets
    // size to 0.
    EXPECT_EQ(get("../secret.xml", &size), nullptr);
    EXPECT_EQ(size, 0u);
    for (const char *name : {"unitcatalogue.xml", "queryproxy-files.xml", "queryproxy-measurements.xml"}) {
        const auto *bytes = static_cast<const char *>(get(name, &size));
        ASSERT_NE(bytes, nullptr) << name;
        const std::string text(bytes, size);
        EXPECT_EQ(text.rfind("<?xml", 0), 0u) << name;
        // A null size pointer is accepted, and the same name returns the same pointer each time.
        EXPECT_EQ(get(name, nullptr), bytes) << "the same bytes for the module's life";
    }
    const auto *catalogue = static_cast<const char *>(get("unitcatalogue.xml", &size));
    const std::string units(catalogue, size);
    // Spot checks of content: a unit with factor and offset, and a unit set.
    EXPECT_NE(units.find("<unit name=\"degC\" factor=\"1\" offset=\"273.15\"/>"), std::string::npos);
    EXPECT_NE(units.find("<unitset name=\"SI\">"), std::string::npos);
}

} // namespace
