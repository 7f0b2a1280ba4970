/*
 * Runs cases in a worker process, so that a crash, an exit or a hang ends the worker while the
 * owner lives on to report it. The worker drives the cases with a handler that turns events into
 * framed messages, which the owner replays to the real handler. A worker that ends early tries to
 * leave a note on a second link, from which the owner names the culprit. The owner starts workers
 * for what is unfinished, and runs suspects one at a time when the culprit is unclear. Its
 * finished, announced and warned sets last across workers, so a rerun case is not reported twice.
 */
#include "runner/engine/separated_run.hpp"

#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "runner/capture/capture.hpp"
#include "runner/capture/ordered_console.hpp"
#include "runner/capture/print_routing.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/engine/fatal_failure.hpp"
#include "runner/engine/shuffle.hpp"
#include "runner/engine/started_threads.hpp"
#include "runner/platform/abandonment.hpp"
#include "runner/platform/console.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/exit_hooks.hpp"
#include "runner/platform/interruption.hpp"
#include "runner/platform/orphans.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/thread.hpp"
#include "runner/platform/worker_process.hpp"

namespace runner::engine {
namespace {

using Clock = std::chrono::steady_clock;

// The messages on the events link: a type byte, the payload's length (4
// bytes), the payload. Numbers are in this machine's order: both ends are
// the same program on the same machine.
enum Message : char {
    Start = 'S',         // case id
    Long = 'L',          // case id
    Finish = 'F',        // case id, the report
    LeftoverAdd = 'A',   // leftover id, kind, group, tree
    LeftoverDrop = 'D',  // leftover id
    Done = 'E',  // the worker ran every case it was given; 1 when a started thread failed after its case was reported
    Uncaptured = 'O',  // 0 standard output, 1 standard error, 2 a flush of standard output; the bytes
    Ending = 'X',      // on the notes link: case (id + 1, 0 for none), thread id, thread name, what, output
};

// Sent as a single byte, because the underlying type is char. encode_report and decode_report must
// agree on these values and on the fields that follow each.
enum OutcomeTag : char { TagPassed, TagFailed, TagFailedWithMessage, TagIgnored, TagMeasured, TagTimeLimit };

// The width on the link is that of the argument's type, so the reading side must ask for the same
// type; a field written as std::int64_t and read as a narrower number would shift everything after
// it.
template <class Number>
void put(std::string& into, Number value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    into.append(bytes, sizeof value);
}

// A 4-byte length goes first, so texts can follow one another without a terminator and may hold
// zero bytes: "ab" takes 6 bytes.
void put_text(std::string& into, std::string_view text) {
    put(into, static_cast<std::uint32_t>(text.size()));
    into.append(text);
}

// The length counts the payload alone, not the 5 header bytes: a Done message with its one-byte
// payload is 6 bytes long and carries the length 1.
std::string framed(Message type, const std::string& payload) {
    std::string message(1, static_cast<char>(type));
    put(message, static_cast<std::uint32_t>(payload.size()));
    message += payload;
    return message;
}

// Reads what put and put_text wrote; a short payload reads as zeros and empty texts.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    template <class Number>
    Number get() {
        Number value{};
        if (bytes_.size() < sizeof value) {
            // The leftover bytes are dropped too, so that later reads do not pick up the tail of a
            // cut field as if it were a field of their own.
            bytes_ = {};
            return value;
        }
        std::memcpy(&value, bytes_.data(), sizeof value);
        bytes_.remove_prefix(sizeof value);
        return value;
    }

    std::string text() {
        auto size = get<std::uint32_t>();
        // substr stops at the end of the bytes, so a length of 10 with 4 bytes left yields those
        // 4, and the removal below uses the size really taken.
        std::string_view taken = bytes_.substr(0, size);
        bytes_.remove_prefix(taken.size());
        return std::string(taken);
    }

    std::string rest() {
        std::string taken(bytes_);
        bytes_ = {};
        return taken;
    }

private:
    std::string_view bytes_;
};

// Writes the fields in the order decode_report reads them; a change to one needs the same change
// in the other. The descriptor is left out, since the owner restores it from the case id.
std::string encode_report(const CaseReport& report) {
    std::string payload;
    put(payload, report.id);
    std::visit(
        [&](const auto& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, Passed>) {
                put(payload, TagPassed);
            } else if constexpr (std::is_same_v<Outcome, Failed>) {
                put(payload, TagFailed);
            } else if constexpr (std::is_same_v<Outcome, FailedWithMessage>) {
                put(payload, TagFailedWithMessage);
                put_text(payload, outcome.message);
            } else if constexpr (std::is_same_v<Outcome, Ignored>) {
                put(payload, TagIgnored);
                // The flag keeps a missing reason apart from an empty one, as both are written as
                // an empty text. The execution time below has a flag for the same purpose, telling
                // no time from a time of zero.
                put(payload, static_cast<char>(outcome.reason.has_value()));
                put_text(payload, outcome.reason.value_or(""));
            } else if constexpr (std::is_same_v<Outcome, Measured>) {
                put(payload, TagMeasured);
                put(payload, outcome.samples.median);
                put(payload, outcome.samples.min);
                put(payload, outcome.samples.max);
                put(payload, outcome.samples.sum);
                put(payload, outcome.samples.mb_per_second);
            } else {
                put(payload, TagTimeLimit);
            }
        },
        report.outcome);
    put(payload, static_cast<char>(report.exec_time.has_value()));
    put(payload, static_cast<std::int64_t>(report.exec_time.value_or(Duration{}).count()));
    put_text(payload, report.output);
    return framed(Finish, payload);
}

CaseReport decode_report(Reader& reader) {
    CaseReport report;
    report.id = reader.get<CaseId>();
    switch (reader.get<char>()) {
        case TagPassed: report.outcome = Passed{}; break;
        case TagFailed: report.outcome = Failed{}; break;
        case TagFailedWithMessage: report.outcome = FailedWithMessage{reader.text()}; break;
        case TagIgnored: {
            bool has_reason = reader.get<char>() != 0;
            std::string reason = reader.text();
            report.outcome = Ignored{has_reason ? std::optional<std::string>(std::move(reason)) : std::nullopt};
            break;
        }
        case TagMeasured: {
            BenchSamples samples;
            samples.median = reader.get<double>();
            samples.min = reader.get<double>();
            samples.max = reader.get<double>();
            samples.sum = reader.get<double>();
            samples.mb_per_second = reader.get<std::uint64_t>();
            report.outcome = Measured{samples};
            break;
        }
        // Takes TagTimeLimit as well as a byte that matches no tag, so an unknown outcome counts
        // as a failure rather than a pass.
        default: report.outcome = TimeLimitExceeded{}; break;
    }
    bool timed = reader.get<char>() != 0;
    auto nanoseconds = reader.get<std::int64_t>();
    if (timed) report.exec_time = Duration(nanoseconds);
    report.output = reader.text();
    return report;
}

// ---- The worker's side ----

// Events wait here until the driver is about to wait for a report, so that
// many quick cases cost few writes; leftovers and the end go at once.
// Never destroyed: what static destructors print at the worker's end still
// goes this way.
struct Outgoing {
    // Held while bytes are sent as well as while they are queued: the driver's thread and case
    // threads both send, and messages interleaved on the link could not be taken apart by their
    // lengths.
    std::mutex mutex;
    std::string waiting;
};

Outgoing& outgoing() {
    static auto* messages = new Outgoing;
    return *messages;
}

// Beyond this much waiting, events go at once: a case's report carries its
// whole captured output, and holding many of them would cost their size again.
constexpr std::size_t most_waiting_bytes = 256 * 1024;

// Appends first and measures afterwards, so a report larger than the bound leaves together with
// the events queued before it and their order stays. The buffer's memory is given back here,
// unlike in flush_messages, because one large report may have made it grow.
void queue_message(const std::string& message) {
    std::lock_guard lock(outgoing().mutex);
    outgoing().waiting += message;
    if (outgoing().waiting.size() < most_waiting_bytes) return;
    (void)platform::send_event_bytes(outgoing().waiting);
    outgoing().waiting.clear();
    outgoing().waiting.shrink_to_fit();
}

void flush_messages() {
    std::lock_guard lock(outgoing().mutex);
    if (outgoing().waiting.empty()) return;
    (void)platform::send_event_bytes(outgoing().waiting);
    outgoing().waiting.clear();
}

// The message joins the end of the queue and the whole queue is sent, so it cannot overtake events
// that were queued earlier, such as the start of the case it belongs to.
void send_message_now(const std::string& message) {
    std::lock_guard lock(outgoing().mutex);
    outgoing().waiting += message;
    (void)platform::send_event_bytes(outgoing().waiting);
    outgoing().waiting.clear();
}

// `leftover` is read only when `added` is true; for a drop the id is enough. Both go at once,
// since the owner can clean up after a dead worker only what it has already been told of.
void send_leftover(bool added, std::uint64_t id, const platform::Leftover* leftover) {
    std::string payload;
    put(payload, id);
    if (!added) {
        send_message_now(framed(LeftoverDrop, payload));
        return;
    }
    put(payload, static_cast<char>(leftover->kind == platform::Leftover::Kind::ProcessGroup));
    put(payload, leftover->group);
    put_text(payload, platform::path_to_utf8(leftover->tree));
    send_message_now(framed(LeftoverAdd, payload));
}

// Sent at once, after whatever events wait, so that the owner writes them
// where they stand among the reports.
bool send_uncaptured(bool error_stream, std::string_view bytes, bool flush) {
    // Standard error is not buffered, and the runner's own texts go there
    // straight from this process too (a failure text without a capture).
    if (error_stream) return static_cast<bool>(capture::console_write_err(bytes));
    std::string payload;
    // Byte 2 asks the owner for a flush, which is how a flush in the worker reaches the owner's
    // console in its place among the bytes written before it.
    put(payload, static_cast<char>(flush ? 2 : error_stream ? 1 : 0));
    payload.append(bytes);
    send_message_now(framed(Uncaptured, payload));
    return true;
}

// 0 until the worker starts to end: 1 while a thread sends the note that
// says why, 2 once it is sent.
std::atomic<int> ending_state{0};
// Set when drive_run has returned, so that on_exit_in_worker can tell the worker's regular end
// from a case that calls exit.
std::atomic<bool> worker_finished{false};

// Async-signal-safe pieces of the ending note.
struct NoteWriter {
    static void raw(const void* bytes, std::size_t size) {
        platform::send_note_bytes(static_cast<const char*>(bytes), size);
    }
    template <class Number>
    static void number(Number value) {
        raw(&value, sizeof value);
    }
    static void text(std::string_view value) {
        number(static_cast<std::uint32_t>(value.size()));
        raw(value.data(), value.size());
    }
};

// Sends the note that ends a worker early; a thread that finds another one
// sending it waits for the end. Async-signal-safe.
void send_ending_note(std::uint64_t which, std::uint64_t thread_id, std::string_view thread_name, std::string_view what,
                      std::string_view output) {
    // A failed exchange stores the state it found in `none`: 1 means another thread is still
    // sending, and returning then could end the process in the middle of its note. With 2 the note
    // is complete, so this returns and the first note stands.
    int none = 0;
    if (!ending_state.compare_exchange_strong(none, 1)) {
        if (none == 1) platform::wait_for_process_end();
        return;
    }
    // The pieces go out one by one without a buffer, so the length must be known beforehand and
    // match what is written below. The fixed part is 28 bytes; with the name "a", the reason "exit
    // or quick_exit" and no output it is 28 + 1 + 18 = 47.
    const std::size_t length =
        2 * sizeof(std::uint64_t) + 3 * sizeof(std::uint32_t) + thread_name.size() + what.size() + output.size();
    const char type = Ending;
    NoteWriter::raw(&type, 1);
    NoteWriter::number(static_cast<std::uint32_t>(length));
    NoteWriter::number(which);
    NoteWriter::number(thread_id);
    NoteWriter::text(thread_name);
    NoteWriter::text(what);
    NoteWriter::text(output);
    ending_state.store(2);
}

// Writes "signal 11 (SIGSEGV)" into `into` without allocating.
std::string_view signal_text(int number, char (&into)[64]) {
    std::size_t at = 0;
    auto add = [&](std::string_view piece) {
        // Characters beyond the 64 bytes are dropped, so a long signal name is cut rather than
        // written past the array.
        for (char c : piece)
            if (at < sizeof into) into[at++] = c;
    };
    add("signal ");
    char digits[12];
    int count = 0;
    unsigned value = static_cast<unsigned>(number);
    // Digits come out lowest first: 15 is stored as '5', '1' and then copied backwards. Testing
    // after the first round makes the number 0 give one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 12);
    while (count > 0) add(std::string_view(&digits[--count], 1));
    if (const char* name = platform::signal_name(number); *name != '\0') {
        add(" (");
        add(name);
        add(")");
    }
    return std::string_view(into, at);
}

// Runs inside a signal handler, so the text is built in a local array and the captured output is
// read without a lock, which the interrupted thread might hold. A process a case forked sends
// nothing, as its note would speak for the worker.
void on_crash(int number) {
    if (!platform::is_worker_process()) return;
    char text[64];
    send_ending_note(capture::thread_case(), platform::current_thread_id(), platform::current_thread_name_view(),
                     signal_text(number, text), capture::captured_so_far_unlocked());
}

std::terminate_handler previous_terminate = nullptr;

// Adds the exception's own text where there is one: a std::runtime_error("x") gives
// "std::terminate: x", while a thrown int leaves the bare name. The note goes out before abort,
// and if abort's signal then reaches on_crash, that finds the note sent and adds none.
[[noreturn]] void on_terminate() {
    if (!platform::is_worker_process()) std::abort();
    std::string what = "std::terminate";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            what += std::string(": ") + exception.what();
        } catch (...) {
        }
    }
    send_ending_note(capture::thread_case(), platform::current_thread_id(), platform::current_thread_name_view(), what,
                     capture::captured_so_far_unlocked());
    std::abort();
}

void on_exit_in_worker() {
    // A process that a case forked without exec ends as it asks.
    if (worker_finished.load() || !platform::is_worker_process()) return;
    send_ending_note(capture::thread_case(), platform::current_thread_id(), platform::current_thread_name_view(),
                     "exit or quick_exit", capture::captured_so_far_unlocked());
    // Cases may still run on top of the static objects that exit would destroy.
    platform::end_process_now(failure_status);
}

// The cases one worker runs, in order.
struct WorkerOrder {
    std::vector<RunCase> plain;
    std::vector<RunCase> benchmarks;
    std::uint64_t worker_count = 1;
};

// Runs in the worker process. The hooks are set before drive_run starts the first case, so that a
// crash or exit in that case already produces a note and its leftovers and uncaptured output
// already travel to the owner.
int run_worker(const WorkerOrder& order, const DriverSettings& base, const RunTable::Lease& rows_lease,
               const std::optional<CaseTimeLimit>& time_limit) {
    capture::keep_route_in_forked_child();
    platform::catch_fatal_signals(on_crash);
    platform::give_thread_signal_stack();
    capture::pass_case_to_new_threads(platform::give_thread_signal_stack);
    previous_terminate = std::set_terminate(on_terminate);
    (void)previous_terminate;
    platform::call_at_exit(on_exit_in_worker);
    platform::send_leftovers_to(send_leftover);
    capture::send_uncaptured_to(send_uncaptured);

    DriverSettings settings = base;
    settings.worker_count = order.worker_count;
    settings.case_settings.keep_running_cases = true;
    settings.case_settings.on_case_thread = platform::give_thread_signal_stack;
    // The driver calls this each time it is about to wait, so queued starts and reports reach the
    // owner before the worker falls silent behind a slow case.
    settings.before_wait = flush_messages;
    if (time_limit) {
        settings.time_limit = time_limit->limit;
        settings.on_time_limit = [text = time_limit->text](const RunCase& late) {
            std::optional<RunningCaseSnapshot> snapshot = running_case_snapshot(late.id);
            // Events first, then the note: reports still queued would be lost when the process
            // ends below, and their cases would have to run again.
            flush_messages();
            // The case number is raised by one because 0 stands for no case: case 0 travels as 1.
            // Without a snapshot the thread number is 0, which the owner leaves out of the text.
            send_ending_note(late.id + 1, snapshot ? snapshot->thread_id : 0, late.descriptor->name,
                             "the time limit of " + text + " s", snapshot ? snapshot->output : std::string());
            platform::end_process_now(failure_status);
        };
    }
    // The owner has already sent the filtered count and the run's start, and has shuffled. The
    // plan therefore carries 0 and drive_run gets no seed, which keeps the given order, and the
    // handler below drops those two opening events.
    RunPlan plan{0, order.plain, order.benchmarks, rows_lease};
    const bool wait_at_start = order.worker_count == 1;
    (void)drive_run(std::move(plan), std::nullopt, settings, [wait_at_start](const RunEvent& event) -> IoStatus {
        std::string payload;
        if (const auto* starting = std::get_if<CaseStarting>(&event)) {
            // The descriptor stands for its case: a worker runs each case once.
            put(payload, reinterpret_cast<std::uintptr_t>(starting->descriptor));
            queue_message(framed(Start, payload));
            // With one case at a time, what the reports write at a case's
            // start stands before anything the case writes straight to a
            // descriptor, as in one process.
            if (wait_at_start) {
                flush_messages();
                // A false answer means the wait for the owner failed, so the worker ends instead
                // of running a case whose report might have no taker.
                if (!platform::wait_for_owner()) platform::end_process_now(failure_status);
            }
        } else if (const auto* running = std::get_if<CaseRunningLong>(&event)) {
            put(payload, reinterpret_cast<std::uintptr_t>(running->descriptor));
            queue_message(framed(Long, payload));
        } else if (const auto* finished = std::get_if<CaseFinished>(&event)) {
            queue_message(encode_report(finished->report));
        }
        return {};
    });
    // Set before the Done message, so that an exit after this point follows the normal course and
    // writes no ending note.
    worker_finished.store(true);
    // Such a failure was written on standard error here; the run's verdict is the owner's.
    send_message_now(framed(Done, std::string(1, late_thread_failure_seen() ? '\1' : '\0')));
    return 0;
}

// ---- The owner's side ----

// How long past a case's time limit the owner waits for its worker to say so
// before it ends the worker itself.
constexpr auto time_limit_grace = std::chrono::seconds(5);

struct EndingNote {
    std::uint64_t which = 0;  // case id + 1; 0 when no case was named
    std::uint64_t thread_id = 0;
    std::string thread_name;
    std::string what;
    std::string output;
};

// Yields nothing when the worker wrote no note or died part way through one. The 5 header bytes
// are the type and the length, so a payload of 47 bytes needs 52 in all.
std::optional<EndingNote> read_note(const std::string& notes) {
    if (notes.size() < 5 || notes[0] != Ending) return std::nullopt;
    Reader header(std::string_view(notes).substr(1, 4));
    auto length = header.get<std::uint32_t>();
    if (notes.size() < 5 + length) return std::nullopt;
    Reader reader(std::string_view(notes).substr(5, length));
    EndingNote note;
    note.which = reader.get<std::uint64_t>();
    note.thread_id = reader.get<std::uint64_t>();
    note.thread_name = reader.text();
    note.what = reader.text();
    note.output = reader.text();
    return note;
}

// A failure text in the form of a raised failure's, at the case's own position.
std::string ending_text(const CaseDescriptor& descriptor, const std::string& thread, std::optional<std::uint64_t> tid,
                        const std::string& message) {
    std::string text = "\nthread '" + thread + "'";
    // The number is shown in brackets when known: thread 'a' with number 7 starts the text with
    // "thread 'a' (7) panicked at".
    if (tid) text += " (" + std::to_string(*tid) + ")";
    text += " panicked at " + location_text(descriptor.source_file, descriptor.start_line, descriptor.start_col) +
            ":\n" + message + "\n";
    return text;
}

// Owns the current worker and the state that outlasts it. The settings, the time limit and the
// handler are held by reference and must outlive this object, and the object must stay where it
// is, because the undo actions keep a pointer to worker_.
class Supervisor {
public:
    Supervisor(const DriverSettings& settings, const std::optional<CaseTimeLimit>& time_limit,
               const EventHandler& handle, RunTable::Lease rows_lease)
        : settings_(settings), time_limit_(time_limit), handle_(handle), rows_lease_(std::move(rows_lease)) {}

    // Covers every way out of run, so that no worker and no leftover of one remains when the
    // supervisor goes.
    ~Supervisor() { end_worker(); }

    SeparatedRun run(std::vector<RunCase> plain, std::vector<RunCase> benchmarks) {
        for (const RunCase& each : plain) cases_.emplace(each.id, each);
        for (const RunCase& each : benchmarks) cases_.emplace(each.id, each);
        // Starts and warnings name a case by its descriptor's address. This works because the
        // worker runs on the owner's own plan, where the rows have the same addresses, and because
        // each case has a row of its own.
        for (const auto& [id, each] : cases_) by_descriptor_[reinterpret_cast<std::uintptr_t>(each.descriptor)] = id;
        for (;;) {
            WorkerOrder order;
            // Suspects go first and alone, with one worker thread, so that the next early end
            // points at a single case. Once none is left, the unfinished cases run again with the
            // full number of threads.
            if (!suspects_.empty()) {
                order.plain = suspects_;
                order.worker_count = 1;
            } else {
                for (const RunCase& each : plain)
                    if (finished_.count(each.id) == 0) order.plain.push_back(each);
                for (const RunCase& each : benchmarks)
                    if (finished_.count(each.id) == 0) order.benchmarks.push_back(each);
                order.worker_count = settings_.worker_count;
            }
            if (order.plain.empty() && order.benchmarks.empty()) break;
            bool go_on = true;
            if (IoStatus status = run_worker_for(order, go_on); !status) return {status, ended_after_report_};
            if (!go_on) break;
        }
        return {{}, ended_after_report_};
    }

private:
    IoStatus run_worker_for(const WorkerOrder& order, bool& go_on) {
        auto started =
            platform::WorkerProcess::start([&] { return run_worker(order, settings_, rows_lease_, time_limit_); });
        if (!started) raise_fatal("failed to start a worker process: " + platform::display_text(started.error()));
        worker_ = std::move(started).value();
        order_workers_ = order.worker_count;
        // Drops what belonged to the previous worker. A message cut off by its death would
        // otherwise be joined to the new worker's first bytes and garble every message after it.
        running_.clear();
        events_.clear();
        notes_.clear();
        done_ = false;

        bool closed = false;
        while (!closed) {
            closed = worker_.wait(events_, notes_, backstop());
            // Runs even when the link has just closed, since the last reports may have arrived
            // together with the closing.
            if (IoStatus status = take_events(go_on); !status) {
                end_worker();
                return status;
            }
            if (!go_on) {
                end_worker();
                return {};
            }
            // The time is asked for again after the events were taken: a case whose report has
            // just arrived no longer counts as running and does not get its worker killed.
            if (!closed && backstop() && Clock::now() >= *backstop()) {
                worker_.kill();
                backstop_hit_ = true;
            }
        }
        // The worker is reaped before its leftovers are undone, so it can no longer add to them or
        // use them while they are removed.
        platform::WorkerEnd end = worker_.reap();
        undo_worker_leftovers();
        // The worker said it ran everything, so a bad end afterwards fails no case; it is written
        // on standard error and marks the whole run instead. After a backstop kill judge decides,
        // even if a Done message came in.
        if (done_ && !backstop_hit_) {
            if (end.signalled || end.number != 0) {
                (void)platform::write_stderr("error: the worker process " + end.describe() + " after its last test\n");
                ended_after_report_ = true;
            }
            suspects_.clear();
            return {};
        }
        return judge(order, end, go_on);
    }

    // The owner's own hold on a case that passed its time limit.
    std::optional<Clock::time_point> backstop() const {
        // Without a limit or a running case there is no deadline, and the wait lasts until the
        // worker sends something or ends.
        if (!time_limit_ || running_.empty()) return std::nullopt;
        std::optional<Clock::time_point> nearest;
        for (const auto& [id, since] : running_) {
            // Counted from when the owner heard of the start, which is not earlier than the start
            // itself. With a limit of 2 s, a case heard of at second 10 is due at second 17, so
            // the worker normally reports the late case first.
            auto due = since + time_limit_->limit + time_limit_grace;
            if (!nearest || due < *nearest) nearest = due;
        }
        return nearest;
    }

    // Takes the complete messages and leaves a partial one in events_ for the next round. With 12
    // bytes there and a payload length of 10, 15 are needed, so nothing is taken yet. The bytes
    // handled are erased on the error path too.
    IoStatus take_events(bool& go_on) {
        std::size_t at = 0;
        while (events_.size() - at >= 5) {
            Reader header(std::string_view(events_).substr(at + 1, 4));
            auto length = header.get<std::uint32_t>();
            if (events_.size() - at - 5 < length) break;
            const char type = events_[at];
            Reader reader(std::string_view(events_).substr(at + 5, length));
            at += 5 + length;
            if (IoStatus status = take_event(type, reader, go_on); !status) {
                events_.erase(0, at);
                return status;
            }
            // After a fail-fast stop the messages behind the failing report stay unhandled, so the
            // handler hears of no further case.
            if (!go_on) break;
        }
        events_.erase(0, at);
        return {};
    }

    // Null for an address that is not in the plan and for a case already reported, so that late
    // messages about it are ignored.
    const RunCase* case_of_descriptor(std::uintptr_t descriptor) const {
        auto found = by_descriptor_.find(descriptor);
        if (found == by_descriptor_.end() || finished_.count(found->second) != 0) return nullptr;
        return &cases_.at(found->second);
    }

    IoStatus take_event(char type, Reader& reader, bool& go_on) {
        switch (type) {
            case Start: {
                const RunCase* started = case_of_descriptor(reader.get<std::uintptr_t>());
                IoStatus status;
                if (started != nullptr) {
                    running_[started->id] = Clock::now();
                    status = announce(*started);
                }
                // Acknowledged whatever the lookup gave: with one case at a time the worker blocks
                // until it hears back, and leaving this out for an unknown case would hang both
                // sides. It comes after announce, so the handler has written the case's start
                // before the body runs.
                if (order_workers_ == 1) worker_.acknowledge();
                return status;
            }
            case Long: {
                const RunCase* running = case_of_descriptor(reader.get<std::uintptr_t>());
                // A suspect that runs again may be slow again; the set lets its warning through
                // once.
                if (running == nullptr || !warned_.insert(running->id).second) return {};
                return handle_(CaseRunningLong{running->descriptor});
            }
            case Finish: {
                CaseReport report = decode_report(reader);
                auto known = cases_.find(report.id);
                // A report for an unknown or already finished case is dropped, so one case cannot
                // be counted twice. The descriptor is then filled in from the owner's own table,
                // as the message has none.
                if (known == cases_.end() || finished_.count(report.id) != 0) return {};
                report.descriptor = known->second.descriptor;
                return finish(std::move(report), go_on);
            }
            case LeftoverAdd: {
                auto id = reader.get<std::uint64_t>();
                platform::Leftover leftover;
                leftover.kind =
                    reader.get<char>() != 0 ? platform::Leftover::Kind::ProcessGroup : platform::Leftover::Kind::Tree;
                leftover.group = reader.get<std::int64_t>();
                leftover.tree = platform::path_from_utf8(reader.text());
                platform::WorkerProcess* worker = &worker_;
                platform::abandon_safe([&] {
                    // The undo kills the worker first, so that it cannot go on using or recreating
                    // what is being removed. It holds its own copy of the leftover and does not
                    // depend on the map entry.
                    leftovers_[id] = Held{leftover, platform::AbandonUndo([worker, leftover] {
                                              worker->kill();
                                              platform::undo_leftover(leftover);
                                          })};
                });
                return {};
            }
            case LeftoverDrop: {
                auto id = reader.get<std::uint64_t>();
                platform::abandon_safe([&] { leftovers_.erase(id); });
                return {};
            }
            case Done:
                done_ = true;
                if (reader.get<char>() != 0) ended_after_report_ = true;
                return {};
            case Uncaptured: {
                const char which = reader.get<char>();
                std::string bytes = reader.rest();
                if (which == 2) return capture::console_flush_out();
                return which == 1 ? capture::console_write_err(bytes) : capture::console_write_out(bytes);
            }
            default: return {};
        }
    }

    // A case is reported as starting once, however often it runs.
    IoStatus announce(const RunCase& started) {
        // A rerun after a worker's death sends Start again, but the set lets the handler hear of
        // it once.
        if (!announced_.insert(started.id).second) return {};
        return handle_(CaseStarting{started.descriptor});
    }

    IoStatus finish(CaseReport report, bool& go_on) {
        running_.erase(report.id);
        finished_.insert(report.id);
        std::erase_if(suspects_, [&](const RunCase& each) { return each.id == report.id; });
        // Worked out before the report is moved into the event, after which its outcome could not
        // be relied on.
        const bool stop = settings_.fail_fast && is_failure(report.outcome);
        if (IoStatus status = handle_(CaseFinished{std::move(report)}); !status) return status;
        if (stop) go_on = false;
        return {};
    }

    IoStatus fail_case(const RunCase& culprit, std::string output, bool& go_on) {
        // The worker may have died with the start still in its queue, so the case is announced
        // here if it was not before; the handler then sees a start before each finish.
        if (IoStatus status = announce(culprit); !status) return status;
        CaseReport report{culprit.id, culprit.descriptor, Failed{}, std::nullopt, std::move(output)};
        return finish(std::move(report), go_on);
    }

    // A worker ended before it had run every case it was given.
    IoStatus judge(const WorkerOrder& order, const platform::WorkerEnd& end, bool& go_on) {
        // An interruption ends the worker too; its clean-up ends this process.
        platform::yield_to_interruption();
        std::optional<EndingNote> note = read_note(notes_);
        if (backstop_hit_ && !note && !running_.empty()) {
            backstop_hit_ = false;
            const RunCase& late = cases_.at(running_.begin()->first);
            return fail_case(late,
                             ending_text(*late.descriptor, late.descriptor->name, std::nullopt,
                                         "the test passed its time limit of " + time_limit_->text + " s"),
                             go_on);
        }
        backstop_hit_ = false;
        // The note holds the case number plus one: 1 means case 0, which is why 0 is tested first
        // and 1 is taken off below.
        if (note && note->which != 0) {
            const CaseId id = note->which - 1;
            auto known = cases_.find(id);
            if (known != cases_.end() && finished_.count(id) == 0) {
                // "the time limit of 2.5 s" from its sixth character on is "ime limit of 2.5 s",
                // which completes "the test passed its t". Other reasons, such as a signal's name,
                // are quoted whole. The prefix must match the text that the worker's on_time_limit
                // sends.
                const std::string message = note->what.rfind("the time limit", 0) == 0
                                                ? "the test passed its t" + note->what.substr(5)
                                                : "the worker process running the test was ended by " + note->what;
                std::optional<std::uint64_t> tid;
                if (note->thread_id != 0) tid = note->thread_id;
                return fail_case(known->second,
                                 note->output + ending_text(*known->second.descriptor, note->thread_name, tid, message),
                                 go_on);
            }
            // The named case already has its verdict, which cannot be taken back, so the run as a
            // whole is marked instead and the loop goes on with the cases still unfinished.
            if (known != cases_.end()) {
                (void)platform::write_stderr("error: a thread that test " + known->second.descriptor->name +
                                             " left running ended the worker process after the test was reported (" +
                                             note->what + ")\n");
                ended_after_report_ = true;
                return {};
            }
        }
        // No case could be named. With one case at a time, it is the first
        // one the worker had not finished.
        if (order.worker_count == 1) {
            for (const RunCase& each : order.plain) {
                if (finished_.count(each.id) != 0) continue;
                std::string what = note ? "was ended by " + note->what : end.describe();
                return fail_case(each,
                                 ending_text(*each.descriptor, each.descriptor->name, std::nullopt,
                                             "the worker process running the test " + what),
                                 go_on);
            }
            return {};
        }
        // Otherwise one of those that were running, or that the worker may
        // have started without saying so yet: they run again one at a time.
        suspects_.clear();
        // With 4 threads and 3 cases known to run, one more may have started while its message was
        // still queued, so the first unfinished case not yet announced is suspected too. The
        // comparison keeps the unsigned subtraction from wrapping.
        std::uint64_t maybe_started = order.worker_count > running_.size() ? order.worker_count - running_.size() : 0;
        for (const RunCase& each : order.plain) {
            if (finished_.count(each.id) != 0) continue;
            if (running_.count(each.id) != 0) {
                suspects_.push_back(each);
            } else if (maybe_started > 0 && announced_.count(each.id) == 0) {
                suspects_.push_back(each);
                --maybe_started;
            }
        }
        return {};
    }

    // Can be called again after the worker has been reaped and its leftovers undone; it then does
    // nothing, which lets both the early returns and the destructor use it.
    void end_worker() {
        if (worker_.running()) {
            worker_.kill();
            (void)worker_.reap();
        }
        undo_worker_leftovers();
    }

    // What the worker left, newest first, then the orphans of its tools.
    void undo_worker_leftovers() {
        if (leftovers_.empty()) return;
        for (auto entry = leftovers_.rbegin(); entry != leftovers_.rend(); ++entry)
            platform::undo_leftover(entry->second.leftover);
        platform::abandon_safe([&] { leftovers_.clear(); });
        platform::end_adopted_orphans();
    }

    struct Held {
        platform::Leftover leftover;
        // Erasing the entry ends this registration, so a dropped leftover is no longer undone if
        // the run is abandoned.
        platform::AbandonUndo undo;
    };

    const DriverSettings& settings_;
    const std::optional<CaseTimeLimit>& time_limit_;
    const EventHandler& handle_;
    RunTable::Lease rows_lease_;
    std::map<CaseId, RunCase> cases_;
    std::map<std::uintptr_t, CaseId> by_descriptor_;
    std::set<CaseId> finished_;
    std::set<CaseId> announced_;
    std::set<CaseId> warned_;
    std::vector<RunCase> suspects_;                // run again one at a time
    std::map<CaseId, Clock::time_point> running_;  // in the current worker, as far as it said
    std::map<std::uint64_t, Held> leftovers_;
    platform::WorkerProcess worker_;
    std::string events_;
    std::string notes_;
    std::uint64_t order_workers_ = 1;
    bool done_ = false;
    bool backstop_hit_ = false;
    bool ended_after_report_ = false;
};

}  // namespace

// An unset variable gives an empty optional, which means no limit, while a malformed value gives
// an error text instead of being ignored. The text is kept beside the duration, so that messages
// show the number as the user wrote it.
Result<std::optional<CaseTimeLimit>, std::string> case_time_limit_from_environment() {
    std::optional<std::string> value = platform::env_text("TEST_CASE_TIMEOUT");
    if (!value) return std::optional<CaseTimeLimit>();
    const std::string& text = *value;
    auto refuse = [&]() -> Result<std::optional<CaseTimeLimit>, std::string> {
        return Err{"TEST_CASE_TIMEOUT must be a number of seconds above 0, such as 2.5, but is `" + text + "`"};
    };
    // Digits, with at most one point among or after them.
    std::size_t digits = 0;
    std::size_t points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return refuse();
    }
    // "2." passes, while ".5", "1.2.3" and an empty value are refused. Testing for zero digits
    // first keeps front() from being called on an empty string.
    if (digits == 0 || points > 1 || text.front() == '.' || text.size() > 30) return refuse();
    const double seconds = std::stod(text);
    if (!(seconds > 0)) return refuse();
    auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // A positive number smaller than one tick of the clock is cut to zero by the cast, and would
    // make every case late at once, so it is refused as well.
    if (limit.count() <= 0) return refuse();
    return std::optional<CaseTimeLimit>(CaseTimeLimit{limit, text});
}

// The value must be exactly "1"; "0", "true" or an empty value do not turn separation off. With a
// debugger attached the cases stay in this process.
bool separation_wanted() {
    if (!platform::can_start_workers()) return false;
    if (platform::env_text("TEST_IN_PROCESS") == std::optional<std::string>("1")) return false;
    return !platform::debugger_attached();
}

SeparatedRun drive_separated_run(RunPlan plan, std::optional<std::uint64_t> seed, const DriverSettings& settings,
                                 const std::optional<CaseTimeLimit>& time_limit, const EventHandler& handle) {
    if (IoStatus status = handle(FilteredOut{plan.filtered_out}); !status) return {status};
    const std::uint64_t count = plan.plain.size() + plan.benchmarks.size();
    if (IoStatus status = handle(RunStarting{count, seed}); !status) return {status};
    // Shuffled once here, before a worker exists, so each later worker gets its unfinished cases
    // in the same order and a seed gives the same sequence as in drive_run.
    if (seed) shuffle_cases(*seed, plan.plain);
    Supervisor supervisor(settings, time_limit, handle, plan.rows_lease);
    return supervisor.run(std::move(plan.plain),
                          settings.run_benchmarks ? std::move(plan.benchmarks) : std::vector<RunCase>());
}

}  // namespace runner::engine
