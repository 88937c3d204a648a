#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/base/ScopeGuard.h"

using namespace qavi;

namespace {

bool Opening = false;

// Sets the flag, leaves early or throws as asked, and tells what it saw inside.
bool OpenWith(int way) {
    const auto opening = SetForScope(Opening, true);
    if (way == 1) return Opening;
    if (way == 2) throw std::runtime_error("kaputt");
    {
        const auto inner = SetForScope(Opening, true);  // nested: the outer scope still holds it
    }
    return Opening;
}

}  // namespace

TEST(ScopeGuard, AFlagIsGivenBackOnEveryWayOut) {
    for (int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        Opening = false;
        if (way == 2)
            EXPECT_THROW(OpenWith(way), std::runtime_error);
        else
            EXPECT_TRUE(OpenWith(way));
        EXPECT_FALSE(Opening);
    }
    Opening = true;
    EXPECT_TRUE(OpenWith(0));
    EXPECT_TRUE(Opening) << "a flag set before stays set";

    std::string text = "alt";
    int runs = 0;
    {
        const auto value = SetForScope(text, "neu");
        const ScopeExit count([&runs] { ++runs; });
        EXPECT_EQ(text, "neu");
    }
    EXPECT_EQ(text, "alt");
    EXPECT_EQ(runs, 1);
}
