// The relay password's storage: a move, a reassignment, a clear or the end of
// a MailSecret leaves none of its bytes in the object, and mailWipe clears
// what a move or a swap of a short std::string leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>

#include "tests/common/secretTrace.h"
#include "workstation/mailSecret.h"

namespace {

// Short enough to be stored inside the string object, as the password is.
const std::string SHORT = "relay-pass-1";
const std::string LONG = "a relay password far longer than any inline buffer";

std::string text(const MailSecret& secret)
{
    return std::string(secret.data(), secret.size());
}

}  // namespace

TEST(MailSecret, GivingTheBytesAwayLeavesNoneInTheSource)
{
    const struct {
        const char* what;
        std::function<void(MailSecret& source, MailSecret& target)> act;
    } cases[] = {
        {"move construction", [](MailSecret& source, MailSecret& target) {
             MailSecret moved(std::move(source));
             target = moved;
         }},
        {"move assignment", [](MailSecret& source, MailSecret& target) { target = std::move(source); }},
        {"copy, then clear", [](MailSecret& source, MailSecret& target) {
             target = source;
             source.clear();
         }},
    };
    for (const auto& c : cases) {
        for (const std::string& secret : {SHORT, LONG}) {
            MailSecret source(secret.c_str());
            MailSecret target("an older text in the target");
            c.act(source, target);
            EXPECT_EQ(text(target), secret) << c.what;
            EXPECT_TRUE(source.empty()) << c.what;
            EXPECT_FALSE(holdsPartOf(&source, sizeof source, secret)) << c.what;
        }
    }
}

TEST(MailSecret, ReassignmentAndDestructionWipeTheOldBytes)
{
    alignas(MailSecret) unsigned char storage[sizeof(MailSecret)];
    MailSecret* secret = new (storage) MailSecret(SHORT.c_str());
    ASSERT_TRUE(holdsPartOf(storage, sizeof storage, SHORT));  // the scan sees it while it lives
    secret->assign("x", 1);
    EXPECT_FALSE(holdsPartOf(storage, sizeof storage, SHORT));
    *secret = SHORT.c_str();
    secret->~MailSecret();
    EXPECT_FALSE(holdsPartOf(storage, sizeof storage, SHORT));
}

TEST(MailSecret, WipeClearsWhatAMoveOrSwapOfAShortStringLeaves)
{
    const struct {
        const char* what;
        std::function<void(std::string& source)> act;
    } cases[] = {
        {"move", [](std::string& source) { std::string target(std::move(source)); }},
        {"swap with an empty text", [](std::string& source) {
             std::string target;
             target.swap(source);
         }},
        {"shorter text assigned", [](std::string& source) { source = "x"; }},
    };
    for (const auto& c : cases) {
        std::string source = SHORT;
        c.act(source);
        mailWipe(source);
        EXPECT_TRUE(source.empty()) << c.what;
        EXPECT_FALSE(holdsPartOf(&source, sizeof source, SHORT)) << c.what;
    }
}
