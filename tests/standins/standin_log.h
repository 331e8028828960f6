// Shared by the stand-in vendor libraries the tests load in place of the makers' ones:
// each call appends one line to the file named by MESAFLUX_STANDIN_LOG, and each result
// comes from an environment variable so a test can make any call fail.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace standin {

inline void Log(const std::string& line) {
    const char* path = std::getenv("MESAFLUX_STANDIN_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

inline int Result(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

inline std::string Text(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

inline std::string Hex(const unsigned char* data, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string r;
    for (std::size_t i = 0; i < n; ++i) {
        r += digits[data[i] >> 4];
        r += digits[data[i] & 15];
    }
    return r;
}

}  // namespace standin
