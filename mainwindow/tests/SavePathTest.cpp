/*
 * Checks the save-path helpers. WithDefaultExtension adds .rtf for filter 1 or .txt for filter 2,
 * but only when the file name itself has no dot; dots in folder names are ignored, and any other
 * filter leaves the path alone. FolderOf and FileNameOf split a path at its last separator.
 */
#include "SavePath.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Each row holds a path, a filter index and the path expected back.
struct ExtensionCase {
    const char* path;
    int filter;
    const char* expected;
};

class ExtensionRule : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionRule, AppendsTheFiltersExtensionOnlyWithoutOne)
{
    EXPECT_EQ(WithDefaultExtension(GetParam().path, GetParam().filter), GetParam().expected);
}

// A trailing or a leading dot in the file name counts as an extension already given, so those
// paths come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionRule,
    testing::Values(ExtensionCase{"/home/u/names", 1, "/home/u/names.rtf"},
                    ExtensionCase{"/home/u/names", 2, "/home/u/names.txt"},
                    ExtensionCase{"/home/u/names.txt", 1, "/home/u/names.txt"},
                    ExtensionCase{"/home/u/names.rtf", 2, "/home/u/names.rtf"},
                    ExtensionCase{"/home/u.v/names", 1, "/home/u.v/names.rtf"},
                    ExtensionCase{"/home/u.v/names", 2, "/home/u.v/names.txt"},
                    ExtensionCase{"/home/u/names.", 1, "/home/u/names."},
                    ExtensionCase{"/home/u/.names", 2, "/home/u/.names"},
                    ExtensionCase{"names", 1, "names.rtf"},
                    ExtensionCase{"/home/u/names", 3, "/home/u/names"}));

TEST(SavePath, FolderOfDropsTheSeparatorExceptAtTheRoot)
{
    EXPECT_EQ(FolderOf("/home/u/names.rtf"), "/home/u");
    EXPECT_EQ(FolderOf("/home/u.v/names"), "/home/u.v");
    EXPECT_EQ(FolderOf("/names.rtf"), "/");
    EXPECT_EQ(FolderOf("names.rtf"), "");
}

TEST(SavePath, FileNameOfKeepsTheExtension)
{
    EXPECT_EQ(FileNameOf("/home/u.v/names.txt"), "names.txt");
    EXPECT_EQ(FileNameOf("/home/u/names"), "names");
    EXPECT_EQ(FileNameOf("names"), "names");
}

}  // namespace
}  // namespace kivo
