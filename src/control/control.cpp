#include "control/control.h"

#include "main/main.h"
#include "platform/platform.h"

int mode = 0;
std::FILE *hnd = nullptr;

int Bioskey(int m) {
    switch (mode) {
    case 0: return platform::bioskey(m);
    case 1: return PlayControlFile();
    case 2: return MakeControlFile(m);
    default: return 0;
    }
}

int InitControl() {
    if (mode == 1) {
        // 1. Playback: without a control file there is nothing to show.
        hnd = std::fopen(ControlFileName, "rb");
        if (!hnd) EOP();
    } else if (mode == 2) {
        // 2. Recording: a new file, emptied if it exists.
        hnd = std::fopen(ControlFileName, "wb");
    }
    // 3. Keyboard mode opens nothing.
    return 1;
}

int CloseControl() {
    if ((mode == 1 || mode == 2) && hnd) {
        std::fclose(hnd);
        hnd = nullptr;
    }
    return 1;
}

ControlLine ParseControlLine(std::string_view line) {
    ControlLine r{false, 0, 0, {}};
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::size_t i = 0;
    int key = 0;
    while (i < line.size() && i < 4 && hex(line[i]) >= 0) key = key * 16 + hex(line[i++]);
    if (i == 0 || (i < line.size() && hex(line[i]) >= 0)) return r;  // no digits, or too many
    r.ok = true;
    r.key = key == 0xFFFF ? -1 : key;
    if (i < line.size() && (line[i] == '\t' || line[i] == ',')) {
        ++i;
        unsigned delay = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && delay < 100000000u)
            delay = delay * 10 + unsigned(line[i++] - '0');
        r.delay = delay;
    }
    const std::size_t semi = line.find(';', i);
    if (semi != std::string_view::npos) {
        std::string_view c = line.substr(semi + 1);
        while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.remove_suffix(1);
        r.comment = c;
    }
    return r;
}
