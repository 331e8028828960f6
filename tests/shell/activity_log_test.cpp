/*
 * Checks the activity log. The day file's name comes from the date format with slashes turned into
 * hyphens. Each entry writes a stamped line and then 70 dashes, both ended by CRLF. A missing
 * folder is reported on standard output and is not created, and writers on several threads never
 * interleave. SetClock makes stamps and names fixed, and the midnight case shows that one entry
 * reads the clock twice: first for the file, then for the stamp.
 */
#include "shell/activity_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using mesaflux::shell::ActivityLog;
using mesaflux::testing::ReadFile;
using mesaflux::testing::TempDir;

namespace {

// Builds a time point from local calendar fields through mktime, so expected names and stamps
// follow the machine's time zone; tm_isdst -1 lets mktime decide whether daylight saving applies.
std::chrono::system_clock::time_point LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so 14 December 2026 becomes tm_year 126,
    // tm_mon 11.
    tm.tm_year = y - 1900; tm.tm_mon = mo - 1; tm.tm_mday = d;
    tm.tm_hour = h; tm.tm_min = mi; tm.tm_sec = s; tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace

TEST(ActivityLog, DayFileNameTakesTheDateFormatWithSlashesAsHyphens) {
    const auto when = LocalTime(2026, 12, 14, 13, 5, 22);
    // With "%d/%m/%Y" the date prints as 14/12/2026 and its slashes become hyphens in the name;
    // dots and hyphens pass through unchanged.
    struct Case { const char* format; const char* file; } cases[] = {
        {"%d/%m/%Y", "PrinterMesaflux - 14-12-2026.log"},
        {"%d.%m.%Y", "PrinterMesaflux - 14.12.2026.log"},
        {"%Y-%m-%d", "PrinterMesaflux - 2026-12-14.log"},
    };
    for (const auto& c : cases) {
        ActivityLog log("/tmp/x", c.format, "%H:%M:%S");
        // Only the file name part is compared, so the folder given to the constructor does not
        // matter here.
        EXPECT_EQ(fs::path(log.ArquivoDoDia(when)).filename().string(), c.file) << c.format;
    }
}

TEST(ActivityLog, EntriesAppendTwoLinesEachAndCreateTheDayFile) {
    TempDir tmp("log");
    const auto dir = tmp.path();
    ActivityLog log(dir.string(), "%d/%m/%Y", "%H:%M:%S");
    log.SetClock([] { return LocalTime(2026, 12, 14, 13, 5, 22); });
    log.GeraLog("Imprimiu - {\"a\":1}");
    // The CRLF inside the message is written unchanged, so this one entry spans two lines before
    // its separator.
    log.GeraLog("linha 1\r\nlinha 2");
    const std::string sep(70, '-');
    // Each entry is "date time: - message" plus CRLF, then the separator; the second entry is
    // appended to the same day file.
    EXPECT_EQ(ReadFile(dir / "PrinterMesaflux - 14-12-2026.log"),
              "14/12/2026 13:05:22: - Imprimiu - {\"a\":1}\r\n" + sep + "\r\n" +
              "14/12/2026 13:05:22: - linha 1\r\nlinha 2\r\n" + sep + "\r\n");
}

TEST(ActivityLog, MissingFolderReportsOnStandardOutputAndIsNotCreated) {
    TempDir tmp("nolog");
    const auto dir = tmp / "absent";
    ActivityLog log(dir.string(), "%d/%m/%Y", "%H:%M:%S");
    log.SetClock([] { return LocalTime(2026, 12, 14, 13, 5, 22); });
    testing::internal::CaptureStdout();
    log.GeraLog("x");
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind at position 0 checks that the output starts with the stamp; here no colon follows the
    // time, unlike the file entries.
    EXPECT_EQ(out.rfind("14/12/2026 13:05:22 - Erro: ", 0), 0u) << out;
    EXPECT_FALSE(fs::exists(dir));
}

TEST(ActivityLog, MidnightEntryTakesFileFromFirstReadingAndStampFromSecond) {
    TempDir tmp("midnight");
    const auto dir = tmp.path();
    ActivityLog log(dir.string(), "%d/%m/%Y", "%H:%M:%S");
    int calls = 0;
    // The first call gives 23:59:59 on the 14th, and every later call gives 00:00:00 on the 15th.
    log.SetClock([&] {
        return calls++ == 0 ? LocalTime(2026, 12, 14, 23, 59, 59) : LocalTime(2026, 12, 15, 0, 0, 0);
    });
    log.GeraLog("virada");
    // The entry lands in the 14th's file but carries the 15th's stamp; 31 characters are the
    // stamped line with its CRLF.
    EXPECT_EQ(ReadFile(dir / "PrinterMesaflux - 14-12-2026.log").substr(0, 31), "15/12/2026 00:00:00: - virada\r\n");
}

TEST(ActivityLog, ConcurrentEntriesNeverInterleave) {
    TempDir tmp("conc");
    const auto dir = tmp.path();
    ActivityLog log(dir.string(), "%d/%m/%Y", "%H:%M:%S");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) log.GeraLog("thread " + std::to_string(t) + " entry " + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    const auto file = log.ArquivoDoDia(std::chrono::system_clock::now());
    std::ifstream in(file, std::ios::binary);
    std::string line;
    int entries = 0;
    bool expectSeparator = false;
    // getline splits on LF, so each line must keep its CR, and the lines must alternate between
    // entry and separator; two writers mixing their output would break that pattern.
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        if (expectSeparator) {
            ASSERT_EQ(line, std::string(70, '-'));
        } else {
            ASSERT_NE(line.find(": - thread "), std::string::npos) << line;
            ++entries;
        }
        expectSeparator = !expectSeparator;
    }
    // 8 threads times 100 entries each.
    EXPECT_EQ(entries, 800);
}
