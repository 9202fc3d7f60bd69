// The application title rule, on the file names a user might give the program.
#include "app/AppTitle.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const wchar_t* path;
    const wchar_t* title;
};

TEST(ApplicationTitle, FollowsTheExecutableName) {
    const TitleCase cases[] = {
        {L"DeskDancer.exe", L"Deskdancer"},
        {L"C:\\Program Files\\DeskDancer\\DeskDancer.exe", L"Deskdancer"},
        {L"C:/tools/DESKDANCER.EXE", L"Deskdancer"},
        {L"\\\\server\\share\\my.clock.v2.exe", L"my"},  // cut at the first dot
        {L"D:\\x.y\\deskDancer.exe", L"deskdancer"},     // dots in folders do not count
        {L"c:\\a\\deskdancer", L"deskdancer"},           // first character kept as it is
        {L"C:\\a\\.hidden.exe", L""},                    // nothing before the dot
        {L"C:DeskDancer.exe", L"Deskdancer"},            // drive-relative path
        {L"", L""},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(ApplicationTitle(c.path), c.title) << "path: " << testing::PrintToString(std::wstring(c.path));
}

}  // namespace
