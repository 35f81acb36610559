// The option texts an operator types: socket lists.
#include <gtest/gtest.h>

#include "socket_list.h"

namespace qelcli {
namespace {

TEST(SocketList, ReadsNumbersRangesAndAll) {
    struct Case {
        const char* text;
        unsigned sockets;
        const char* set;  // as SocketListText writes it; nullptr = a fault
    };
    const Case cases[] = {
        {"all", 8, "1-8"},     {"all", 1, "1"},     {"1,3,5-8", 8, "1,3,5-8"}, {"8-8", 8, "8"},
        {"2,1,1-2", 8, "1-2"}, {"1", 1, "1"},       {"0", 8, nullptr},         {"9", 8, nullptr},
        {"2", 1, nullptr},     {"5-3", 8, nullptr}, {"1,,2", 8, nullptr},      {"", 8, nullptr},
        {"1-", 8, nullptr},    {"-3", 8, nullptr},  {"1-2-3", 8, nullptr},     {"x", 8, nullptr},
        {"+1", 8, nullptr},    {"1 ", 8, nullptr},
    };
    for (const Case& c : cases) {
        auto parsed = ParseSocketList(c.text, c.sockets, Language::kEnglish);
        if (c.set == nullptr) {
            EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<SocketSet>(parsed))
            << c.text << ": " << std::get<std::string>(parsed);
        EXPECT_EQ(SocketListText(std::get<SocketSet>(parsed)), c.set) << c.text;
    }
}

}  // namespace
}  // namespace qelcli
