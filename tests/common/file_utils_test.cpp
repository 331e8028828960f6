/*
 * Tests the file helpers inside a temporary folder. GravarLinhaLog appends lines ending in CR LF,
 * optionally with control bytes shown in readable form, and never throws, not even for a missing
 * folder, a folder path or an empty name. GravarArquivo creates folders when asked, appends or
 * replaces, and throws std::system_error when the path cannot be made.
 */
#include "common/file_utils.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace {

using namespace mesaflux::common;
using mesaflux::testing::ReadFile;
using mesaflux::testing::TempDir;
using mesaflux::testing::WriteFile;
namespace fs = std::filesystem;

TEST(GravarLinhaLog, AppendsLinesWithCrLf) {
    TempDir dir;
    const std::string arq = (dir / "trace.log").string();
    GravarLinhaLog(arq, "", false);
    EXPECT_EQ(ReadFile(arq), "\r\n");        // new file: only the line break
    GravarLinhaLog(arq, "", false);
    EXPECT_EQ(ReadFile(arq), "\r\n");        // existing file: nothing
    GravarLinhaLog(arq, "abc", false);
    // With the last argument true, control bytes are written as their bracketed names.
    GravarLinhaLog(arq, "\x1B" "E\x01", true);
    EXPECT_EQ(ReadFile(arq), "\r\nabc\r\n[ESC]E[SOH]\r\n");
}

TEST(GravarLinhaLog, SwallowsWriteErrorsAndCreatesNoFolder) {
    TempDir dir;
    const fs::path arq = dir / "falta" / "trace.log";
    EXPECT_NO_THROW(GravarLinhaLog(arq.string(), "x", false));
    EXPECT_FALSE(fs::exists(arq.parent_path()));
    EXPECT_NO_THROW(GravarLinhaLog(dir.path().string(), "x", false));  // a folder, not a file
    EXPECT_NO_THROW(GravarLinhaLog("", "x", true));
}

TEST(GravarArquivo, CreatesAppendsOrReplaces) {
    TempDir dir;
    const fs::path arq = dir / "a" / "b" / "dados.bin";
    // As the cases show, the flags after the data are append, create folders and add CR LF; here
    // both missing folders are created.
    GravarArquivo(arq.string(), std::string("\x00\xFF", 2), true, true, false);
    EXPECT_EQ(ReadFile(arq), std::string("\x00\xFF", 2));
    GravarArquivo(arq.string(), "x", true, false, true);
    EXPECT_EQ(ReadFile(arq), std::string("\x00\xFF" "x\r\n", 5));
    // With append off, the existing contents are replaced.
    GravarArquivo(arq.string(), "novo", false, false, false);
    EXPECT_EQ(ReadFile(arq), "novo");
    GravarArquivo(arq.string(), "", false, false, true);  // existing file, no bytes: untouched
    EXPECT_EQ(ReadFile(arq), "novo");
    // An empty file name must return without throwing.
    GravarArquivo("", "x", true, true, true);
}

TEST(GravarArquivo, ReportsFailures) {
    TempDir dir;
    EXPECT_THROW(GravarArquivo((dir / "falta" / "x.txt").string(), "x", true, false, false),
                 std::system_error);
    WriteFile(dir / "arquivo", "x");
    // A regular file standing where a folder is needed makes folder creation fail, and that
    // failure is reported too.
    EXPECT_THROW(GravarArquivo((dir / "arquivo" / "sub" / "x.txt").string(), "x", true, true, false),
                 std::system_error);
}

}  // namespace
