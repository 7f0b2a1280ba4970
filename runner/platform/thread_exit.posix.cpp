#include <pthread.h>

#include <vector>

#include "runner/platform/thread_exit.hpp"

namespace runner::platform {
namespace {

using KeptObjects = std::vector<std::shared_ptr<const void>>;

void release_kept(void* kept) { delete static_cast<KeptObjects*>(kept); }

struct KeptObjectsKey {
    pthread_key_t key{};
    bool created = false;
};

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
    kept->push_back(std::move(object));
}

}  // namespace runner::platform
