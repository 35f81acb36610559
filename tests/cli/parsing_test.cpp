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

// The sockets a command follows are chosen among the fitted ones; a choice that cannot be
// followed is refused with its reason, never turned into a run on no socket.
TEST(SocketList, ChosenSocketsMustBeFitted) {
    struct Case {
        const char* text;
        const char* fitted;  // as SocketListText writes it; "" for none
        const char* chosen;  // the result, or nullptr for a fault
        const char* reason;  // a part of the fault's text
    };
    const Case cases[] = {
        {"all", "1-8", "1-8", nullptr},
        {"all", "2,5", "2,5", nullptr},
        {"5,2", "2,5", "2,5", nullptr},
        {"2", "2,5", "2", nullptr},
        {"3", "2,5", nullptr, "Socket 3 is not fitted"},
        {"2-5", "2,5", nullptr, "Socket 3 is not fitted"},
        {"9", "1-8", nullptr, "--sockets '9' cannot be used"},
        {"all", "", nullptr, "no socket fitted"},
        {"3", "", nullptr, "no socket fitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " of " + c.fitted);
        SocketSet fitted;
        if (*c.fitted)
            fitted = std::get<SocketSet>(ParseSocketList(c.fitted, 8, Language::kEnglish));
        auto chosen = ChosenFittedSockets(c.text, fitted, 8, Language::kEnglish);
        if (c.chosen) {
            ASSERT_TRUE(std::holds_alternative<SocketSet>(chosen)) << std::get<std::string>(chosen);
            EXPECT_EQ(SocketListText(std::get<SocketSet>(chosen)), c.chosen);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(chosen));
        EXPECT_NE(std::get<std::string>(chosen).find(c.reason), std::string::npos)
            << std::get<std::string>(chosen);
    }
}

}  // namespace
}  // namespace qelcli
