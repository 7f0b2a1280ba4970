#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "runner/platform/orphans.hpp"
#include "runner/platform/windows/orphans.hpp"

namespace runner::platform {
namespace {

// Never destroyed: the run may end while static objects are being destroyed.
struct KeptJobs {
    std::mutex mutex;
    std::vector<windows::OwnedHandle> jobs;
};

KeptJobs& kept_jobs() {
    static KeptJobs* kept = new KeptJobs;
    return *kept;
}

}  // namespace

namespace windows {

void keep_job_until_the_run_ends(OwnedHandle job) {
    if (!job.valid()) return;
    KeptJobs& kept = kept_jobs();
    std::lock_guard lock(kept.mutex);
    kept.jobs.push_back(std::move(job));
}

}  // namespace windows

// Windows has no adoption of orphaned processes: the processes a tool leaves
// behind stay in the job object it ran in, which is kept until the run ends.
void adopt_orphans() {}

void end_adopted_orphans() {
    std::vector<windows::OwnedHandle> jobs;
    {
        KeptJobs& kept = kept_jobs();
        std::lock_guard lock(kept.mutex);
        jobs = std::move(kept.jobs);
        kept.jobs.clear();
    }
    for (const windows::OwnedHandle& job : jobs) ::TerminateJobObject(job.get(), 1);
    // Collected as on POSIX: none is left once this returns, unless one takes
    // more than a few seconds to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const windows::OwnedHandle& job : jobs) {
        for (;;) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
            if (!::QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
                                             sizeof accounting, nullptr) ||
                accounting.ActiveProcesses == 0 || std::chrono::steady_clock::now() >= deadline)
                break;
            ::Sleep(1);
        }
    }
    // Closing the handles (kill on close) ends anything the termination missed.
}

}  // namespace runner::platform
