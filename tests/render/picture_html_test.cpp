// The HTML page of the screen: self-contained, escaped, and as rendered by a browser (Debian's
// chromium, headless): the colours of the cells, joined box lines, blinking, copyable text,
// and no request leaving the page.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>

#include "platform/vga.h"
#include "render/picture.h"
#include "render/picture_screen.h"
#include "support/screen.h"

namespace {

const char kChromium[] = "/usr/bin/chromium";

// The image comes from vt::known_screen, so the places the tests below look at, such as
// vt::kBarRow or vt::kBlinkCol, are places on this page.
std::string known_page() {
    std::uint8_t img[platform::kScreenBytes];
    vt::known_screen(img);
    return render::screen_html(img);
}

TEST(Html, PageIsSelfContainedAndEscaped) {
    const std::string page = known_page();
    // The search runs over the page's raw text, so the screen image itself must hold none of these
    // strings either. "//" also covers addresses without a scheme.
    for (const char *outside :
         {"http:", "https:", "//", "src=", "href=", "url(", "@import", "<script", "<link", "<img", "<iframe", "<object"})
        EXPECT_EQ(page.find(outside), std::string::npos) << "the page refers outside itself: " << outside;
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    // The ">" and "<" on both sides prove that the text stands whole in one element, with no tag
    // between its letters.
    EXPECT_NE(page.find(">" + vt::kRussianText + "<"), std::string::npos) << "the Russian text as text, in UTF-8";
    // The cells hold "&amp;" as plain characters. Its ampersand must be escaped again, to
    // "&amp;amp;", or a browser would show a lone "&".
    EXPECT_NE(page.find(">&lt;b&gt;&amp;amp;&quot;Q&quot;\\&lt;/b&gt;<"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

TEST(Html, RunnerPageIsTheRawScreenOfTheSameRun) {
    vt::TempDir d;
    const vt::Render r = vt::render({"--html", d.file("s.html"), "--raw", d.file("s.raw"), "--", "mode=make", "a"});
    ASSERT_EQ(r.output, "stopped: waiting for a key\n");
    const std::string raw = d.read("s.raw"), page = d.read("s.html");
    // 80 x 25 cells of two bytes each. This has to be an ASSERT: screen_html gets a bare pointer
    // with no length and must not be handed a shorter string.
    ASSERT_EQ(raw.size(), 4000u);
    EXPECT_EQ(page, render::screen_html(reinterpret_cast<const std::uint8_t *>(raw.data())));
    EXPECT_NE(page.find("Wrong Command Line. Hit Key to Exit."), std::string::npos);
    EXPECT_NE(page.find("╔═══"), std::string::npos);
}

// Connections to a port on the loopback that the browser takes for its proxy: every request
// the browser makes comes here, whatever its host.
class Proxy {
public:
    // The zeroed address asks for port 0, so the system picks a free port and getsockname reads it
    // back. The thread starts last, when the socket is listening and all members exist. If a call
    // fails, port_ stays 0 and no thread runs.
    Proxy() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr *>(&a), n) != 0 || listen(fd_, 64) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~Proxy() {
        // The order matters: serve() sees the flag within its 50 ms poll when idle, the join waits
        // for it to leave, and only then is the socket it polls closed.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    // The first line of each request, "GET http://host/..." or "CONNECT host:443 ...".
    std::vector<std::string> requests() {
        // The serving thread may be appending at this moment, so the caller gets a copy made under
        // the lock.
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }

private:
    // Takes one connection at a time, notes its first line and closes it without an answer, so a
    // request made through this proxy fails in the browser but is still seen.
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string line;
            char buf[512];
            pollfd q{c, POLLIN, 0};
            // A request may arrive in pieces. Reading ends at a newline, at 2048 bytes or more,
            // when the peer closes, or after two seconds of silence, so a stuck connection cannot
            // hold up the others for good.
            while (line.find('\n') == std::string::npos && line.size() < 2048 && poll(&q, 1, 2000) > 0) {
                const ssize_t got = read(c, buf, sizeof buf);
                if (got <= 0) break;
                line.append(buf, std::size_t(got));
            }
            close(c);
            // A connection that says nothing asks for nothing: the browser now and then opens
            // one and closes it unused, as it drops a request of its own or shuts down.
            if (line.empty()) continue;
            std::lock_guard<std::mutex> l(m_);
            requests_.push_back(line.substr(0, line.find_first_of("\r\n")));
        }
    }
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<std::string> requests_;
};

// The browser's own services, which it calls whatever page it shows.
bool browser_service(const std::string &request) {
    std::string host = request.substr(request.find(' ') + 1);
    if (host.rfind("http://", 0) == 0) host = host.substr(7);
    host = host.substr(0, host.find_first_of(":/ "));
    for (const std::string domain : {".google.com", ".googleapis.com", ".gstatic.com", ".gvt1.com", ".gvt2.com"})
        if (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0)
            return true;
    return false;
}

// Runs headless chromium on a file with one action (--dump-dom, --screenshot=FILE) through
// the proxy; returns what it printed.
std::string chromium(const std::string &file, const std::string &action, int proxy_port) {
    // A new profile for each run, so that no cache or setting of an earlier run changes what is
    // requested. It must outlive the process below.
    vt::TempDir profile;
    // "timeout" ends a hung browser after 90 seconds. Chromium by itself goes past a proxy for
    // loopback hosts; "<-loopback>" takes that exception away, so those requests are seen too.
    std::vector<std::string> args = {"timeout",
                                     "90",
                                     kChromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.path(),
                                     "--window-size=900,500",
                                     "--hide-scrollbars",
                                     "--disable-dev-shm-usage",
                                     "--proxy-server=http://127.0.0.1:" + std::to_string(proxy_port),
                                     "--proxy-bypass-list=<-loopback>",
                                     action,
                                     "file://" + file};
    // Chromium does not start as root with its sandbox on. Position 3 is just after the program's
    // path; any earlier and the option would go to "timeout".
    if (geteuid() == 0) args.insert(args.begin() + 3, "--no-sandbox");
    // The exit status is not looked at: callers find a failed run by the missing screenshot or
    // DOM.
    return vt::run_process(args, vt::Capture::Out).output;
}

// Compares red, green and blue apart, the tolerance included: with 8, 0x0000AA matches 0x0000B2
// but not 0x0000B3.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 48) {
    for (int shift : {16, 8, 0})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}

// The screen's place in a screenshot: everything that is not the page's own background.
struct Grid {
    int left = 0, top = 0, right = -1, bottom = -1;  // pixels, included
    double cw = 0, ch = 0;                           // a cell's size
    // Columns and rows count from 1, and f is the part of the cell: 0 its near edge, 0.5 its
    // middle, 1 the next cell's edge. With left 0 and cells 8 wide, x(10, 0) is 72, x(10) is 76
    // and x(10, 1) is 80, so loops stop before f = 1.
    int x(int col, double f = 0.5) const { return left + int((col - 1 + f) * cw); }
    int y(int row, double f = 0.5) const { return top + int((row - 1 + f) * ch); }
};
Grid find_grid(const vt::Rgb &p) {
    Grid g;
    // The bounds start inside out, so the first pixel found sets all four. If none is found, the
    // cell sizes come out negative.
    g.left = p.width;
    g.top = p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != 0x202020) {
                g.left = std::min(g.left, x);
                g.right = std::max(g.right, x);
                g.top = std::min(g.top, y);
                g.bottom = std::max(g.bottom, y);
            }
    // The width is kept as a fraction: 660 pixels give 8.25 a cell, and cutting that to 8 would
    // put the middle of column 80 about 20 pixels too far left.
    g.cw = (g.right - g.left + 1) / 80.0;
    g.ch = (g.bottom - g.top + 1) / 25.0;
    return g;
}

// Pixels of one cell, a pixel in from its edges.
template <typename F>
bool any_in_cell(const vt::Rgb &p, const Grid &g, int col, int row, F f) {
    // Cell edges are rounded to whole pixels, so the outermost ones may show a neighbour's colour.
    // A cell 16 pixels high is read from its pixel 1 to 14.
    for (int y = g.y(row, 0) + 1; y < g.y(row, 1) - 1; ++y)
        for (int x = g.x(col, 0) + 1; x < g.x(col, 1) - 1; ++x)
            if (f(p.at(x, y))) return true;
    return false;
}

class HtmlInChromium : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running. The members, the proxy's thread
        // among them, are already built by then.
        if (access(kChromium, X_OK) != 0)
            GTEST_SKIP() << kChromium << " is not installed (Debian package chromium): the page is not rendered";
    }
    vt::TempDir d;
    // Each test has its own fixture object, so the requests of one test never show up in another.
    Proxy proxy;
};

TEST_F(HtmlInChromium, ShowsTheCellsInTheirColoursWithJoinedBoxLines) {
    d.write("screen.html", known_page());
    chromium(d.file("screen.html"), "--screenshot=" + d.file("shot.png"), proxy.port());
    vt::Rgb p;
    ASSERT_TRUE(vt::read_png(d.file("shot.png"), p)) << "no screenshot";
    const Grid g = find_grid(p);
    ASSERT_EQ(g.bottom - g.top + 1, 400) << "25 rows of one line each, 16 pixels high";
    ASSERT_GT(g.cw, 7.0);

    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(near(p.at(g.x(2 + i), g.y(vt::kBarRow)), vga::rgb[std::size_t(i)], 8)) << "foreground " << i;
    // Only eight backgrounds: the top bit of the attribute means blinking, not a bright
    // background.
    for (int j = 0; j < 8; ++j)
        EXPECT_TRUE(near(p.at(g.x(2 + j), g.y(vt::kBackRow)), vga::rgb[std::size_t(j)], 8)) << "background " << j;
    EXPECT_TRUE(near(p.at(g.x(70), g.y(24)), vga::rgb[1], 8));
    // One pixel near the colour is enough, with the wider default tolerance, because smoothing
    // blends thin letter strokes with the background.
    EXPECT_TRUE(any_in_cell(p, g, vt::kTextCol, vt::kTextRow, [](std::uint32_t c) { return near(c, vga::rgb[14]); }));

    // ║ in column 10 from row 6 to row 8, and ═ in row 5 from column 11 to 44: unbroken strokes.
    const std::uint32_t white = vga::rgb[15];
    bool down = false, across = false;
    // Looks for one line of pixels that stays white from the top of row 6 to the bottom of row 8,
    // 48 pixels at 16 a row. One is enough, since the gap between the two strokes is never white.
    for (int x = g.x(10, 0); x < g.x(10, 1) && !down; ++x) {
        bool all = true;
        for (int y = g.y(6, 0); y < g.y(8, 1) && all; ++y) all = near(p.at(x, y), white, 80);
        down = all;
    }
    for (int y = g.y(5, 0); y < g.y(5, 1) && !across; ++y) {
        bool all = true;
        for (int x = g.x(11, 0); x < g.x(44, 1) && all; ++x) all = near(p.at(x, y), white, 80);
        across = all;
    }
    EXPECT_TRUE(down) << "the vertical double line breaks between rows";
    EXPECT_TRUE(across) << "the horizontal double line breaks between cells";
    for (const std::string &r : proxy.requests()) EXPECT_TRUE(browser_service(r)) << "the page asked for " << r;
}

TEST_F(HtmlInChromium, BlinkingCellShowsAndHidesItsCharacter) {
    // The page with its blinking held at a moment of the "on" phase, then of the "off" phase.
    const std::string page = known_page();
    // A paused animation stands still at its start, and a negative delay moves that start 0.6 s
    // in. The picture then does not depend on when the screenshot is taken.
    const std::string hold[] = {".k{animation-play-state:paused}", ".k{animation-play-state:paused;animation-delay:-0.6s}"};
    bool shown[2];
    for (int phase = 0; phase < 2; ++phase) {
        std::string held = page;
        // Put last in the head, the rule follows the styles already there and so wins over one of
        // equal weight.
        held.insert(held.find("</head>"), "<style>" + hold[phase] + "</style>\n");
        d.write("held.html", held);
        chromium(d.file("held.html"), "--screenshot=" + d.file("held.png"), proxy.port());
        vt::Rgb p;
        ASSERT_TRUE(vt::read_png(d.file("held.png"), p)) << "no screenshot";
        const Grid g = find_grid(p);
        // Any pixel that is not the blue background counts as the character being visible.
        shown[phase] =
            any_in_cell(p, g, vt::kBlinkCol, vt::kBlinkRow, [](std::uint32_t c) { return !near(c, vga::rgb[1], 8); });
        // Taken 8% down the cell, pixel 1 of 16, to read the background above the character's
        // strokes.
        EXPECT_TRUE(near(p.at(g.x(vt::kBlinkCol, 0.5), g.y(vt::kBlinkRow, 0.08)), vga::rgb[1], 8))
            << "blue, not light blue, behind the blinking cell";
    }
    EXPECT_TRUE(shown[0]) << "the character is hidden in the on phase";
    EXPECT_FALSE(shown[1]) << "the character stays in the off phase";
}

TEST_F(HtmlInChromium, TextIsTextAndNoRequestLeavesThePage) {
    d.write("screen.html", known_page());
    const std::string dom = chromium(d.file("screen.html"), "--dump-dom", proxy.port());
    ASSERT_NE(dom.find("</pre>"), std::string::npos) << "no DOM from chromium:\n" << dom;
    EXPECT_NE(dom.find(">" + vt::kRussianText + "<"), std::string::npos) << dom;
    // The page's source has &quot; here, but a browser writing out its DOM leaves quotes in text
    // unescaped.
    EXPECT_NE(dom.find(">&lt;b&gt;&amp;amp;\"Q\"\\&lt;/b&gt;<"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<b>"), std::string::npos);
    for (const std::string &r : proxy.requests()) EXPECT_TRUE(browser_service(r)) << "the page asked for " << r;

    // The watch sees a page that does refer outside itself.
    d.write("outside.html", "<!DOCTYPE html><img src=\"http://vegu.invalid/x.png\">");
    chromium(d.file("outside.html"), "--dump-dom", proxy.port());
    bool seen = false;
    // The list still holds the requests of the first page, so the host is searched for by name.
    // Names under .invalid never resolve, but a browser with a proxy hands the name over
    // unresolved.
    for (const std::string &r : proxy.requests()) seen = seen || r.find("vegu.invalid") != std::string::npos;
    EXPECT_TRUE(seen) << "the proxy saw no request of a page with an outside image";
}

}  // namespace
