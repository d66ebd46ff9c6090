// The soak: a long run of random keys, every key of the editor's key table, through the whole
// program on the virtual platform, recorded and then played back. It must stay in the editing
// loop to the end, end normally, and never hold more windows open than the demo screen with
// its boxes; under the sanitizers also without a bad access or a leak.
//
// Seeded and reproducible: VEGU_SOAK_SEED and VEGU_SOAK_KEYS choose the run; a failure names
// both.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "main/main.h"
#include "platform/keys.h"
#include "platform/virtual/virtual_backend.h"
#include "render/runner.h"
#include "wnd/wnd.h"

namespace {

using platform::ScriptKey;

// The most windows open at once: 17 demo windows, the selector grid and the info bar, a help
// box or the save question's box, a comment box (Alt-C while either waits for its key) and the
// line editor's mode indicator. The closing screen's two windows over the demo screen make 21.
constexpr int kMostWindows = 17 + 2 + 1 + 1 + 1;

// The longest comment that playback reads back whole, less a margin; a comment is ended with
// Enter before it grows longer.
constexpr int kLongestComment = 60;

unsigned long env_number(const char *name, unsigned long fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::strtoul(v, nullptr, 10) : fallback;
}

// Every key of the key table but Alt-X, which would end the run.
const std::vector<int> &table_keys() {
    // clang-format off
    static const std::vector<int> k = {
        keys::Up, keys::Down, keys::Left, keys::Right, keys::Home, keys::End, keys::PgUp, keys::PgDn,
        keys::Ins, keys::Del, keys::Enter, keys::Esc, keys::Backspace, keys::Tab, keys::F1,
        *keys::for_char(U'2'), *keys::for_char(U'4'), *keys::for_char(U'6'), *keys::for_char(U'8'),
        keys::AltC, keys::Space,
    };
    // clang-format on
    return k;
}

// Letters for the comments and keys the editor ignores: Latin, Cyrillic, digits, signs.
const std::vector<int> &letters() {
    static const std::vector<int> k = [] {
        std::vector<int> v;
        for (char32_t c : std::u32string(U"abcxyzABCXYZ0123456789;:.,-=+ йцукенЁЯЖЭ"))
            if (const auto code = keys::for_char(c)) v.push_back(*code);
        return v;
    }();
    return k;
}

// count random keys, then the keys that leave any box and end the run without saving.
std::vector<ScriptKey> soak_keys(unsigned long seed, unsigned long count) {
    std::mt19937_64 rng(seed);
    std::vector<ScriptKey> out;
    out.reserve(count + 4);
    bool in_comment = false;  // a guess: the keys after Alt-C until Enter or Esc
    int typed = 0;
    while (out.size() < count) {
        ScriptKey k;
        const unsigned pick = unsigned(rng() % (table_keys().size() + 2));
        if (pick < table_keys().size()) {
            k.code = table_keys()[pick];
        } else if (pick == table_keys().size()) {
            k.code = letters()[rng() % letters().size()];
        } else {
            k.brk = true;
        }
        if (in_comment && typed >= kLongestComment) k = ScriptKey{keys::Enter};
        if (k.code == keys::AltC && !in_comment) {
            in_comment = true;
            typed = 0;
        } else if (k.code == keys::Enter || k.code == keys::Esc) {
            in_comment = false;
        } else if (in_comment && !k.brk) {
            ++typed;
        }
        out.push_back(k);
    }
    // Enter ends a comment, the next one a help box it was typed in; then Alt-X and "n".
    for (int code : {keys::Enter, keys::Enter, keys::AltX, *keys::for_char(U'n')}) out.push_back(ScriptKey{code});
    return out;
}

// A fresh directory that is the working directory while the object lives.
class WorkDir {
public:
    WorkDir() {
        char tmpl[] = "/tmp/vegu-soak-XXXXXX";
        path_ = ::mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~WorkDir() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    std::string read(const std::string &name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_, old_;
};

struct Watch {
    unsigned compositions = 0;
    int most_open = 0;
    unsigned first_too_many = 0;  // the composition that first showed too many, from 1
    std::size_t keys_left_then = 0;
};

int open_windows() {
    int n = 0;
    for (int i = 1; i < kWindows; ++i) n += w[i].act == 1;
    return n;
}

// Names the run first, so that a sanitizer's report, which ends the process, follows its seed.
void announce(unsigned long seed, unsigned long count) {
    std::printf("soak: VEGU_SOAK_SEED=%lu VEGU_SOAK_KEYS=%lu\n", seed, count);
    std::fflush(stdout);
}

// Runs the program with the words on the keys, watching the window table at every composition.
render::RunResult watched_run(platform::VirtualBackend &b, const std::vector<std::string> &words, Watch &watch) {
    b.on_screen_write = [&watch](const platform::VirtualBackend &vb) {
        ++watch.compositions;
        const int n = open_windows();
        if (n > watch.most_open) watch.most_open = n;
        if (n > kMostWindows && watch.first_too_many == 0) {
            watch.first_too_many = watch.compositions;
            watch.keys_left_then = vb.keys.size();
        }
    };
    const auto start = std::chrono::steady_clock::now();
    const render::RunResult r = render::run_virtual(b, vegu_main, words);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak %s: %u compositions, at most %d windows open, %.1f s\n",
                words.empty() ? "keyboard" : words.back().c_str(), watch.compositions, watch.most_open, s);
    b.on_screen_write = nullptr;
    return r;
}

// Runs the program over the scripted keys: it must end normally with every key used up and
// never hold more windows open than the bound.
void expect_whole_run(const std::vector<ScriptKey> &keys, const std::vector<std::string> &words) {
    platform::VirtualBackend b;
    b.keys.assign(keys.begin(), keys.end());
    Watch watch;
    const render::RunResult r = watched_run(b, words, watch);
    EXPECT_FALSE(r.stopped) << "the run waited for a key with " << b.keys.size() << " left";
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(b.keys.empty()) << "the run ended with " << b.keys.size() << " keys left";
    EXPECT_LE(watch.most_open, kMostWindows)
        << "first at composition " << watch.first_too_many << ", after key " << keys.size() - watch.keys_left_then;
}

TEST(Soak, RandomKeysRecordedThenPlayedBack) {
    const unsigned long seed = env_number("VEGU_SOAK_SEED", 1);
    const unsigned long count = env_number("VEGU_SOAK_KEYS", VEGU_SOAK_DEFAULT_KEYS);
    SCOPED_TRACE("rerun with VEGU_SOAK_SEED=" + std::to_string(seed) + " VEGU_SOAK_KEYS=" + std::to_string(count));
    announce(seed, count);
    const std::vector<ScriptKey> keys = soak_keys(seed, count);
    WorkDir dir;

    // 1. Recording: every key, comments typed after Alt-C among them.
    expect_whole_run(keys, {"mode=make"});

    // 2. Playback of what was recorded, with nothing typed: it ends with the recorded answer.
    const std::string recorded = dir.read("insdemo.ins");
    ASSERT_FALSE(recorded.empty()) << "nothing was recorded";
    expect_whole_run({}, {"mode=demo"});
}

TEST(Soak, RandomKeysFromTheKeyboard) {
    const unsigned long seed = env_number("VEGU_SOAK_SEED", 1) + 1;
    const unsigned long count = env_number("VEGU_SOAK_KEYS", VEGU_SOAK_DEFAULT_KEYS);
    SCOPED_TRACE("rerun with VEGU_SOAK_SEED=" + std::to_string(seed - 1) + " VEGU_SOAK_KEYS=" + std::to_string(count));
    announce(seed - 1, count);
    const std::vector<ScriptKey> keys = soak_keys(seed, count);
    WorkDir dir;
    expect_whole_run(keys, {});
}

}  // namespace
