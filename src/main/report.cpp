// The report on the user's files: one short line on standard error once the terminal is given
// back, when anything noteworthy became of them. The screen says nothing of a colour file that
// was ignored; this line is where the user learns it.
#include <cerrno>
#include <string>

#include "control/control.h"
#include "exch/exch.h"
#include "main/main.h"
#include "platform/files/files.h"
#include "platform/shown_name.h"

const char *ColourSource = nullptr;
bool ColourNamed = false;
FileReport RunFiles;
std::string WordsRefused;
vision::Kind ShownVision = vision::Kind::Normal;

namespace {

void add(std::string &line, const std::string &clause) {
    if (clause.empty()) return;
    if (!line.empty()) line += "; ";
    line += clause;
}

// The colour file that was named or found, when it gave no palette.
std::string load_clause() {
    if (!ColourSource) return {};
    // A missing vegu.col is the usual first run, not worth a word.
    if (LoadNote.err == ENOENT && !ColourNamed) return {};
    const std::string fault = LoadFault(ColourSource);
    if (fault.empty()) return LoadWarning(ColourSource);
    return fault + ": the built-in palette was shown";
}

// What keeps the old palette after a save: vegu.bak, or a numbered backup.
std::string kept_clause(const platform::SaveOutcome &out) {
    const std::string name = ColourFileName, bak = BackupFileName;
    std::string clause;
    if (out.backup == platform::Backup::Made) clause += ", the old one kept as " + bak;
    if (out.backup == platform::Backup::Kept) clause += ", " + bak + " left as it was";
    // A backup name that leads to vegu.col itself keeps nothing: the numbered backup does.
    if (out.backup == platform::Backup::Itself) {
        clause += ", " + bak + " left alone, for it leads to " + name + " itself";
        if (!out.numbered.empty()) clause += "; the old one kept as " + platform::shown_name(out.numbered);
    } else if (!out.numbered.empty()) {
        clause += ", the " + name + " this run had not read kept as " + platform::shown_name(out.numbered);
    }
    return clause;
}

// The palette saved, or why not, and what became of the old one.
std::string save_clause(const FileReport &files) {
    if (!files.save_asked) return {};
    const platform::SaveOutcome &out = files.last_save;
    const std::string name = ColourFileName;
    const std::string where = out.target.empty() || out.target == name ? "" : " (" + platform::shown_name(out.target) + ")";
    // Where the lock was needed, why none could be had.
    std::string reason = platform::error_text(out.err);
    if (out.err == platform::kNoLock && out.unlocked) reason += " (" + std::string(platform::error_text(out.unlocked)) + ")";
    std::string in_the_way;
    for (const std::string &found : out.in_the_way)
        in_the_way += ", " + platform::shown_name(found) + " in the way of a temporary file, left as it is";
    std::string clause;
    if (out.placed) {
        clause = name + where + " holds the new palette, but it was not made safe on disk: " + reason;
    } else if (out.err && !out.journal.empty()) {
        return "palette not saved to " + name + where + ": " + reason + "; the old one is in " +
               platform::shown_name(out.journal) + ", which the next start puts back";
    } else if (out.err) {
        return "palette not saved to " + name + where + ": " + reason + in_the_way;
    } else {
        clause = "palette saved to " + name + where;
    }
    clause += kept_clause(out);
    if (out.journal_stays) {
        clause += "; " + platform::shown_name(platform::journal_name(out.target)) + " could not be removed (" +
                  platform::error_text(out.journal_stays) + "): " +
                  (out.journal_marked ? "it is marked done, never put back"
                                      : "no start puts it back while " + name + " holds this palette");
    }
    return clause + in_the_way;
}

// The recording, or why there is none.
std::string control_clause() {
    const std::string name = ControlFileName;
    if (mode == Mode::Playback && ControlFault) return name + " not played (" + platform::error_text(ControlFault) + ")";
    if (mode != Mode::Recording) return {};
    if (!ControlOpened) return ControlFault ? name + " not created (" + platform::error_text(ControlFault) + ")" : "";
    std::string lines = std::to_string(RecordedKeys) + (RecordedKeys == 1 ? " key" : " keys");
    if (RecordedComments > 0)
        lines += " and " + std::to_string(RecordedComments) + (RecordedComments == 1 ? " comment" : " comments");
    if (!ControlFault) return lines + " recorded into " + name;
    return "the recording in " + name + " stopped after " + lines + ": " + platform::error_text(ControlFault);
}

}  // namespace

void ResetReport() {
    ColourSource = nullptr;
    ColourNamed = false;
    RunFiles = FileReport{};
    WordsRefused.clear();
}

std::string FilesReport(const FileReport &files) {
    std::string line;
    add(line, RecoveryClause(files.start));
    add(line, WordsRefused);
    // What the save found anew; what the start found already is said once.
    if (const std::string again = RecoveryClause(files.last_save.found);
        files.save_asked && again != RecoveryClause(files.start))
        add(line, again);
    add(line, load_clause());
    add(line, save_clause(files));
    add(line, control_clause());
    if (ShownVision != vision::Kind::Normal)
        add(line, std::string("the colours were shown as seen with ") + vision::condition(ShownVision) + " (simulated)");
    return line;
}
