// vegu-colour: the program on the terminal it is started in. The words that need no terminal
// are answered first.
#include <cstdio>
#include <vector>

#include "commands/commands.h"
#include "main/main.h"
#include "platform/terminal/terminal.h"

int main(int argc, char **argv) {
    int code = 0;
    std::vector<vision::Kind> visions;
    term::SoundChoice sound = term::SoundChoice::Auto;
    bool mouse = false;
    if (AnswerCommand(argc, argv, stdout, stderr, code, visions, sound, mouse)) return std::fflush(stdout) == 0 ? code : 1;
    ShownVision = visions.empty() ? vision::Kind::Normal : visions[0];
    return platform::run_terminal(argc, argv, vegu_main, ShownVision, sound, mouse, MissingColourFileLine(argc, argv));
}
