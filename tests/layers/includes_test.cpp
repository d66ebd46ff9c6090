// Every include under src/ points down the layers: a file includes headers of its own layer and
// of the layers it stands on, never of one beside or above it. The build holds the same order
// with one library per layer; this reads the sources themselves, headers included, so that an
// include the compiler happens not to see (a header no file of its own layer includes) is
// caught too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "layers/layer_table.h"
#include "support/screen.h"

namespace {

namespace fs = std::filesystem;

using layers::Folder, layers::Folders, layers::Layer, layers::Layers;

const char *layer_of_folder(const std::string &folder) {
    for (const Folder &f : Folders)
        if (folder == f.path) return f.layer;
    return nullptr;
}

// Whether layer `top` stands on layer `below`, directly or through others.
bool stands_on(const std::string &top, const std::string &below) {
    for (const Layer &l : Layers) {
        if (top != l.name) continue;
        for (const char *on : l.on)
            if (below == on || stands_on(on, below)) return true;
    }
    return false;
}

// The faults of the tree under `src`, one line each: FILE:LINE and what points where.
std::vector<std::string> faults(const fs::path &src) {
    std::vector<std::string> out;
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<fs::path> files;
    for (const auto &e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file() && (e.path().extension() == ".h" || e.path().extension() == ".cpp"))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        const fs::path rel = file.lexically_relative(src);
        const std::string name = "src/" + rel.generic_string();
        const char *layer = layer_of_folder(rel.parent_path().generic_string());
        if (!layer) {
            out.push_back(name + ": its folder src/" + rel.parent_path().generic_string() + " has no layer");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            // Found as the compiler finds it: beside the file first, then from src/. What is in
            // neither place is no header of the program; the compiler says so.
            fs::path target = (file.parent_path() / m[1].str()).lexically_normal();
            if (!fs::exists(target)) target = (src / m[1].str()).lexically_normal();
            if (!fs::exists(target)) continue;
            const fs::path to = target.lexically_relative(src);
            const char *to_layer = layer_of_folder(to.parent_path().generic_string());
            if (to_layer && (std::string(to_layer) == layer || stands_on(layer, to_layer))) continue;
            out.push_back(name + ":" + std::to_string(n) + ": " + layer + " includes " + to.generic_string() + " of " +
                          (to_layer ? to_layer : "no layer") + ", which is not beneath it");
        }
    }
    return out;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

TEST(Layers, EveryIncludeUnderSrcPointsDown) {
    const std::vector<std::string> found = faults(VEGU_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << joined(found);
}

// A small tree with one include in each file: what the check makes of it.
TEST(Layers, AnIncludeUpOrSidewaysIsNamedWithItsFileLineAndBothLayers) {
    struct Case {
        const char *file;     // under src/
        const char *include;  // what its second line includes
        const char *fault;    // the line reported; empty when none
    };
    const Case cases[] = {
        {"platform/clock.cpp", "wnd/wnd.h",
         "src/platform/clock.cpp:2: vegu_platform includes wnd/wnd.h of vegu_windows, which is not beneath it"},
        {"platform/virtual/virtual_backend.cpp", "platform/terminal/tty.h",
         "src/platform/virtual/virtual_backend.cpp:2: vegu_virtual includes platform/terminal/tty.h of "
         "vegu_terminal, which is not beneath it"},
        // Beside the file first: from src/platform, "terminal/tty.h" is the terminal backend's.
        {"platform/files.h", "terminal/tty.h",
         "src/platform/files.h:2: vegu_platform includes platform/terminal/tty.h of vegu_terminal, which is not "
         "beneath it"},
        {"exch/exch.cpp", "../main/main.h",
         "src/exch/exch.cpp:2: vegu_parts includes main/main.h of vegu_main, which is not beneath it"},
        {"main/main.cpp", "commands/commands.h",
         "src/main/main.cpp:2: vegu_main includes commands/commands.h of vegu_commands, which is not beneath it"},
        {"render/runner.cpp", "platform/text/text_out.h",
         "src/render/runner.cpp:2: vegu_render includes platform/text/text_out.h of vegu_text, which is not "
         "beneath it"},
        {"newroom/thing.cpp", "wnd/wnd.h", "src/newroom/thing.cpp: its folder src/newroom has no layer"},
        // Down, through layers between, and within one layer across its folders.
        {"commands/commands.cpp", "platform/terminal/tty.h", ""},
        {"main/edit.cpp", "wnd/wnd.h", ""},
        {"wnd/wnd.cpp", "common/colours.h", ""},
        {"platform/text/text_out.cpp", "platform/files/files.h", ""},
        {"paint/paint.h", "paint.h", ""},  // itself, beside it
        {"table/table.cpp", "no/such.h", ""},
    };
    const char *const headers[] = {
        "wnd/wnd.h",           "common/colours.h",        "platform/files/files.h",  "main/main.h",
        "commands/commands.h", "platform/terminal/tty.h", "platform/text/text_out.h"};
    for (const Case &c : cases) {
        vt::TempDir d;
        const fs::path src = fs::path(d.path()) / "src";
        for (const char *h : headers) {
            fs::create_directories((src / h).parent_path());
            std::ofstream(src / h) << "#pragma once\n";
        }
        fs::create_directories((src / c.file).parent_path());
        std::ofstream(src / c.file) << "// " << c.file << "\n#include \"" << c.include << "\"\n";
        const std::vector<std::string> want = *c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{};
        EXPECT_EQ(faults(src), want) << c.file << " including " << c.include;
    }
}

}  // namespace
