#include "render/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/platform.h"
#include "platform/shown_name.h"
#include "platform/signals.h"
#include "render/options.h"
#include "render/outputs.h"
#include "render/picture.h"

namespace render {

RunResult run_virtual(platform::VirtualBackend &b, Program program, const std::vector<std::string> &words) {
    std::vector<std::string> args{"vegu-colour"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    platform::select_backend(&b);
    RunResult r{false, 0, {}};
    try {
        program(int(args.size()), argv.data());
    } catch (const platform::ExitRequest &e) {
        r.code = e.code;
        r.report = platform::report();
    } catch (const platform::ScriptEnd &) {
        r.stopped = true;
        r.report = platform::report();
    }
    platform::select_backend(nullptr);
    return r;
}

namespace {

// A signal that ends the runner leaves no half-written file of the program behind.
void on_ending_signal(int sig) {
    platform::remove_unfinished_file();
    platform::end_as_signal(sig);
}

int render_run(int argc, char **argv, Program program) {
    // The command line; --help, --version and a usage error end the runner here.
    Options o;
    if (const std::optional<int> status = parse_options(argc, argv, o)) return *status;

    // The picture's font before the run, so that a missing one costs no run.
    Font font;
    if (!o.png.empty() && !load_picture_font(o.font, font)) return kNoFont;

    // The run's directory.
    if (!o.dir.empty() && chdir(o.dir.c_str()) != 0)
        return usage_error("--dir: cannot enter " + platform::shown_name(o.dir) + ": " + std::strerror(errno));

    // The run: the keys typed on a virtual platform, every composition recorded where a cast
    // is asked for.
    platform::catch_ending_signals(on_ending_signal);
    platform::VirtualBackend b;
    b.keys.assign(o.keys.begin(), o.keys.end());
    b.free = o.free;
    b.date = o.date;
    const Colours16 colours = vision::vga_seen(o.vision);
    Cast cast;
    cast.colours = colours;
    if (!o.cast.empty()) {
        cast_begin(cast);
        b.on_screen_write = [&cast](const platform::VirtualBackend &v) { cast_frame(cast, v.screen, v.now_ms); };
    }
    const RunResult r = run_virtual(b, program, o.words);

    // The outputs, then the program's word on its files, then how the run ended.
    const bool pictures = write_outputs(o, b.screen, font, cast, colours);
    const bool written = write_sound(o, b.speaker, b.now_ms) && pictures;
    if (!r.report.empty()) std::fprintf(stderr, "vegu-colour-render: %s\n", r.report.c_str());
    if (r.stopped) std::printf("stopped: waiting for a key\n");
    else std::printf("exit %d\n", r.code);
    return !written ? kOutputError : r.stopped ? 0 : r.code;
}

}  // namespace

int run_render(int argc, char **argv, Program program) {
    // Whatever goes wrong inside, the runner ends with a message of its own, not an abort.
    try {
        return render_run(argc, argv, program);
    } catch (const std::bad_alloc &) {
        std::fputs("vegu-colour-render: out of memory\n", stderr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vegu-colour-render: stopped by an unexpected error: %s\n", e.what());
    }
    return kInternalError;
}

}  // namespace render
