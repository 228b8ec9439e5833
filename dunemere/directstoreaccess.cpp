/*
 * Implements IDirectStoreAccess over a request/response channel to a Sorvik server on this
 * machine: statistics queries and index-status resets sent as numbered requests, plus a thread
 * that waits for the server to stop. Request builds each message from the server version, the
 * statistics category and a request code, exchanges it through m_requestor and decodes the reply
 * into a value and a text. Failures never leave Request; they are logged, kept in m_lastFailure
 * and turned into kFailure, false or no action. Each public query first checks the server version
 * so older servers are not sent requests they do not know. Instances are reference counted and
 * made only through the two Create functions at the end.
 */
#include "dunemere/directstoreaccess.h"

#include "dunemere/requesttransferdata.h"
#include "dunemere/responsetransferdata.h"
#include "dunemere/stopwaitthread.h"
#include "dunemere/tointmsgda.h"
#include "entry/errors/raiseerror.h"
#include "krn/exception/exception.h"
#include "krn/utf.h"
#include "sorvik/packedversion.h"
#include "sorvik/vekexception.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <vector>

namespace cv::vek::rovo::dunemere {

namespace {

constexpr std::uint32_t kStatisticsCategory = 5;
constexpr std::uint32_t kVerbosity = 5;

constexpr std::uint32_t kGetUserCount = 4001;
constexpr std::uint32_t kGetElementCount = 4002;
constexpr std::uint32_t kGetDiskIsFullCrawlStop = 4003;
constexpr std::uint32_t kGetFileviewsTimeouted = 4005;
constexpr std::uint32_t kGetFileviewsTimeoutedPerPlugIn = 4006;
constexpr std::uint32_t kResetIndexStatusTimeouted = 4007;
constexpr std::uint32_t kResetIndexStatusFailure = 4008;
constexpr std::uint32_t kResetIndexStatusNotMyFile = 4009;

// Major version 2 or later.
bool HasStatistics(std::uint32_t version)
{
    return sorvik::VersionMajor(version) >= 2;
}

// Any 2.0.x version.
bool IsTwoZero(std::uint32_t version)
{
    return sorvik::VersionMajor(version) == 2 && sorvik::VersionMinor(version) == 0;
}

// Empty pieces are dropped, so "a;;b;" with ';' gives "a" and "b", and an empty text gives none.
std::vector<std::u16string_view> SplitDroppingEmpty(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> pieces;
    while (!text.empty()) {
        const auto end = text.find(separator);
        const auto piece = text.substr(0, end);
        if (!piece.empty())
            pieces.push_back(piece);
        if (end == std::u16string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return pieces;
}

// Leading decimal digits as the C library reads them; what does not start
// with a digit counts 0.
std::uint32_t DecimalPrefix(std::u16string_view text)
{
    // Example: "12abc" gives 12 and "abc" gives 0. from_chars fails on an empty or out-of-range
    // digit string and leaves value at 0, so "99999999999" also gives 0.
    std::string digits;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        digits += char(c);
    }
    std::uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

} // namespace

// Fills names and counts from entries of the form name$count. Example: "pdf$3;;doc$x7;bad" with
// total 3 and capacity 5 gives entries "pdf$3", "doc$x7" and "bad"; filled is 3, so names[0]
// becomes "pdf" with count 3, names[1] "doc" with count 0, and entry 2 has no '$' pair, so
// counts[2] is 0 and names[2] is left unchanged.
void SpreadPerPlugInText(std::u16string_view text, std::uint32_t total, std::uint32_t capacity,
                         std::u16string *names, std::uint32_t *counts)
{
    const auto entries = SplitDroppingEmpty(text, u';');
    // Entries the text does not hold are left as they were.
    const std::size_t filled = std::min<std::size_t>({total, capacity, entries.size()});
    for (std::size_t i = 0; i < filled; ++i) {
        const auto pieces = SplitDroppingEmpty(entries[i], u'$');
        if (pieces.size() == 2) {
            names[i] = std::u16string(pieces[0]);
            counts[i] = DecimalPrefix(pieces[1]);
        } else {
            counts[i] = 0;
        }
    }
}

std::u16string CDirectStoreAccess::SettingsText(std::u16string_view portName)
{
    // The server is always localhost; only the port name varies.
    std::u16string text = u"<server>localhost</server><portname>";
    text += portName;
    text += u"</portname>";
    return text;
}

std::u16string CDirectStoreAccess::SettingsText(std::u16string_view portName, std::u16string_view identification,
                                                std::u16string_view secretKey)
{
    std::u16string text = SettingsText(portName);
    text += u"<clientidentificationstring>";
    text += identification;
    text += u"</clientidentificationstring><clientidentificationsecretkey>";
    text += secretKey;
    text += u"</clientidentificationsecretkey>";
    return text;
}

CDirectStoreAccess::CDirectStoreAccess(std::u16string_view portName, std::uint32_t flag, std::u16string settings)
    : m_portName(portName), m_flag(flag), m_settings(std::move(settings)), m_log({}, 0),
      m_config(m_settings, m_log), m_requestor(m_config, m_log)
{
    m_log.SetOutputFlags(0);
}

CDirectStoreAccess::~CDirectStoreAccess()
{
    // The stop-wait thread is released before the connection is closed.
    if (m_stopWait)
        m_stopWait->Release();
    m_requestor.Disconnect();
}

HRESULT CDirectStoreAccess::QueryInterface(REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IDirectStoreAccess || iid == IID_IUnknown) {
        *object = static_cast<IDirectStoreAccess *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CDirectStoreAccess::AddRef()
{
    return ++m_refs;
}

ULONG CDirectStoreAccess::Release()
{
    // The remaining count is kept in a local because after delete this no member may be read.
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

std::optional<CDirectStoreAccess::Answer> CDirectStoreAccess::Request(const char *name, std::uint32_t code,
                                                                      std::uint32_t argumentWord,
                                                                      std::uint32_t argument)
{
    try {
        // argumentWord selects which argument slot carries argument, e.g. word 2 for
        // GetElementCount's kind.
        tRequestTransferData request(Version(), kStatisticsCategory, code);
        request.Arguments()[argumentWord] = argument;
        m_log.Info(__FILE__, __LINE__, kVerbosity) << "SKCP:     " << name << " request";
        const krn::ByteBuffer response = m_requestor.Exchange(m_config.GetReceiveTimeout(), request);
        const tResponseTransferData answer(response);
        // A success clears the previous failure text, so m_lastFailure describes only the latest
        // request.
        m_lastFailure.clear();
        return Answer{answer.Value(), answer.Text()};
    } catch (const DataCache::ToIntMsgDa &error) {
        NoteFailure(error.Message());
    } catch (DataCache::cErrCodeDa code) {
        // The code number is written in decimal, e.g. code 5 gives "Permission denied! (5)".
        NoteFailure(u"Permission denied! (" + krn::ToUtf16(std::to_string(std::uint32_t(code))) + u")");
    } catch (const Exception &error) {
        NoteFailure(error.Message().view());
    } catch (const krn::exception::Exception &error) {
        // A response that does not decode is as good as none.
        NoteFailure(krn::ToUtf16(error.what()));
    } catch (const std::bad_alloc &) {
        NoteFailure(u"out of memory");
    }
    return std::nullopt;
}

// Swallows bad_alloc so that calling it from the catch handlers in Request cannot throw a new
// exception.
void CDirectStoreAccess::NoteFailure(std::u16string_view text) noexcept
{
    try {
        m_lastFailure = text;
        m_log.Error(__FILE__, __LINE__) << text;
    } catch (const std::bad_alloc &) {
    }
}

std::uint32_t CDirectStoreAccess::GetUserCount(std::uint32_t argument)
{
    const auto answer = Request("GetUserCount", kGetUserCount, 0, argument);
    // kFailure stands for both a failed request and no answer.
    return answer ? answer->value : kFailure;
}

std::uint32_t CDirectStoreAccess::GetElementCount(std::uint32_t kind)
{
    const auto answer = Request("GetElementCount", kGetElementCount, 2, kind);
    return answer ? answer->value : kFailure;
}

bool CDirectStoreAccess::GetDiskIsFullCrawlStop()
{
    // Servers before version 2 are not asked, and a failed request also gives false, so false
    // cannot tell "not stopped" from "unknown".
    if (!HasStatistics(Version()))
        return false;
    const auto answer = Request("GetDiskIsFullCrawlStop", kGetDiskIsFullCrawlStop);
    return answer && answer->value != 0;
}

std::uint32_t CDirectStoreAccess::GetFileviewsTimeouted()
{
    if (!HasStatistics(Version()))
        return kFailure;
    const auto answer = Request("GetFileviewsTimeouted", kGetFileviewsTimeouted);
    return answer ? answer->value : kFailure;
}

void CDirectStoreAccess::GetFileviewsTimeoutedPerPlugIn(std::uint32_t capacity, std::u16string *names,
                                                        std::uint32_t *counts, std::uint32_t *total)
{
    // With capacity above 0, null arrays end the call without a request; capacity 0 asks only for
    // the total.
    if (!HasStatistics(Version()) || (capacity > 0 && (!names || !counts)))
        return;
    const auto answer = Request("GetFileviewsTimeoutedPerPlugIn", kGetFileviewsTimeoutedPerPlugIn, 0, capacity);
    if (!answer)
        return;
    if (total)
        *total = answer->value;
    // The reply value serves both as *total and as the number of entries SpreadPerPlugInText may
    // fill.
    if (capacity > 0)
        SpreadPerPlugInText(answer->text, answer->value, capacity, names, counts);
}

void CDirectStoreAccess::ResetIndexStatusTimeouted()
{
    const std::uint32_t version = Version();
    // Only servers from 2.0.0 up to but not including 3.2.0 are asked, e.g. 3.1 is asked and 3.2.0
    // is not. The reply is ignored; a failure shows only in m_lastFailure and the log.
    if (version >= sorvik::PackVersion(2, 0, 0) && version < sorvik::PackVersion(3, 2, 0))
        Request("ResetIndexStatusTimeouted", kResetIndexStatusTimeouted);
}

void CDirectStoreAccess::ResetIndexStatusFailure()
{
    if (HasStatistics(Version()))
        Request("ResetIndexStatusFailure", kResetIndexStatusFailure);
}

void CDirectStoreAccess::ResetIndexStatusNotMyFile()
{
    const std::uint32_t version = Version();
    // Version 2 and later except any 2.0.x, e.g. 2.1 is asked while 1.9 and 2.0.3 are not.
    if (HasStatistics(version) && !IsTwoZero(version))
        Request("ResetIndexStatusNotMyFile", kResetIndexStatusNotMyFile);
}

void CDirectStoreAccess::StartStopWaitThread(IServerStoppedCallback *callback)
{
    CStopWaitThread *next = nullptr;
    try {
        // If allocation fails, next stays null, so the old thread is still released and m_stopWait
        // ends up empty.
        next = new CStopWaitThread(m_portName, callback);
    } catch (const std::bad_alloc &) {
    }
    // The previous thread's end is awaited here: it has called back, or
    // calls back when the instance ends.
    if (m_stopWait)
        m_stopWait->Release();
    m_stopWait = next;
}

namespace {

// Out of memory and the two connection failures become RaiseError calls with their own codes; any
// other exception type passes through to the caller.
IDirectStoreAccess *Create(std::u16string_view portName, std::uint32_t flag, std::u16string settings)
{
    IDirectStoreAccess *access = nullptr;
    try {
        access = new CDirectStoreAccess(portName, flag, std::move(settings));
    } catch (const std::bad_alloc &) {
        RaiseError(u"out of memory", -800, {}, __LINE__);
    } catch (const DataCache::ToIntMsgDa &) {
        RaiseError(u"cannot connect to Sorvik", -1333, {}, __LINE__);
    } catch (DataCache::cErrCodeDa) {
        RaiseError(u"cannot connect to Sorvik", -1333, {}, __LINE__);
    }
    if (!access)
        RaiseError(u"should never be here", -1001, {}, __LINE__);
    return access;
}

} // namespace

IDirectStoreAccess *CreateDirectStoreAccess(std::u16string_view portName, std::uint32_t flag)
{
    return Create(portName, flag, CDirectStoreAccess::SettingsText(portName));
}

IDirectStoreAccess *CreateDirectStoreAccessWithIdentification(std::u16string_view portName, std::uint32_t flag,
                                                              std::u16string_view identification,
                                                              std::u16string_view secretKey)
{
    std::u16string settings = CDirectStoreAccess::SettingsText(portName, identification, secretKey);
    return Create(portName, flag, std::move(settings));
}

} // namespace cv::vek::rovo::dunemere
