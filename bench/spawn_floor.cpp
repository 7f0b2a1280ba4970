// The floor under the golden suite's run time: the tool invocations of the
// nine golden cases, each case in a fresh temporary home holding the same
// settings file, started with posix_spawn two cases at a time, with both
// outputs drained and nothing checked. What the suite costs above this is the
// runner's and the fixture's own share.
//
// Usage: spawn_floor [TOOL]   (TOOL defaults to the suite's default tool path)

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Two worker threads take scenarios from a shared atomic counter until none are left. For each
// scenario a worker makes a fresh home with a settings file, runs the invocations in it one after
// another, then deletes it. An invocation is turned into an argument list and an environment,
// spawned with its three standard streams on pipes, drained and reaped before the next one starts.
// The scenario list is not changed once the threads run, so the counter is the only variable both
// workers write.
extern char** environ;

namespace {

struct Invocation {
    bool pipeline;                   // bash -c with a script, else the tool itself
    // A pipeline needs exactly two entries, the text before the tool's path and the text after it,
    // because run() reads words[0] and words[1] without checking the size.
    std::vector<std::string> words;  // tool arguments, or the script's parts around the tool
};

// One case: its invocations, run one after another in one home.
using Scenario = std::vector<Invocation>;

// The order inside a scenario matters: "setup", "deliver" and "stop" for recvr run in the same
// home, so each sees what the earlier ones left there.
std::vector<Scenario> golden_scenarios() {
    auto tool = [](std::vector<std::string> arguments) { return Invocation{false, std::move(arguments)}; };
    auto piped = [](std::string before, std::string after) { return Invocation{true, {before, after}}; };
    return {
        {tool({"list"})},
        {tool({"foobar"})},
        {tool({"stop", "nosuchid"})},
        {tool({"cleanup-session"})},
        {tool({"session-resume"})},
        {tool({"setup", "testid"})},
        {tool({"setup", "recvr"}), piped("echo 'hello world' | ", " deliver recvr senderid"), tool({"stop", "recvr"})},
        {piped("echo 'msg' | ", " deliver nosuchid fromid")},
        {tool({"stop", "--all"})},
    };
}

std::filesystem::path make_home(const std::string& tool) {
    // mkdtemp replaces the six X characters in this buffer itself, so the home's path may only be
    // taken from it after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / ".tmpXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("spawn_floor: mkdtemp");
        std::exit(1);
    }
    std::filesystem::path home = pattern;
    std::filesystem::create_directories(home / ".zivare");
    std::string settings = R"({"env":{"YOP":")" + tool + R"(","LIVE":")" + tool + R"( live"},"hooks":{}})";
    int fd = ::open((home / ".zivare" / "settings.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // A short write counts as a failure too, so no scenario starts with a truncated settings file.
    if (fd < 0 || ::write(fd, settings.data(), settings.size()) != static_cast<ssize_t>(settings.size())) {
        std::perror("spawn_floor: settings.json");
        std::exit(1);
    }
    ::close(fd);
    return home;
}

std::vector<std::string> child_environment(const std::filesystem::path& home, const std::string& tool) {
    std::vector<std::string> entries;
    // Each prefix ends in "=", so HOME= drops HOME but keeps a variable such as HOMEPAGE.
    // Inherited entries go first and the new ones are appended below, which leaves one entry per
    // name.
    static const char* const replaced[] = {"HOME=", "USERPROFILE=", "VEK_HOME=", "YOP=", "LIVE="};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool keep = true;
        for (const char* prefix : replaced)
            if (std::string_view(*entry).starts_with(prefix)) keep = false;
        if (keep) entries.emplace_back(*entry);
    }
    entries.push_back("HOME=" + home.string());
    entries.push_back("USERPROFILE=" + home.string());
    entries.push_back("VEK_HOME=" + (home / ".vek").string());
    entries.push_back("YOP=" + tool);
    entries.push_back("LIVE=" + tool + " live");
    return entries;
}

// The result points into `texts`, so those strings must stay alive and unchanged until the spawn
// has returned. The closing null pointer is how posix_spawn finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void run(const Invocation& invocation, const std::filesystem::path& home, const std::string& tool) {
    std::vector<std::string> arguments;
    if (invocation.pipeline) {
        // For the parts "echo 'msg' | " and " deliver nosuchid fromid" and the tool /bin/t, the
        // script is: echo 'msg' | /bin/t deliver nosuchid fromid. The spaces next to the tool come
        // from the parts, and the path is inserted unquoted.
        arguments = {"bash", "-c", invocation.words[0] + tool + invocation.words[1]};
    } else {
        arguments.push_back(tool);
        arguments.insert(arguments.end(), invocation.words.begin(), invocation.words.end());
    }
    std::vector<std::string> environment = child_environment(home, tool);
    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);

    int input[2], output[2], error[2];
    // Close-on-exec matters because the other worker may spawn at any moment: a write end
    // inherited by its child would hold this pipe open and delay the end of file. The dup2 actions
    // below give the child descriptors 0 to 2 without that flag.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
        std::perror("spawn_floor: pipe2");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, error[1], 2);
    pid_t pid = 0;
    // Once the child has its copies, the parent closes its own. Keeping output[1] or error[1]
    // would mean the read loop never sees an end of file; closing input[1] gives the child an
    // empty standard input.
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    ::close(error[1]);
    ::close(input[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "spawn_floor: cannot start %s (error %d)\n", argv[0], spawned);
        std::exit(1);
    }

    pollfd fds[2] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}};
    int open_count = 2;
    char buffer[16384];
    std::string kept[2];
    // Both streams are drained together, since a child blocked on one full pipe while the parent
    // waited on the other would never finish.
    while (open_count > 0) {
        // A failed poll, for example one interrupted by a signal, is simply tried again.
        if (::poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN, because a closed pipe may report only a
            // hang-up; the read then returns 0 and ends the stream.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                kept[i].append(buffer, static_cast<std::size_t>(count));
            } else {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the finished stream causes no more wake-ups
                // while the other is still open.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    // Reaps the child after both streams have ended; its status is not looked at.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string tool = argc > 1 ? argv[1] : DEFAULT_TOOL_PATH;
    const std::vector<Scenario> scenarios = golden_scenarios();
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // Each fetch hands an index to one worker only. With nine scenarios, indexes 0 to 8 are
        // run, the two workers stop on 9 and 10, and the counter ends at 11.
        for (std::size_t i = next++; i < scenarios.size(); i = next++) {
            std::filesystem::path home = make_home(tool);
            for (const Invocation& invocation : scenarios[i]) run(invocation, home, tool);
            std::filesystem::remove_all(home);
        }
    };
    std::thread first(worker);
    std::thread second(worker);
    first.join();
    second.join();
    return 0;
}
