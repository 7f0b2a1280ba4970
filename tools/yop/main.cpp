// yop (stand-in): keeps yops under its home and answers the commands the
// golden suite issues. Markers on standard error are what callers rely on:
// READY:ID, SENT:ID, NO_PERCH:ID, STOPPED:ID.
//
// Exit codes: 0 done; 1 the named yop does not exist; 2 wrong command line or
// no home; 3 the home could not be read or written.

#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/yop/yopery.hpp"

namespace {

using Arguments = std::vector<std::string_view>;

// Printed to standard error after every command-line problem, so standard output carries nothing
// but the list.
constexpr std::string_view usage =
    "Usage: yop COMMAND [ARGUMENTS]\n"
    "Commands:\n"
    "  setup ID                 set up the yop ID and bring it up\n"
    "  deliver TARGET SENDER    deliver standard input to TARGET, from SENDER\n"
    "  list                     list the yops on standard output\n"
    "  stop ID | --all          stop one yop, or every yop that is up\n"
    "  session-resume           bring every stopped yop up again\n"
    "  cleanup-session          remove every stopped yop\n";

// Returns the exit code for a wrong command line, so a caller can report and leave in one
// statement.
int usage_error(std::string_view problem) {
    std::cerr << "yop: " << problem << "\n" << usage;
    return 2;
}

// The ids in `arguments` must all be valid; the answer is 0 when they are.
int check_ids(const Arguments& arguments) {
    // Stops at the first invalid id, so one problem is reported per call.
    for (std::string_view id : arguments)
        if (!yop::is_valid_id(id)) return usage_error("'" + std::string(id) + "' is not a valid yop name");
    return 0;
}

// Like the other handlers, it indexes its arguments unchecked: run has already compared their
// number with the command's table row.
int setup(yop::Yopery& yopery, const Arguments& arguments) {
    yopery.set_up(arguments[0]);
    // Written only once set_up has returned. If that throws, no marker appears and run decides the
    // exit code.
    std::cerr << "READY:" << arguments[0] << "\n";
    return 0;
}

int deliver(yop::Yopery& yopery, const Arguments& arguments) {
    // Takes standard input byte for byte, white space included, and to its end even when the
    // target turns out not to exist.
    std::string message{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (!yopery.exists(arguments[0])) {
        std::cerr << "NO_PERCH:" << arguments[0] << " (no yop of that name is set up)\n";
        return 1;
    }
    yopery.store_message(arguments[0], arguments[1], message);
    std::cerr << "SENT:" << arguments[0] << "\n";
    return 0;
}

// Each line is the id, a tab and its state. The notice for an empty list goes to standard error,
// so a reader of standard output sees no lines.
int list(yop::Yopery& yopery, const Arguments&) {
    std::vector<std::string> ids = yopery.ids();
    if (ids.empty()) std::cerr << "No yops.\n";
    for (const std::string& id : ids) std::cout << id << "\t" << (yopery.is_up(id) ? "up" : "stopped") << "\n";
    return 0;
}

// Yops that are already stopped are passed over without a marker, and having none to stop still
// counts as success.
int stop_all(yop::Yopery& yopery) {
    bool any = false;
    for (const std::string& id : yopery.ids()) {
        if (!yopery.is_up(id)) continue;
        yopery.stop(id);
        std::cerr << "STOPPED:" << id << "\n";
        any = true;
    }
    if (!any) std::cerr << "No yops to stop.\n";
    return 0;
}

// Stopping is idempotent: the marker states that the yop is not up, but a
// name that was never set up is reported as the caller's mistake.
int stop(yop::Yopery& yopery, const Arguments& arguments) {
    // Must come before the id check, because this argument is a switch and not a name.
    if (arguments[0] == "--all") return stop_all(yopery);
    if (int status = check_ids(arguments)) return status;
    if (!yopery.exists(arguments[0])) {
        std::cerr << "yop: no yop named '" << arguments[0] << "' was set up\nSTOPPED:" << arguments[0] << "\n";
        return 1;
    }
    // Called without asking is_up first, so a yop that is already stopped gets its marker and
    // status 0 as well.
    yopery.stop(arguments[0]);
    std::cerr << "STOPPED:" << arguments[0] << "\n";
    return 0;
}

// Brings a yop back through the same set_up call that the setup command uses, but only those that
// are down.
int session_resume(yop::Yopery& yopery, const Arguments&) {
    bool any = false;
    for (const std::string& id : yopery.ids()) {
        if (yopery.is_up(id)) continue;
        yopery.set_up(id);
        std::cerr << "RESUMED:" << id << "\n";
        any = true;
    }
    if (!any) std::cerr << "Nothing to resume.\n";
    return 0;
}

// The is_up test is what keeps running yops from being removed.
int cleanup_session(yop::Yopery& yopery, const Arguments&) {
    bool any = false;
    for (const std::string& id : yopery.ids()) {
        if (yopery.is_up(id)) continue;
        yopery.remove(id);
        std::cerr << "REMOVED:" << id << "\n";
        any = true;
    }
    if (!any) std::cerr << "Nothing to clean up.\n";
    return 0;
}

// One row per command. The checks that run makes before calling a handler are driven by these
// fields.
struct CommandSpec {
    std::string_view name;
    // The exact number of arguments after the command name. It must cover every index the handler
    // uses: deliver reads 0 and 1, so it needs 2.
    std::size_t argument_count;
    std::string_view argument_names;
    // When set, run validates every argument as an id. stop leaves it unset because it also
    // accepts --all, and checks the id itself.
    bool arguments_are_ids;
    int (*run)(yop::Yopery&, const Arguments&);
};

constexpr CommandSpec commands[] = {
    {"setup", 1, "ID", true, setup},
    {"deliver", 2, "TARGET SENDER", true, deliver},
    {"list", 0, "", false, list},
    {"stop", 1, "ID or --all", false, stop},
    {"session-resume", 0, "", false, session_resume},
    {"cleanup-session", 0, "", false, cleanup_session},
};

// Checks the command, the argument count, the ids and then the home, so a wrong command line is
// reported as such even when no home is set.
int run(const Arguments& command_line) {
    if (command_line.empty()) return usage_error("no command given");
    const CommandSpec* spec = nullptr;
    for (const CommandSpec& candidate : commands)
        if (candidate.name == command_line[0]) spec = &candidate;
    if (spec == nullptr) return usage_error("unknown command '" + std::string(command_line[0]) + "'");

    Arguments arguments(command_line.begin() + 1, command_line.end());
    if (arguments.size() != spec->argument_count) {
        // For example, stop without an argument gives "'stop' takes ID or --all", and list with
        // one gives "'list' takes no arguments".
        std::string expected = spec->argument_count == 0 ? "no arguments" : std::string(spec->argument_names);
        return usage_error("'" + std::string(spec->name) + "' takes " + expected);
    }
    if (spec->arguments_are_ids)
        if (int status = check_ids(arguments)) return status;

    std::optional<std::filesystem::path> home = yop::home_from_environment();
    if (!home) return usage_error("neither VEK_HOME nor HOME is set");
    yop::Yopery yopery(*home);
    // A command over several yops may fail halfway. The markers already written stand, and the
    // exit code becomes 3.
    try {
        return spec->run(yopery, arguments);
    } catch (const std::filesystem::filesystem_error& error) {
        std::cerr << "yop: " << error.what() << "\n";
        return 3;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program's name. The views point into argv, which lasts as long as main runs.
    Arguments command_line(argv + 1, argv + argc);
    int status = run(command_line);
    std::cout.flush();
    return status;
}
