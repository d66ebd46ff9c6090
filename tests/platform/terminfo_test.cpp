// Whether the program runs on a terminal type, from its terminfo entry.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminfo.h"

namespace {

// The entries are built by hand and passed in beside the name, so the verdicts checked here don't
// depend on which terminal types the machine has installed.
TEST(Terminfo, TerminalsThatCannotPlaceTheCursorAreRefused) {
    struct Case {
        const char *term;
        terminfo::Entry entry;
        bool refused;
    };
    const terminfo::Entry full{.found = true, .generic = false, .cursor = true, .colors = 256, .direct = false};
    const Case cases[] = {
        {"xterm-256color", full, false},
        {"dumb", {.found = true, .generic = true, .cursor = false}, true},
        {"dumb", {}, true},  // refused even without a terminfo database
        {"", {}, true},
        {nullptr, {}, true},
        {"printer", {.found = true, .generic = false, .cursor = false}, true},
        {"glass-tty", {.found = true, .generic = true, .cursor = true}, true},
        {"my-own-terminal", {}, false},  // unknown to the database: given the benefit of the doubt
    };
    for (const Case &c : cases) {
        const std::string why = term::refusal(c.term, c.entry);
        // An empty string means the terminal is accepted, so "xterm-256color" must give "" and
        // "dumb" a reason.
        EXPECT_EQ(!why.empty(), c.refused) << (c.term ? c.term : "(unset)") << ": " << why;
        // The null test comes before the dereference, as one case has no name at all; unset and
        // empty names are only checked for being refused, not for the wording.
        if (c.refused && c.term && *c.term) {
            EXPECT_NE(why.find(std::string("TERM=") + c.term), std::string::npos) << why;
        }
    }
}

// Unlike the table above, this reads the machine's own database, so it needs entries for both
// xterm-256color and dumb.
TEST(Terminfo, EntriesOfTheDatabase) {
    const terminfo::Entry xterm = terminfo::lookup("xterm-256color");
    ASSERT_TRUE(xterm.found) << "the terminfo database has xterm-256color";
    EXPECT_TRUE(xterm.cursor);
    EXPECT_EQ(xterm.colors, 256);
    // Being found and being able to place the cursor are separate answers: dumb has an entry but
    // no cursor movement.
    const terminfo::Entry dumb = terminfo::lookup("dumb");
    EXPECT_TRUE(dumb.found);
    EXPECT_FALSE(dumb.cursor);
    EXPECT_FALSE(terminfo::lookup("no-such-terminal-type").found);
}

// The flags the frame writer takes from real entries of the installed database, as each entry
// has them: erasing in colour wants "ech" and "bce" both (xterm-kitty and ansi have "ech" and
// no "bce": an erase there leaves the default colours), repeating wants "rep", moving cells
// along a row wants "ich" or "ich1" with "dch" or "dch1".
TEST(Terminfo, TheFramesFlagsAreWhatEachEntrySays) {
    struct Case {
        const char *term;
        bool erase, repeat, shift;
    };
    const Case cases[] = {
        {"xterm-256color", true, true, true},  {"xterm-kitty", false, true, true}, {"ansi", false, true, true},
        {"linux", true, false, true},          {"screen", false, false, true},     {"screen-256color", false, false, true},
        {"tmux-256color", false, false, true}, {"vt100", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term);
        const terminfo::Entry e = terminfo::lookup(c.term);
        ASSERT_TRUE(e.found) << "the database has no " << c.term << " (scripts/deps.sh installs it)";
        EXPECT_EQ(e.erase, c.erase);
        EXPECT_EQ(e.repeat, c.repeat);
        EXPECT_EQ(e.shift, c.shift);
    }
}

}  // namespace
