#include "platform/terminal/sound_card.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/square_wave.h"

namespace term {

namespace {

// ---- The few calls of libasound the card needs, declared here, as the library is loaded
// at run time and its headers need not be installed.

struct Pcm;                              // snd_pcm_t
struct HwParams;                         // snd_pcm_hw_params_t
constexpr int kPlayback = 0;             // SND_PCM_STREAM_PLAYBACK
constexpr int kNonBlocking = 1;          // SND_PCM_NONBLOCK
constexpr int kInterleaved = 3;          // SND_PCM_ACCESS_RW_INTERLEAVED
constexpr int kSigned16Little = 2;       // SND_PCM_FORMAT_S16_LE
constexpr unsigned kWantedRate = 48000;  // asked for; the device says what it takes

using ErrorHandler = void (*)(const char *file, int line, const char *function, int err, const char *fmt, ...);

struct Library {
    int (*pcm_open)(Pcm **, const char *, int, int);
    int (*pcm_nonblock)(Pcm *, int);
    int (*hw_params_malloc)(HwParams **);
    void (*hw_params_free)(HwParams *);
    int (*hw_params_any)(Pcm *, HwParams *);
    int (*hw_params_set_access)(Pcm *, HwParams *, int);
    int (*hw_params_set_format)(Pcm *, HwParams *, int);
    int (*hw_params_set_channels)(Pcm *, HwParams *, unsigned);
    int (*hw_params_set_rate_near)(Pcm *, HwParams *, unsigned *, int *);
    int (*hw_params)(Pcm *, HwParams *);
    long (*pcm_writei)(Pcm *, const void *, unsigned long);
    int (*pcm_recover)(Pcm *, int, int);
    int (*pcm_drain)(Pcm *);
    int (*pcm_close)(Pcm *);
    int (*lib_error_set_handler)(ErrorHandler);
};

// The library's own messages would land on the screen: it says nothing.
void say_nothing(const char *, int, const char *, int, const char *, ...) {}

template <class F>
bool find(void *lib, const char *name, F &f) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

// Loads the library and finds its calls; false where it or one of them is not there.
bool load(Library &l) {
    void *lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    const bool all =
        find(lib, "snd_pcm_open", l.pcm_open) && find(lib, "snd_pcm_nonblock", l.pcm_nonblock) &&
        find(lib, "snd_pcm_hw_params_malloc", l.hw_params_malloc) && find(lib, "snd_pcm_hw_params_free", l.hw_params_free) &&
        find(lib, "snd_pcm_hw_params_any", l.hw_params_any) &&
        find(lib, "snd_pcm_hw_params_set_access", l.hw_params_set_access) &&
        find(lib, "snd_pcm_hw_params_set_format", l.hw_params_set_format) &&
        find(lib, "snd_pcm_hw_params_set_channels", l.hw_params_set_channels) &&
        find(lib, "snd_pcm_hw_params_set_rate_near", l.hw_params_set_rate_near) &&
        find(lib, "snd_pcm_hw_params", l.hw_params) && find(lib, "snd_pcm_writei", l.pcm_writei) &&
        find(lib, "snd_pcm_recover", l.pcm_recover) && find(lib, "snd_pcm_drain", l.pcm_drain) &&
        find(lib, "snd_pcm_close", l.pcm_close) && find(lib, "snd_lib_error_set_handler", l.lib_error_set_handler);
    // The library stays loaded for the rest of the run: its configuration is read once.
    if (!all) return false;
    l.lib_error_set_handler(say_nothing);
    return true;
}

// Standard error while the device opens: the sound servers' own libraries, which the library
// loads for them, may write there as they connect, and it is the terminal. It points to
// nowhere meanwhile; this holds where it pointed, for whichever thread puts it back first.
std::atomic<int> held_stderr{-1};

void put_back_stderr() {
    const int fd = held_stderr.exchange(-1);
    if (fd < 0) return;
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

// Opens the default device for 16-bit mono at the rate it takes, into pcm and rate; false,
// and nothing open, where it cannot be.
bool open_device(const Library &l, Pcm *&pcm, unsigned &rate) {
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nowhere >= 0) {
        held_stderr = saved;
        ::dup2(nowhere, STDERR_FILENO);
    } else if (saved >= 0) {
        ::close(saved);
    }
    if (nowhere >= 0) ::close(nowhere);
    // Without waiting for a device another program holds; then waiting, to play.
    bool ok = l.pcm_open(&pcm, "default", kPlayback, kNonBlocking) == 0;
    put_back_stderr();
    if (!ok) return false;
    HwParams *p = nullptr;
    rate = kWantedRate;
    int dir = 0;
    ok = l.pcm_nonblock(pcm, 0) == 0 && l.hw_params_malloc(&p) == 0 && l.hw_params_any(pcm, p) >= 0 &&
         l.hw_params_set_access(pcm, p, kInterleaved) == 0 && l.hw_params_set_format(pcm, p, kSigned16Little) == 0 &&
         l.hw_params_set_channels(pcm, p, 1) == 0 && l.hw_params_set_rate_near(pcm, p, &rate, &dir) == 0 && rate > 0 &&
         l.hw_params(pcm, p) == 0;
    if (p) l.hw_params_free(p);
    if (!ok) {
        l.pcm_close(pcm);
        pcm = nullptr;
    }
    return ok;
}

// Writes the samples whole; an underrun is recovered from once each time. False when the
// device will take no more.
bool write_all(const Library &l, Pcm *pcm, const std::vector<std::int16_t> &s) {
    std::size_t done = 0;
    while (done < s.size()) {
        long n = l.pcm_writei(pcm, s.data() + done, s.size() - done);
        if (n < 0) n = l.pcm_recover(pcm, int(n), 1) == 0 ? 0 : n;
        if (n < 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// ---- What the program's thread tells the card's: the tones, each with how long the one
// before it lasted.

struct Change {
    unsigned hz;       // the tone from now on; 0: the tune ends
    std::uint64_t ms;  // how long the tone before this change lasted
};

struct Card {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Change> changes;  // not taken by the card's thread yet, oldest first
    bool closing = false;        // the run ends: play what is there, then end
    bool failed = false;         // no library or no device: the card plays nothing more
    bool done = false;           // the card's thread has ended
    std::thread thread;
};

// Created with the first tone and kept for the run; never freed while its thread may run.
Card *card = nullptr;

// Kept by the program's thread alone.
unsigned tone_on = 0;          // the tone sounding, 0 none
std::uint64_t waited_ms = 0;   // the program's waits since the last change
std::uint64_t changed_at = 0;  // when the last change came (monotonic ms)

// Long tunes are handed to the device in pieces of this many samples at most (about a second).
constexpr std::size_t kMostHeld = 48000;

// The card's thread: a tune's tones rendered as they end, handed to the device when the tune
// ends, which plays them out before it is closed.
void play(Card &c) {
    Library lib{};
    bool loaded = false;
    Pcm *pcm = nullptr;
    unsigned rate = 0, hz = 0;
    std::uint64_t k = 0;  // the samples of the tone so far
    std::vector<std::int16_t> held;
    std::unique_lock lock(c.m);
    for (;;) {
        c.cv.wait(lock, [&] { return !c.changes.empty() || c.closing; });
        if (c.changes.empty()) break;
        const Change ch = c.changes.front();
        c.changes.pop_front();
        lock.unlock();
        bool ok = true;
        if (!pcm) {
            // A tune begins: the library, once, and the device.
            if (ch.hz != 0) {
                ok = (loaded || (loaded = load(lib))) && open_device(lib, pcm, rate);
                hz = ch.hz;
                k = 0;
            }
        } else {
            // The tone before the change, for as long as it lasted.
            const std::uint64_t n = platform::samples_in(ch.ms, rate);
            for (std::uint64_t i = 0; i < n; ++i) held.push_back(platform::square_sample(k + i, hz, rate));
            k = ch.hz == hz ? k + n : 0;
            hz = ch.hz;
            if (hz == 0 || held.size() >= kMostHeld) {
                ok = write_all(lib, pcm, held);
                held.clear();
            }
            if (hz == 0 || !ok) {
                if (ok) lib.pcm_drain(pcm);
                lib.pcm_close(pcm);
                pcm = nullptr;
            }
        }
        lock.lock();
        if (!ok) {
            c.failed = true;
            c.changes.clear();
            break;
        }
    }
    if (pcm) lib.pcm_close(pcm);
    c.done = true;
    c.cv.notify_all();
}

// The card's thread, started with every signal held off: the handlers run on the program's.
void start_card() {
    card = new Card;
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old);
    try {
        card->thread = std::thread(play, std::ref(*card));
    } catch (const std::system_error &) {
        card->failed = card->done = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

bool card_sound(unsigned hz) {
    if (!card) start_card();
    const std::uint64_t now = platform::monotonic_ms();
    const std::uint64_t lasted = waited_ms ? waited_ms : now - changed_at;
    {
        std::lock_guard lock(card->m);
        if (card->failed) return false;
        // Silence after silence changes nothing.
        if (hz != 0 || tone_on != 0) card->changes.push_back({hz, lasted});
    }
    card->cv.notify_all();
    tone_on = hz;
    waited_ms = 0;
    changed_at = now;
    return true;
}

void card_waits(unsigned ms) {
    if (tone_on) waited_ms += ms;
}

void card_close() {
    if (!card) return;
    std::unique_lock lock(card->m);
    card->closing = true;
    card->cv.notify_all();
    const bool done = card->cv.wait_for(lock, std::chrono::seconds(1), [] { return card->done; });
    lock.unlock();
    // A device that does not play holds its thread: it is left to end with the process, and
    // standard error, should it hang while opening, is put back for what the run says last.
    if (!done) put_back_stderr();
    if (card->thread.joinable()) {
        if (done) card->thread.join();
        else card->thread.detach();
    }
    if (done) delete card;
    card = nullptr;
    tone_on = 0;
    waited_ms = 0;
}

}  // namespace term
