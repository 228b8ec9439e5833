// The functions libServerDialogs.so exports; everything else stays hidden.

#include "entry/dialoggallery.h"
#include "entry/errors/lasterror.h"
#include "entry/module.h"
#include "entry/serverdialogsapp.h"
#include "resources/hostresources.h"
#include "serverlibs/opensorvik.h"
#include "sorvik/serverdialogsexports.h"
#include "sorvik/serverdialogsextras.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <map>
#include <mutex>

#include <utility>

namespace {

using namespace cv::vek::rovo;

// Starts the application object when the module is loaded and ends it when
// the module is unloaded.
struct ModuleInstance
{
    // Being a global, the instance runs InitInstance when the module's globals are constructed and
    // ExitInstance when they are destroyed.
    ModuleInstance() { TheApp().InitInstance(); }
    ~ModuleInstance() { TheApp().ExitInstance(); }
    ModuleInstance(const ModuleInstance &) = delete;
    ModuleInstance &operator=(const ModuleInstance &) = delete;
} g_moduleInstance;

constexpr std::int32_t kInitEskResult = 2;

// The host reads the kind returned by sorvikGetLastErrorText as a plain integer, so these enum
// values must stay equal to the exported constants.
static_assert(std::int32_t(cv::vek::FailureKind::Failed) == kSorvikFailed &&
              std::int32_t(cv::vek::FailureKind::ErrorMode) == kSorvikErrorMode);

} // namespace

extern "C" {

IServerDialogs *sorvikCreateServerDialogs(const char16_t *connection, std::uint32_t serverMode,
                                          std::int32_t *status)
{
    // Hands the module's service UI and Sorvik opener to the factory; failures are reported
    // through status.
    return CreateServerDialogs(connection, serverMode, status, ModuleServiceUi(), serverlibs::ModuleSorvikOpener());
}

void Init(void)
{
    Module().Init();
}

void Cleanup(void)
{
    Module().Cleanup();
}

std::uint32_t GetVersionNumber(void)
{
    return serverlibs::kModuleVersion;
}

// All four InitESK entry points return the same fixed kInitEskResult and do nothing else.
std::int32_t InitESK(void)
{
    return kInitEskResult;
}

std::int32_t InitESK2(void)
{
    return kInitEskResult;
}

std::int32_t InitESKWithAdaptor(void)
{
    return kInitEskResult;
}

std::int32_t InitESKWithAdaptor2(void)
{
    return kInitEskResult;
}

void ExportLocalSorvik(void) {}

void ExportLocalFederation(void) {}

// Moving the argument into a local frees its storage when this function returns.
void ExportLocalSorvikFromASAMDlg(void *, void *, void *, void *, cv::krn::WString text)
{
    // The storage goes now; the caller still destroys the (then empty) argument.
    const cv::krn::WString released(std::move(text));
}

HRESULT DllCanUnloadNow(void)
{
    return CanUnloadNow();
}

// Clears the out-pointer when one is given and always reports that no class is available.
HRESULT DllGetClassObject(REFCLSID, REFIID, void **object)
{
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

const void *sorvikGetHostResource(const char *name, std::uint32_t *size)
{
    if (size)
        *size = 0;
    if (!name)
        return nullptr;
    // Kept for the module's life: the host holds on to the pointer.
    static std::mutex lock;
    // Bytes are cached by name, so the returned pointer stays valid while the map keeps the entry;
    // the mutex guards the map across threads. An empty resource is not cached and yields null
    // with size 0.
    static std::map<QString, QByteArray> loaded;
    const std::lock_guard<std::mutex> guard(lock);
    const QString key = QString::fromUtf8(name);
    auto found = loaded.find(key);
    if (found == loaded.end()) {
        QByteArray bytes = resources::HostResource(key);
        if (bytes.isEmpty())
            return nullptr;
        found = loaded.emplace(key, std::move(bytes)).first;
    }
    if (size)
        *size = std::uint32_t(found->second.size());
    return found->second.constData();
}

std::int32_t sorvikRenderDialogs(const char16_t *folder, const LOGFONTW *font)
{
    // Returns -1 without a folder, without an application or when no picture was written;
    // otherwise it returns the number of files.
    if (!folder || !TheApp().EnsureApplication())
        return -1;
    const QStringList written = RenderDialogGallery(QString::fromUtf16(folder), font);
    return written.isEmpty() ? -1 : std::int32_t(written.size());
}

std::int32_t sorvikGetLastErrorText(char16_t *buffer, std::uint32_t capacity, std::uint32_t *length, std::int32_t *code)
{
    const cv::vek::FailureReport &report = cv::vek::LastFailure();
    const std::u16string &text = report.text;
    if (buffer && capacity > 0) {
        // Copies at most capacity - 1 characters and always ends with a nul. Ten characters into
        // capacity 4 give 3 characters, while length still reports 10 so the caller can retry with
        // a larger buffer.
        const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
        std::copy_n(text.data(), copied, buffer);
        buffer[copied] = u'\0';
    }
    if (length)
        *length = std::uint32_t(text.size());
    if (code)
        *code = report.code;
    return std::int32_t(report.kind);
}

} // extern "C"
