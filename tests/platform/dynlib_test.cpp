// Loading shared libraries by full path.
#include "platform/dynlib.h"

#include "platform/platform_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

#include <dlfcn.h>

namespace mesaflux::platform {
namespace {

// Full path of the maths library this test is linked with.
std::string LibmPath() {
    // dladdr reports which loaded file holds cos, which gives the full path of the maths library
    // without hard-coding it.
    Dl_info info{};
    double (*f)(double) = &::cos;
    // Empty on failure, which the test then rejects with ASSERT_FALSE.
    if (!::dladdr(reinterpret_cast<void*>(f), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

TEST(DynLib, LoadsByFullPathAndFindsFunctions) {
    const std::string path = LibmPath();
    ASSERT_FALSE(path.empty());
    // Open needs a full path, so the test first makes sure it has one.
    ASSERT_EQ(path.front(), '/');
    DynLib lib;
    lib.Open(path);
    EXPECT_TRUE(lib.IsOpen());
    auto cosine = reinterpret_cast<double (*)(double)>(lib.Symbol("cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // FindSymbol returns null for a missing name, while Symbol throws.
    EXPECT_EQ(lib.FindSymbol("no_such_function_here"), nullptr);
    EXPECT_THROW(lib.Symbol("no_such_function_here"), EDynLibError);
    lib.Close();
    EXPECT_FALSE(lib.IsOpen());
    // After Close every lookup fails, even for a name found before.
    EXPECT_THROW(lib.Symbol("cos"), EDynLibError);
}

TEST(DynLib, RefusesBareNamesAndReportsLoaderErrors) {
    DynLib lib;
    // A bare name would go through the library search path.
    EXPECT_THROW(lib.Open("libm.so.6"), EDynLibError);
    // Empty and missing paths fail as well.
    EXPECT_THROW(lib.Open(""), EDynLibError);
    EXPECT_THROW(lib.Open("/nonexistent/HprtPrinter.so"), EDynLibError);
    testing::TempDir dir;
    testing::WriteFile(dir / "fake.so", "not an ELF file");
    try {
        lib.Open((dir / "fake.so").string());
        FAIL() << "loaded a text file";
    } catch (const EDynLibError& e) {
        // The loader error must name the file.
        EXPECT_NE(std::string(e.what()).find("fake.so"), std::string::npos) << e.what();
    }
    // None of the failed Open calls leaves the library open.
    EXPECT_FALSE(lib.IsOpen());
}

}  // namespace
}  // namespace mesaflux::platform
