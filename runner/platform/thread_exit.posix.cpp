#include <pthread.h>

#include <climits>
#include <vector>

#include "runner/platform/thread_exit.hpp"

namespace runner::platform {
namespace {

struct KeptObjects {
    std::vector<std::shared_ptr<const void>> objects;
    int destructor_rounds = 0;
};

struct KeptObjectsKey {
    pthread_key_t key{};
    bool created = false;
};

const KeptObjectsKey& kept_objects_key();

// The thread's other key destructors may still use what is kept here (a
// destructor of the program's that prints, say), and they may run after this
// one in the same round. So the objects are kept through further rounds of
// the C library's, and released in the last but one: a sanitizer tears down
// its own record of the thread in the last round, after which the objects'
// destructors could no longer run under it.
void release_kept(void* raw) {
    auto* kept = static_cast<KeptObjects*>(raw);
    if (++kept->destructor_rounds < PTHREAD_DESTRUCTOR_ITERATIONS - 1 &&
        pthread_setspecific(kept_objects_key().key, kept) == 0)
        return;
    delete kept;
}

const KeptObjectsKey& kept_objects_key() {
    static const KeptObjectsKey key = [] {
        KeptObjectsKey made;
        made.created = pthread_key_create(&made.key, release_kept) == 0;
        return made;
    }();
    return key;
}

}  // namespace

void keep_until_thread_ends(std::shared_ptr<const void> object) {
    const KeptObjectsKey& key = kept_objects_key();
    auto* kept = key.created ? static_cast<KeptObjects*>(pthread_getspecific(key.key)) : nullptr;
    if (kept == nullptr) {
        kept = new KeptObjects;
        // Without a key the list is never released, and its objects are kept
        // for the life of the process: whoever holds a plain pointer to one
        // must never see it go.
        if (key.created) pthread_setspecific(key.key, kept);
    }
    kept->objects.push_back(std::move(object));
}

}  // namespace runner::platform
