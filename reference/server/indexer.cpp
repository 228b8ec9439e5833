/*
 * Schedules indexing passes on a thread of its own. TakeUp hands in the plan and settings and may
 * make a pass due. The thread, in Run, works out when a pass is due: at once, after the idle time
 * following a request or the last relevant change, or at the next scheduled run. It runs that pass
 * with m_lock released, and otherwise waits in poll on an eventfd (m_wake) and an inotify
 * descriptor (m_notify). With the change trigger on, each pass adds watches on the folders it
 * walks. Watch events restart the idle time and may request a pass. Stop and AbortPass set flags
 * under m_lock and wake the thread, and the pass checks those flags through its hooks.
 */
#include "reference/server/indexer.h"

#include "reference/libsupport/refobject.h"
#include "reference/server/schedule.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace sorvik::server {

namespace {

// IN_ONLYDIR makes adding a watch fail for anything that is not a folder.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The trigger events of the configuration (1 create, 2 modify, 4 delete,
// 8 rename) as inotify events.
std::uint32_t TriggeringEvents(std::int32_t events)
{
    // Overflow always triggers, since the events it stands for are lost.
    std::uint32_t mask = IN_Q_OVERFLOW;
    if (events & 1)
        mask |= IN_CREATE;
    if (events & 2)
        mask |= IN_CLOSE_WRITE | IN_MODIFY;
    if (events & 4)
        mask |= IN_DELETE | IN_DELETE_SELF;
    if (events & 8)
        mask |= IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF;
    return mask;
}

void Report(const std::string &text)
{
    std::fprintf(stderr, "Sorvik: %s\n", text.c_str());
}

// Reading an eventfd takes its whole counter back to zero. The descriptor is non-blocking, so the
// call returns at once when nothing is pending.
void Drain(int eventFd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(eventFd, &count, sizeof count);
}

} // namespace

IndexerSettings IndexerSettingsOf(const rovo::Settings &settings)
{
    IndexerSettings indexer;
    indexer.idleTime = std::chrono::seconds(settings.idleTime);
    indexer.fileTimeout = std::chrono::milliseconds(settings.fileTimeout);
    // Only the value 1 turns the change trigger on.
    indexer.changeTrigger = settings.changeTrigger == 1;
    indexer.triggerEvents = settings.triggerEvents;
    indexer.scheduleKind = settings.scheduleKind;
    indexer.scheduleTime = settings.scheduleTime;
    return indexer;
}

Indexer::Indexer(IndexStatus &status, std::optional<std::chrono::seconds> idleOverride)
    : m_records(status), m_idleOverride(idleOverride)
{
    // Both descriptors are non-blocking, which lets Drain, TakeEvents and DropWatches read until
    // nothing is left without blocking.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_wake < 0 || m_notify < 0)
        throw std::runtime_error("cannot create the indexer's events");
}

Indexer::~Indexer()
{
    // The thread is stopped and joined before its descriptors are closed.
    Stop();
    ::close(m_notify);
    ::close(m_wake);
}

void Indexer::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void Indexer::Stop()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    // The wake breaks the thread out of poll so that it sees m_stopping.
    Wake();
    if (m_thread.joinable())
        m_thread.join();
}

void Indexer::Wake()
{
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter. Several wakes before a Drain count as one.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

// The caller holds m_lock. A later request moves m_requestedAt forward, which restarts the idle
// wait.
void Indexer::RequestLocked(Clock::time_point now)
{
    m_pending = true;
    m_requestedAt = now;
}

void Indexer::TakeUp(IndexPlan plan, const IndexerSettings &settings, Request request)
{
    const auto now = Clock::now();
    bool first;
    {
        std::lock_guard guard(m_lock);
        first = !m_configured;
    }
    // Outside the lock: it reads the index.
    const auto last = first ? m_records.Last() : std::nullopt;
    {
        std::lock_guard guard(m_lock);
        bool due = request != Request::None;
        if (!m_configured) {
            // A missing or outdated index, or a schedule missed while the
            // server did not run; with the change trigger on, a walk sets
            // the watches.
            const auto missed = last ? NextScheduledRun(settings.scheduleKind, settings.scheduleTime,
                                                        QDateTime::fromMSecsSinceEpoch(last->endedMs, Qt::UTC))
                                     : std::nullopt;
            // On the first call a pass is due if one was asked for, if no record exists, if the
            // plan's fingerprint differs, if the change trigger is on, or if a scheduled run fell
            // after the last pass ended.
            due = due || !last || last->planFingerprint != plan.Fingerprint() || settings.changeTrigger ||
                  (missed && *missed <= QDateTime::currentDateTimeUtc());
        } else {
            const bool planChanged = !(plan == m_plan);
            // Turning the change trigger on makes a pass due, because watches are set only while
            // folders are walked.
            due = due || planChanged || (settings.changeTrigger && !m_settings.changeTrigger);
            // A changed plan aborts a running pass. RunPass clears m_abort when the next pass
            // starts.
            m_abort = m_abort || planChanged;
        }
        // The schedule times are compared in their formatted text.
        const bool scheduleChanged = !m_configured || settings.scheduleKind != m_settings.scheduleKind ||
                                     rovo::FormatTime(settings.scheduleTime) != rovo::FormatTime(m_settings.scheduleTime);
        m_plan = std::move(plan);
        m_settings = settings;
        // The override replaces the idle time in every new set of settings.
        if (m_idleOverride)
            m_settings.idleTime = *m_idleOverride;
        if (scheduleChanged)
            m_nextScheduled = NextScheduledRun(m_settings.scheduleKind, m_settings.scheduleTime,
                                               QDateTime::currentDateTimeUtc());
        m_configured = true;
        if (due)
            RequestLocked(now);
        // Whoever asked to index now was promised the index once the commit is through.
        if (request == Request::IndexNow)
            m_now = true;
    }
    // The thread wakes to work out the due time again with the new state.
    Wake();
}

void Indexer::AbortPass()
{
    {
        std::lock_guard guard(m_lock);
        m_abort = true;
    }
    Wake();
}

Indexer::State Indexer::GetState() const
{
    std::lock_guard guard(m_lock);
    State state;
    state.done = m_progress.done.load();
    state.total = m_progress.total.load();
    state.lastMs = m_progress.lastMs.load();
    state.passes = m_passes;
    state.running = m_running;
    state.pending = m_pending;
    return state;
}

std::optional<Indexer::Clock::time_point> Indexer::DueLocked(Clock::time_point now)
{
    // A passed schedule requests a pass, and the next run is computed from now, so several missed
    // runs make one request.
    if (m_nextScheduled && *m_nextScheduled <= QDateTime::currentDateTimeUtc()) {
        RequestLocked(now);
        m_nextScheduled =
            NextScheduledRun(m_settings.scheduleKind, m_settings.scheduleTime, QDateTime::currentDateTimeUtc());
    }
    if (!m_pending)
        return std::nullopt;
    if (m_now)
        return now;
    Clock::time_point quietSince = m_requestedAt;
    if (m_lastChange && *m_lastChange > quietSince)
        quietSince = *m_lastChange;
    // Requested at 10:00:00 with a change at 10:00:20 and 30 s idle time, the pass is due at
    // 10:00:50.
    return quietSince + m_settings.idleTime;
}

void Indexer::Run()
{
    std::unique_lock guard(m_lock);
    while (!m_stopping) {
        // With the change trigger off, every watch is dropped before anything else is done.
        if (!m_settings.changeTrigger && !m_watches.empty()) {
            guard.unlock();
            DropWatches(true);
            guard.lock();
            continue;
        }
        const auto now = Clock::now();
        std::optional<Clock::time_point> until = DueLocked(now);
        if (until && *until <= now) {
            // RunPass releases the lock for the pass and takes it back before it returns.
            RunPass(guard);
            continue;
        }
        if (m_nextScheduled) {
            // The wall-clock time of the scheduled run becomes a steady-clock point by its offset
            // from now.
            const auto scheduled =
                now + std::chrono::milliseconds(QDateTime::currentDateTimeUtc().msecsTo(*m_nextScheduled));
            if (!until || scheduled < *until)
                until = scheduled;
        }
        guard.unlock();
        // The wait runs without the lock, so TakeUp, Stop and GetState can proceed meanwhile.
        const bool changes = WaitForWork(until);
        if (changes)
            TakeEvents();
        guard.lock();
    }
}

// Waits for the wake event, a change in a watched folder, or until; true
// when the folders changed.
bool Indexer::WaitForWork(std::optional<Clock::time_point> until)
{
    // -1 makes poll wait without a limit when nothing is due or scheduled.
    int timeout = -1;
    if (until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        timeout = int(std::clamp<std::int64_t>(left, 0, 1 << 30));
    }
    pollfd waits[2] = {{m_wake, POLLIN, 0}, {m_notify, POLLIN, 0}};
    if (::poll(waits, 2, timeout) < 0 && errno != EINTR)
        throw std::runtime_error("the indexer cannot wait");
    // The wake is drained so that the next poll blocks again.
    if (waits[0].revents)
        Drain(m_wake);
    return waits[1].revents != 0;
}

// Reads the queued folder events; one that concerns a file some Parselet
// reads, or a folder, restarts the idle time and, with the change trigger
// on, makes indexing due.
void Indexer::TakeEvents()
{
    IndexPlan plan;
    std::uint32_t triggering;
    {
        std::lock_guard guard(m_lock);
        plan = m_plan;
        triggering = TriggeringEvents(m_settings.triggerEvents);
    }
    bool relevant = false;
    // The buffer is aligned because event records are read in place from it.
    alignas(inotify_event) char events[8192];
    ssize_t got;
    while ((got = ::read(m_notify, events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            // Each record is its header followed by len bytes of name.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // The kernel sends IN_IGNORED once a watch is gone, for example when its folder was
            // deleted, so its descriptor is forgotten.
            if (event->mask & IN_IGNORED)
                m_watches.erase(event->wd);
            if ((event->mask & triggering) == 0)
                continue;
            // Events on the watched folder itself carry no name.
            const std::string_view name = event->len ? std::string_view(event->name) : std::string_view();
            // Overflow, folder events and the loss of a watched folder always count. A file counts
            // only when the plan has a Parselet for its name.
            if (event->mask & (IN_Q_OVERFLOW | IN_ISDIR | IN_DELETE_SELF | IN_MOVE_SELF) || plan.ParseletFor(name))
                relevant = true;
        }
    }
    if (!relevant)
        return;
    std::lock_guard guard(m_lock);
    const auto now = Clock::now();
    // A relevant change restarts the idle time even with the change trigger off, which delays a
    // pending pass.
    m_lastChange = now;
    // A pass that is already pending keeps its m_requestedAt.
    if (m_settings.changeTrigger && !m_pending)
        RequestLocked(now);
}

bool Indexer::StopRequested()
{
    std::lock_guard guard(m_lock);
    return m_stopping || m_abort;
}

void Indexer::RunPass(std::unique_lock<std::mutex> &guard)
{
    // Everything is copied and the flags are cleared before unlocking, so a request that arrives
    // during the pass sets m_pending again and causes another pass.
    const IndexPlan plan = m_plan;
    const IndexerSettings settings = m_settings;
    m_pending = false;
    m_now = false;
    m_abort = false;
    m_running = true;
    m_lastChange.reset();
    guard.unlock();

    IndexPass::Hooks hooks;
    hooks.stopRequested = [this] { return StopRequested(); };
    hooks.interruption.wakeFd = m_wake;
    // A readable wake descriptor is drained before the flags are looked at.
    hooks.interruption.stopRequested = [this] {
        Drain(m_wake);
        return StopRequested();
    };
    if (settings.changeTrigger)
        hooks.walkedFolder = [this](const std::string &folder) { WatchFolder(folder); };
    m_walkedWatches.clear();

    PassSummary summary;
    try {
        summary = IndexPass(m_records, plan, settings.fileTimeout, std::move(hooks), m_progress).Run();
    } catch (const ref::Failure &failure) {
        Report("indexing failed: " + QString::fromStdU16String(failure.text).toStdString());
    } catch (const std::exception &failure) {
        Report(std::string("indexing failed: ") + failure.what());
    }
    if (summary.completed) {
        // After a completed walk, watches on folders the walk no longer reached are dropped.
        if (settings.changeTrigger)
            DropWatches(false);
        std::printf("indexed: %u files, %u read, %u indexed, %u timed out, %u failed, %u removed in %lld ms\n",
                    summary.files, summary.read, summary.indexed, summary.timedOut, summary.failed, summary.removed,
                    static_cast<long long>(summary.took.count()));
        std::fflush(stdout);
    } else {
        // An incomplete pass sets total to done, so the progress shows no work left.
        m_progress.total.store(m_progress.done.load());
    }

    guard.lock();
    m_running = false;
    if (summary.completed)
        ++m_passes;
}

void Indexer::WatchFolder(const std::string &folder)
{
    // Adding a watch to a folder that is already watched returns the same descriptor, which the
    // sets hold once.
    const int wd = ::inotify_add_watch(m_notify, folder.c_str(), kWatchMask);
    if (wd >= 0) {
        m_watches.insert(wd);
        m_walkedWatches.insert(wd);
    } else if (errno == ENOSPC && !m_watchesFull) {
        m_watchesFull = true;
        Report("no more folders can be watched (fs.inotify.max_user_watches): changes below " + folder +
               " are seen by the next indexing only");
    }
}

// Drops the watches of folders the last walk did not visit, or all.
void Indexer::DropWatches(bool all)
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (all || !m_walkedWatches.count(*it)) {
            ::inotify_rm_watch(m_notify, *it);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
    if (all) {
        // Events of the dropped watches mean nothing now.
        alignas(inotify_event) char events[4096];
        // Queued events are read and thrown away.
        while (::read(m_notify, events, sizeof events) > 0) {
        }
    }
}

} // namespace sorvik::server
