// vegu-colour: the program on the terminal it is started in. The words that need no terminal
// are answered first.
#include <cstdio>
#include <vector>

#include "main/commands.h"
#include "main/main.h"
#include "platform/terminal/terminal.h"

int main(int argc, char **argv) {
    int code = 0;
    std::vector<vision::Kind> visions;
    if (!TakeVision(argc, argv, visions, stderr, code)) return code;
    if (AnswerCommand(argc, argv, stdout, stderr, code, visions)) return std::fflush(stdout) == 0 ? code : 1;
    // The editor shows one vision at a time.
    if (visions.size() > 1) {
        std::fputs("vegu-colour: --vision all goes with --check; the editor takes one of protan, deutan, tritan"
                   " and achromat\n",
                   stderr);
        return 64;
    }
    ShownVision = visions.empty() ? vision::Kind::Normal : visions[0];
    return platform::run_terminal(argc, argv, vegu_main, ShownVision);
}
