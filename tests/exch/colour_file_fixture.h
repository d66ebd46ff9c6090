// What the colour file's tests share: a working directory of their own on a virtual machine,
// and what the directory holds, name by name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "common/colours.h"
#include "exch/exch.h"
#include "platform/files/file_faults.h"
#include "platform/virtual/virtual_backend.h"
#include "support/screen.h"

namespace vt {

// Every name in a directory with its bytes; nothing is read through a name that is not a
// regular file: a directory shows as "<dir>", a named pipe as "<pipe>", a symbolic link as
// "-> " and where it points.
inline std::map<std::string, std::string> entries(const std::string &path) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (const fs::directory_entry &e : fs::directory_iterator(path)) {
        const std::string name = e.path().filename().string();
        const fs::file_status st = e.symlink_status();
        if (fs::is_symlink(st)) out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (fs::is_directory(st)) out[name] = "<dir>";
        else if (fs::is_fifo(st)) out[name] = "<pipe>";
        else {
            std::ifstream in(e.path(), std::ios::binary);
            out[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

// A test in an empty working directory of its own, on a virtual machine for the date, with
// no file fault armed and the built-in palette.
class InOwnDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        here = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        platform::select_backend(&b);
        platform::clear_file_faults();
        ResetColours();
    }
    void TearDown() override {
        platform::clear_file_faults();
        platform::select_backend(nullptr);
        std::filesystem::current_path(here);
    }

    std::map<std::string, std::string> files() const { return entries(dir.path()); }

    TempDir dir;
    FileReport report;  // what the saves of the test did
    std::filesystem::path here;
    platform::VirtualBackend b;
};

}  // namespace vt
