// The floor under one thread per case: for N cases, 2 at a time, create a
// thread with a 2 MiB stack, name it, receive one message from it over a
// mutex and condition variable, and join it. Nothing is reported. A runner
// that starts a thread per case cannot do less than this per case.
//
//     thread_floor [N [work]]
//
// With "work", each thread first does the same ~1 ms of CPU work as a case of
// the generated "work" suites, so the floor can be set against those suites.
#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "bench/case_work.hpp"

namespace {

constexpr std::size_t stack_size = 2 * 1024 * 1024;
constexpr unsigned in_flight_limit = 2;

struct Mailbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<pthread_t> finished;
};

struct Start {
    Mailbox* mailbox;
    std::string name;
    unsigned long index;
    bool work;
};

void* case_thread(void* raw) {
    auto* start = static_cast<Start*>(raw);
    pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    if (start->work && bench::case_work(start->index) == 0) std::abort();
    Mailbox& mailbox = *start->mailbox;
    delete start;
    {
        std::lock_guard lock(mailbox.mutex);
        mailbox.finished.push_back(pthread_self());
    }
    mailbox.arrived.notify_one();
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const bool work = argc > 2 && std::strcmp(argv[2], "work") == 0;
    Mailbox mailbox;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_size);

    unsigned long started = 0;
    unsigned in_flight = 0;
    while (started < count || in_flight != 0) {
        while (in_flight < in_flight_limit && started < count) {
            auto* start = new Start{&mailbox, "case_" + std::to_string(started), started, work};
            pthread_t thread;
            if (pthread_create(&thread, &attributes, case_thread, start) != 0) {
                std::perror("pthread_create");
                return 1;
            }
            ++started;
            ++in_flight;
        }
        pthread_t done;
        {
            std::unique_lock lock(mailbox.mutex);
            mailbox.arrived.wait(lock, [&] { return !mailbox.finished.empty(); });
            done = mailbox.finished.front();
            mailbox.finished.pop_front();
        }
        pthread_join(done, nullptr);
        --in_flight;
    }
    pthread_attr_destroy(&attributes);
    return 0;
}
