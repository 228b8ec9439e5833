/*
 * Runs one indexing pass. Run walks every search area of the plan into a list of candidate files
 * and compares each with what the records already hold. It reads the new or changed ones through
 * their Parselet's reader under a per-file deadline and writes the outcomes in batches. The pass
 * ends with the paths no longer found and a completion mark carrying the plan's fingerprint. The
 * progress counters are atomics that others read while the pass runs, and a stop request, checked
 * between areas and between files, ends the pass early without marking it complete.
 */
#include "reference/server/indexpass.h"


#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace sorvik::server {

namespace {

using Clock = std::chrono::steady_clock;

// A batch is written when it is this large or this old.
constexpr std::size_t kBatchFiles = 2048;
constexpr auto kBatchAge = std::chrono::milliseconds(500);

// Wall-clock milliseconds since 1970, the unit of the progress time and the completion stamp; the
// steady clock serves only for durations.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Combines seconds and nanoseconds of the modification time into one count, e.g. 1 s and 250 ns
// give 1000000250.
std::int64_t ModifiedNs(const struct stat &info)
{
    return std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Owns an open directory stream and closes it when it goes out of scope, so every early continue
// in the walk releases it; a failed open leaves it false.
class Directory
{
public:
    explicit Directory(const std::string &path) : m_dir(::opendir(path.c_str())) {}
    ~Directory()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    Directory(const Directory &) = delete;
    Directory &operator=(const Directory &) = delete;

    explicit operator bool() const { return m_dir != nullptr; }
    dirent *Next() { return ::readdir(m_dir); }
    // The descriptor lets fstatat look up an entry relative to this directory, without building
    // its full path.
    int Fd() const { return ::dirfd(m_dir); }

private:
    DIR *m_dir;
};

} // namespace

IndexPass::IndexPass(IndexRecords &records, const IndexPlan &plan, std::chrono::milliseconds fileTimeout, Hooks hooks,
                     IndexProgress &progress)
    : m_records(records), m_plan(plan), m_fileTimeout(fileTimeout), m_hooks(std::move(hooks)), m_progress(progress)
{
}

PassSummary IndexPass::Run()
{
    const auto started = Clock::now();
    PassSummary summary;
    // The counters differ from the start of the pass to its end.
    m_progress.total.store(m_progress.done.load() + 1);
    m_progress.lastMs.store(NowMs());

    // Snapshot gives path to signature for every file the index holds; entries are erased as
    // candidates match them, so what remains after the loop is what has gone. The same epoch goes
    // with every Record and the Complete of this pass.
    m_known = m_records.Snapshot(m_epoch);
    std::unordered_map<std::string, FileSignature> &known = m_known;
    std::vector<Candidate> candidates;
    // A stop request during the walk ends the pass with an empty summary, before anything is
    // written.
    if (!Walk(candidates))
        return summary;
    summary.files = std::uint32_t(candidates.size());
    m_progress.done.store(0);
    // Total stays one above the candidate count until the end, so done never equals total while
    // the final flush and Complete are still to come; e.g. 40 candidates show 40 of 41 after the
    // loop.
    m_progress.total.store(std::uint32_t(candidates.size()) + 1);

    std::vector<FileOutcome> outcomes;
    auto flushed = Clock::now();
    for (const Candidate &candidate : candidates) {
        if (m_hooks.stopRequested && m_hooks.stopRequested())
            return summary;
        const auto found = known.find(candidate.path);
        const bool knew = found != known.end();
        // A file is current only when the walk stat'ed it (only known files are) and size, mtime
        // and Parselet all match its record; a new file is never current and is always read.
        const bool current = knew && candidate.stated && found->second == candidate.signature;
        // Erasing here leaves known holding only the paths the walk did not find.
        if (knew)
            known.erase(found);
        if (!current) {
            bool stopped = false;
            FileOutcome outcome = Read(candidate, stopped);
            outcome.known = knew;
            // A stop while reading drops the outcomes not yet flushed and leaves the pass
            // incomplete.
            if (stopped)
                return summary;
            ++summary.read;
            // Adds one to the counter that matches the outcome kind; Failed and any other kind go
            // to failed.
            ++(outcome.kind == FileOutcomeKind::Indexed    ? summary.indexed
               : outcome.kind == FileOutcomeKind::TimedOut ? summary.timedOut
                                                           : summary.failed);
            outcomes.push_back(std::move(outcome));
        }
        m_progress.done.fetch_add(1);
        m_progress.lastMs.store(NowMs());
        // Flushes when the batch reaches 2048 outcomes, or when at least one outcome waits and 500
        // ms have passed since the last flush; unchanged files add no outcome, so a run of them
        // flushes nothing.
        if (outcomes.size() >= kBatchFiles || (!outcomes.empty() && Clock::now() - flushed >= kBatchAge)) {
            if (!Flush(outcomes, {}))
                return summary;
            flushed = Clock::now();
        }
    }
    // What the walk did not find has gone from the search areas.
    std::vector<std::string> removed;
    removed.reserve(known.size());
    for (const auto &[path, signature] : known)
        removed.push_back(path);
    summary.removed = std::uint32_t(removed.size());
    // The last flush writes the remaining outcomes together with the removed paths, even when both
    // are empty.
    if (!Flush(outcomes, removed))
        return summary;
    // Only after Complete succeeds is the pass counted completed; otherwise completed stays false
    // and took stays zero.
    if (!m_records.Complete(m_epoch, m_plan.Fingerprint(), NowMs()))
        return summary;
    summary.completed = true;
    summary.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    // Done and total now agree, which shows the pass as finished.
    m_progress.total.store(m_progress.done.load());
    m_progress.lastMs.store(NowMs());
    return summary;
}

bool IndexPass::Walk(std::vector<Candidate> &candidates)
{
    // Areas are walked in plan order; a stop is checked only between areas, so an area once begun
    // is walked to its end.
    for (const IndexPlan::Area &area : m_plan.areas) {
        if (m_hooks.stopRequested && m_hooks.stopRequested())
            return false;
        WalkArea(area, candidates);
    }
    return true;
}

void IndexPass::WalkArea(const IndexPlan::Area &area, std::vector<Candidate> &candidates)
{
    // Depth-first with an explicit stack of folders, so deep trees do not grow the call stack.
    std::vector<std::string> folders{area.path};
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        Directory directory(folder);
        if (!directory)
            continue; // gone, or not readable: its files are not in the index
        if (m_hooks.walkedFolder)
            m_hooks.walkedFolder(folder);
        // A folder that already ends in '/', such as the root, gets no second slash.
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
        while (dirent *entry = directory.Next()) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            unsigned char type = entry->d_type;
            struct stat info;
            bool stated = false;
            // Some file systems leave d_type unknown; the entry is then stat'ed without following
            // links, and that stat is kept for the signature below.
            if (type == DT_UNKNOWN) {
                if (::fstatat(directory.Fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                stated = true;
                // Any other type (socket, block device, link) maps to DT_LNK and is skipped below
                // like a symbolic link.
                type = S_ISDIR(info.st_mode)    ? DT_DIR
                       : S_ISREG(info.st_mode)  ? DT_REG
                       : S_ISFIFO(info.st_mode) ? DT_FIFO
                       : S_ISCHR(info.st_mode)  ? DT_CHR
                                                : DT_LNK;
            }
            if (type == DT_DIR) {
                std::string path = prefix + std::string(name);
                // An excluded folder is not pushed, so nothing beneath it is walked either.
                if (!IndexPlan::IsExcluded(area, path))
                    folders.push_back(std::move(path));
                continue;
            }
            // Symbolic links are never followed; only regular files, FIFOs and character devices
            // can become candidates.
            if (type != DT_REG && type != DT_FIFO && type != DT_CHR)
                continue;
            const std::string *parselet = m_plan.ParseletFor(name);
            // A file whose extension has no Parselet in the plan, or whose Parselet has no reader,
            // is left out and so never enters the index.
            if (!parselet || !readers::HasReader(*parselet))
                continue;
            Candidate candidate{prefix + std::string(name), {0, 0, *parselet}, false};
            // Only files the index already knows are stat'ed, since only they are compared; a new
            // file keeps size 0, mtime 0 and stated false. A known file whose stat fails is left
            // out and so counts as removed at the end of the pass.
            if (m_known.count(candidate.path)) {
                if (!stated && ::fstatat(directory.Fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                candidate.signature.size = std::int64_t(info.st_size);
                candidate.signature.mtime = ModifiedNs(info);
                candidate.stated = true;
            }
            candidates.push_back(std::move(candidate));
        }
    }
}

FileOutcome IndexPass::Read(const Candidate &candidate, bool &stopped)
{
    FileOutcome outcome;
    outcome.path = candidate.path;
    outcome.signature = candidate.signature;
    auto reader = readers::MakeReader(candidate.signature.parselet);
    std::string refusal;
    // Feeds one block to the reader; a ReadError or an allocation failure becomes refusal text and
    // a false return, so no exception passes through ReadWithDeadline.
    const auto feed = [&reader, &refusal](std::string_view bytes) {
        try {
            reader->Feed(bytes);
            return true;
        } catch (const readers::ReadError &error) {
            refusal = error.text;
        } catch (const std::bad_alloc &) {
            refusal = "the file needs more memory than there is";
        }
        return false;
    };
    // The deadline is fixed when reading starts, so the file timeout bounds the whole file, not
    // each block.
    ReadResult result =
        ReadWithDeadline(candidate.path, Clock::now() + m_fileTimeout, m_hooks.interruption, m_buffer, feed);
    if (result.outcome == ReadOutcome::Complete) {
        // Finish can still refuse the file, which turns a complete read into Refused with the
        // reader's text.
        try {
            outcome.content = reader->Finish();
        } catch (const readers::ReadError &error) {
            result.outcome = ReadOutcome::Refused;
            refusal = error.text;
        } catch (const std::bad_alloc &) {
            result.outcome = ReadOutcome::Refused;
            refusal = "the file needs more memory than there is";
        }
    }
    // A file that failed or timed out keeps the size and time it had when it
    // was opened, so that it is read again only once it has changed.
    if (result.size >= 0) {
        outcome.signature.size = result.size;
        outcome.signature.mtime = result.modifiedNs;
    } else if (!candidate.stated) {
        outcome.signature.mtime = -1; // not opened, so not looked at: tried again next time
    }
    switch (result.outcome) {
    case ReadOutcome::Complete:
        outcome.kind = FileOutcomeKind::Indexed;
        break;
    case ReadOutcome::TimedOut:
        outcome.kind = FileOutcomeKind::TimedOut;
        break;
    case ReadOutcome::Unreadable:
        outcome.kind = FileOutcomeKind::Failed;
        outcome.detail = result.why;
        break;
    case ReadOutcome::Refused:
        outcome.kind = FileOutcomeKind::Failed;
        outcome.detail = refusal;
        break;
    // Stopped sets no kind; Run returns before this outcome is kept.
    case ReadOutcome::Stopped:
        stopped = true;
        break;
    }
    return outcome;
}

bool IndexPass::Flush(std::vector<FileOutcome> &outcomes, const std::vector<std::string> &removed)
{
    // Returns false when the records did not write the batch; the batch is cleared either way, and
    // Run then ends the pass.
    const bool written = m_records.Record(m_epoch, outcomes, removed);
    outcomes.clear();
    return written;
}

} // namespace sorvik::server
