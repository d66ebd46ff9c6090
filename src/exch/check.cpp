#include "exch/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/colours.h"
#include "exch/exch.h"
#include "platform/colour_vision.h"
#include "platform/files/file_errors.h"
#include "platform/joined.h"
#include "platform/vga.h"

namespace {

// The contrast ratio of two of the sixteen colours, as WCAG 2 measures it.
double contrast(int a, int b) { return vision::contrast(vga::rgb[std::size_t(a)], vga::rgb[std::size_t(b)]); }

// Below this ratio a pair is hard to read.
constexpr double kLowContrast = 3.0;

// An entry by number and by the element of VEGU's screen it paints: "entry 4 (меню = рамка)".
std::string entry_name(int num) { return "entry " + std::to_string(num) + " (" + std::string(EntryComment(num)) + ")"; }

// A contrast ratio to one decimal, rounded down, so that a ratio below 3 never shows as 3.0.
std::string ratio_text(double ratio) {
    char figure[16];
    std::snprintf(figure, sizeof figure, "%.1f", std::floor(ratio * 10) / 10);
    return figure;
}

std::string quoted(std::string_view s) { return std::string("\"").append(s) + "\""; }

std::string_view without_line_end(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Without the blanks, commas and line end around it.
std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t,\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t,\r\n") - first + 1);
}

// What a line without colour names is said to do when nothing shows that it stands in for the
// line of its entry.
const std::string_view kShifts = ", and shifts every later entry by one";

// The entry whose built-in comment a whole line carries, as the program saves it; -1 for none.
int named_entry(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const std::size_t semi = text.find(';');
    if (semi == std::string_view::npos) return -1;
    std::string_view comment = text.substr(semi);
    while (!comment.empty() &&
           (comment.back() == ' ' || comment.back() == '\t' || comment.back() == '\r' || comment.back() == '\n'))
        comment.remove_suffix(1);
    for (int k = 0; k < SIZE; ++k)
        if (comment == COMM[k]) return k;
    return -1;
}

// What one piece that fills an entry holds: the names the reader could not take, and a pair
// that cannot or can hardly be seen. named: its comment names the entry it is meant for.
void entry_findings(const LineRead &r, bool named, std::vector<Finding> &out) {
    const std::string who = entry_name(r.entry);
    auto add = [&](Level level, const std::string &text) { out.push_back({r.line, level, text}); };
    const std::string_view fg = r.read.names[0];
    // The reader passes over all before the first Latin letter: a number in a name's place.
    const std::string_view skipped = trimmed(r.read.skipped);
    if (fg.empty()) {
        const bool blank = without_line_end(r.text).find_first_not_of(" \t") == std::string_view::npos;
        const std::string what = blank             ? "a blank line"
                                 : skipped.empty() ? "a line without colour names"
                                                   : quoted(skipped) + ", a line without colour names,";
        add(Level::Warning, what + " counts as " + who + ", BLACK on BLACK" + std::string(named ? "" : kShifts));
        return;
    }
    if (!skipped.empty())
        add(Level::Warning, quoted(skipped) + " is passed over, as the names start at the first Latin letter: " + who +
                                " gets " + PairName(r.read.col, r.read.gnd));
    const char *field[2] = {"foreground", "background"};
    for (int k = 0; k < 2; ++k) {
        const std::string_view token = r.read.names[k], name = without_line_end(token);
        if (ColourOf(token) >= 0) continue;
        if (name.empty()) {
            if (skipped.empty()) add(Level::Warning, "only one colour name: " + who + " gets background BLACK");
        } else if (ColourOf(name) >= 0) {
            add(Level::Warning, "no comment after " + quoted(name) + ", so the line end is read as part of the name: " +
                                    who + " gets " + field[k] + " BLACK, not " + ColourNames[ColourOf(name)]);
        } else {
            add(Level::Warning, quoted(name) + " is not a colour name: " + who + " gets " + field[k] + " BLACK");
        }
    }
    // A background of 8-15 sets the attribute's blink bit: the PC shows its low three bits, blinking.
    const int col = r.read.col, gnd = r.read.gnd;
    const std::uint8_t attr = vga::attribute(unsigned(col), unsigned(gnd));
    const int shown = vga::background(attr);
    const std::string pair = PairName(col, gnd);
    const std::string as_shown = vga::blinks(attr) ? ", shown as " + PairName(col, shown) + " blinking" : "";
    if (col == shown) {
        add(Level::Warning, who + " is " + pair + as_shown + ": its text cannot be seen");
        return;
    }
    if (vga::blinks(attr))
        add(Level::Note, who + " has background " + ColourNames[gnd] + ": a PC text screen shows it as " +
                             ColourNames[shown] + ", with the text blinking");
    if (const double ratio = contrast(col, shown); ratio < kLowContrast)
        add(Level::Note, who + " is " + pair + as_shown + ", a contrast of " + ratio_text(ratio) + ":1, below 3:1");
}

// Where a pair of text that reads at 3:1 or more falls below it as one of the visions sees
// it, a note naming them. A pair below 3:1 for everyone has its note already.
void vision_findings(const LineRead &r, std::span<const vision::Kind> visions, std::vector<Finding> &out) {
    const int col = r.read.col, shown = vga::background(vga::attribute(unsigned(col), unsigned(r.read.gnd)));
    if (visions.empty() || !ShownAsText(r.entry) || col == shown || contrast(col, shown) < kLowContrast) return;
    std::vector<std::string> low;
    for (const vision::Kind k : visions) {
        const double ratio =
            vision::contrast(vision::seen(vga::rgb[std::size_t(col)], k), vision::seen(vga::rgb[std::size_t(shown)], k));
        if (ratio < kLowContrast) low.push_back(std::string(vision::condition(k)) + " (" + ratio_text(ratio) + ":1)");
    }
    if (low.empty()) return;
    out.push_back({r.line, Level::Note,
                   entry_name(r.entry) + " is " + PairName(col, shown) + ", below 3:1 as seen with " + joined(low)});
}

// The findings of one line of the file, which may have been read in several pieces.
struct LineFindings {
    int line = 0, pieces = 0;
    std::size_t bytes = 0;
    std::vector<int> entries;  // the entries its pieces count as
    std::vector<Finding> found;
};

// "no entry", "entry 4", "entries 4 and 5", "entries 4, 5 and 6".
std::string entry_list(const std::vector<int> &e) {
    if (e.empty()) return "no entry";
    std::vector<std::string> numbers;
    for (const int n : e) numbers.push_back(std::to_string(n));
    return (e.size() == 1 ? "entry " : "entries ") + joined(numbers);
}

// One piece that fills an entry, for the check of the lines' places.
struct Piece {
    int line, entry;
    int named;   // the entry its comment names; -1 for none
    bool blank;  // without colour names and not named: an extra line, or one in place of a line
    bool more;   // a further piece of a long line, which the line's warning names
};

// Every line the program saves names its entry in its comment. Where a line's comment names
// another entry than the one it fills, lines above it are missing, too many, or out of their
// order: said at the line where it starts, not again for each line it shifts, nor where a long
// line or a blank line, said already, accounts for it. Blank lines that stand in for a line,
// shifting nothing, go to in_place.
void placement_findings(const std::vector<Piece> &pieces, std::vector<Finding> &out, std::vector<int> &in_place) {
    int last_k = -1, last_e = -1;  // the comment and the entry of the last line in order
    int extra = 0;                 // entries filled since then that are known to be extra
    std::vector<int> blanks;       // the blank lines since then
    for (std::size_t j = 0; j < pieces.size(); ++j) {
        const Piece &p = pieces[j];
        if (p.more) ++extra;
        if (p.blank) blanks.push_back(p.line);
        if (p.named < 0) continue;
        const int k = p.named, e = p.entry;
        const std::string line_of = "the line of " + entry_name(k);
        const std::string read_as = e == k ? "is read as its own entry" : "is read as " + entry_name(e);
        // A comment that does not go forward: a line doubled, or one out of its order.
        if (k <= last_k) {
            ++extra;
            if (e == k) continue;
            out.push_back({p.line, Level::Warning,
                           k == last_k ? line_of + " again, as its comment says: it " + read_as
                                       : line_of + ", as its comment says, comes after the line of entry " +
                                             std::to_string(last_k) + ": it " + read_as});
            continue;
        }
        // The entries filled since the last line in order, against the lines meant to be there.
        const int over = (e - last_e) - (k - last_k) - extra;
        const std::string head = line_of + ", as its comment says, " + read_as + ": ";
        int later = -1;  // a line meant to be above it that comes further down
        for (std::size_t m = j + 1; m < pieces.size() && later < 0; ++m)
            if (pieces[m].named > last_k && pieces[m].named < k) later = pieces[m].named;
        if (over < 0 && later >= 0) {
            out.push_back({p.line, Level::Warning, head + "it comes before the line of entry " + std::to_string(later)});
        } else if (over < 0) {
            out.push_back({p.line, Level::Warning,
                           head + (over == -1 ? std::string("a line is missing above it")
                                              : std::to_string(-over) + " lines are missing above it")});
        } else if (over > int(blanks.size())) {
            const int too_many = over - int(blanks.size());
            out.push_back({p.line, Level::Warning,
                           head + (too_many == 1 ? std::string("above it is a line too many")
                                                 : "above it are " + std::to_string(too_many) + " lines too many")});
        }
        // Nothing was shifted here: the blank lines took the places of lines.
        if (over <= 0) in_place.insert(in_place.end(), blanks.begin(), blanks.end());
        last_k = k;
        last_e = e;
        extra = 0;
        blanks.clear();
    }
}

void flush(LineFindings &l, std::vector<Finding> &out) {
    if (l.pieces > 1)
        out.push_back({l.line, Level::Warning,
                       "the line is " + std::to_string(l.bytes) + " bytes long and is read in pieces of " +
                           std::to_string(kPieceBytes) + " bytes, as " + std::to_string(l.pieces) + " lines (" +
                           entry_list(l.entries) + ")"});
    out.insert(out.end(), l.found.begin(), l.found.end());
    l = LineFindings{};
}

// The lines after the 40th entry, which the reader does not read: the first and the last of
// them, how many, and how many of them are entry lines.
struct PastTheEnd {
    int first = 0, last = 0, lines = 0, entries = 0, entry_line = 0;
    void count(const LineRead &r) {
        if (first == 0) first = r.line;
        if (r.line != last) ++lines;
        if (r.entry >= 0 && r.line != entry_line) {
            ++entries;
            entry_line = r.line;
        }
        last = r.line;
    }
};

// What one piece of a line read before the 40th entry says: a NUL in it, and for an entry
// its own findings, its pair's as the visions see it, and its place among the lines.
void piece_findings(const LineRead &r, std::span<const vision::Kind> visions, LineFindings &now, std::vector<Piece> &pieces,
                    int &filled) {
    now.line = r.line;
    ++now.pieces;
    now.bytes += r.text.size();
    if (const std::size_t nul = r.text.find('\0'); nul != std::string_view::npos)
        now.found.push_back({r.line, Level::Warning,
                             "a NUL byte at byte " + std::to_string(std::size_t(r.piece) * kPieceBytes + nul + 1) +
                                 ": the reader takes the line as ending there"});
    if (r.entry < 0) return;
    filled = r.entry + 1;
    now.entries.push_back(r.entry);
    const bool whole = r.piece == 0 && (r.text.ends_with('\n') || r.text.size() < std::size_t(kPieceBytes));
    const int named = whole ? named_entry(r.text) : -1;
    entry_findings(r, named >= 0, now.found);
    vision_findings(r, visions, now.found);
    pieces.push_back({r.line, r.entry, named, named < 0 && r.piece == 0 && r.read.names[0].empty(), r.piece > 0});
}

// Lines missing, too many or out of their order, among the lines in their places; a blank
// line that stands in for a line shifts nothing. In the order of the lines, a line's place
// before what its pair gives.
void place_findings(const std::vector<Piece> &pieces, std::vector<Finding> &findings) {
    std::vector<Finding> placed;
    std::vector<int> in_place;
    placement_findings(pieces, placed, in_place);
    for (Finding &f : findings)
        if (std::find(in_place.begin(), in_place.end(), f.line) != in_place.end() && f.text.ends_with(kShifts))
            f.text.resize(f.text.size() - kShifts.size());
    placed.insert(placed.end(), findings.begin(), findings.end());
    std::stable_sort(placed.begin(), placed.end(), [](const Finding &a, const Finding &b) { return a.line < b.line; });
    findings = std::move(placed);
}

// A file that cannot be read, or whose first line is not the header: what is said, and true.
bool unread_findings(std::vector<Finding> &findings) {
    if (LoadNote.err) {
        findings.push_back({0, Level::Error, std::string("cannot be opened: ") + platform::error_text(LoadNote.err)});
        return true;
    }
    if (!LoadNote.header) return false;
    const std::string_view header = ColourHeader;
    findings.push_back({1, Level::Error, std::string(LoadNote.header) + ": VEGU ignores the whole file"});
    findings.push_back(
        {1, Level::Note,
         "the first line must be " + quoted(header.substr(0, header.size() - 2)) + " in this letter case, ended by CR LF"});
    return true;
}

// Fewer than 40 entries, said at the last line: which keep their built-in colours.
void count_findings(int entries, int last_line, std::vector<Finding> &findings) {
    if (entries == 0)
        findings.push_back({last_line, Level::Warning, "no entry lines: every entry keeps its built-in colours"});
    else if (entries == SIZE - 1)
        findings.push_back({last_line, Level::Warning, "only 39 entries: entry 39 keeps its built-in colours"});
    else if (entries < SIZE)
        findings.push_back({last_line, Level::Warning,
                            "only " + std::to_string(entries) + " entries: entries " + std::to_string(entries) +
                                "-39 keep their built-in colours"});
}

// The lines after the 40th entry, said at the first of them.
void past_findings(const PastTheEnd &past, std::vector<Finding> &findings) {
    if (past.first == 0) return;
    const bool one = past.lines == 1;
    std::string text = one ? "line " + std::to_string(past.first) + " comes"
                           : "lines " + std::to_string(past.first) + "-" + std::to_string(past.last) + " come";
    text += std::string(" after the 40th entry and ") + (one ? "is" : "are") + " not read";
    if (past.entries > 0) text += one ? " (an entry line)" : " (" + std::to_string(past.entries) + " of them entry lines)";
    findings.push_back({past.first, Level::Warning, text});
}

}  // namespace

CheckResult CheckColourFile(const char *name, std::span<const vision::Kind> visions) {
    CheckResult c;
    LineFindings now;
    std::vector<Piece> pieces;
    PastTheEnd past;
    int last_line = 1, filled = 0;
    // Each line's findings once its last piece is read; nothing but counting after the 40th entry.
    c.entries = LoadColours(name, [&](const LineRead &r) {
        if (r.piece == 0) flush(now, c.findings);
        last_line = r.line;
        if (filled == SIZE) past.count(r);
        else piece_findings(r, visions, now, pieces, filled);
    });
    flush(now, c.findings);
    place_findings(pieces, c.findings);
    // A file read while another run was saving it may not be whole.
    if (LoadNote.unsure)
        c.findings.push_back({0, Level::Warning, "read while another run was saving it: it may not be whole"});
    // A file that cannot be read, or whose first line is not the header, gives nothing more.
    if (unread_findings(c.findings)) return c;
    count_findings(c.entries, last_line, c.findings);
    past_findings(past, c.findings);
    return c;
}
