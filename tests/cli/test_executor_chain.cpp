/*
 * Runs small recording jobs through an executor chain, and passes argument vectors through the
 * function that masks secrets. Each job writes its name into a list the test owns and then either
 * ends the chain or hands control on, so the list shows which jobs ran and in what order. The
 * masking cases keep their strings in local storage and let the function write over those bytes,
 * then read them back through the same pointers.
 */
#include "executor.h"
#include "secret_arguments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records its name when it runs; ends the chain when given a status.
class RecordingExecutor : public Executor
{
public:
    RecordingExecutor(std::vector<std::string>& runs, std::string name, int endStatus = -1)
        : m_runs(runs), m_name(std::move(name)), m_endStatus(endStatus)
    {
    }
    // The name is recorded before the status is looked at, so a job that ends the chain still
    // shows up in the list.
    void execute() override
    {
        m_runs.push_back(m_name);
        // The default of -1 means "carry on", which leaves 0 free to be a status that ends the
        // chain.
        if (m_endStatus >= 0)
            endChain(m_endStatus);
        executeNext();
    }

private:
    // A reference, so the vector has to outlive the jobs; the tests declare it before the head for
    // that reason.
    std::vector<std::string>& m_runs;
    std::string m_name;
    int m_endStatus;
};

TEST(ExecutorChain, HeadWithoutJobsHasNoNext)
{
    Executor head;
    EXPECT_FALSE(head.hasNext());
    head.execute();  // nothing to run, nothing thrown
}

TEST(ExecutorChain, RunsEveryJobOnceInAppendOrder)
{
    std::vector<std::string> runs;
    Executor head;
    head.appendNext(std::make_shared<RecordingExecutor>(runs, "first"));
    head.appendNext(std::make_shared<RecordingExecutor>(runs, "second"));
    head.appendNext(std::make_shared<RecordingExecutor>(runs, "third"));
    EXPECT_TRUE(head.hasNext());
    head.execute();
    EXPECT_EQ(runs, (std::vector<std::string>{ "first", "second", "third" }));
}

TEST(ExecutorChain, AJobThatEndsTheChainStopsTheJobsBehindIt)
{
    std::vector<std::string> runs;
    Executor head;
    head.appendNext(std::make_shared<RecordingExecutor>(runs, "first"));
    head.appendNext(std::make_shared<RecordingExecutor>(runs, "second", 2));
    head.appendNext(std::make_shared<RecordingExecutor>(runs, "third"));
    try {
        head.execute();
        FAIL() << "the chain did not end";
    } catch (const ChainEnd& end) {
        EXPECT_EQ(end.status, 2);
    }
    // "second" has status 2: it is recorded, ends the chain and never reaches executeNext, so
    // "third" is absent.
    EXPECT_EQ(runs, (std::vector<std::string>{ "first", "second" }));
}

struct SecretCase {
    std::vector<std::string> arguments;
    std::vector<std::string> expected;
};

class HiddenSecrets : public ::testing::TestWithParam<SecretCase>
{
};

TEST_P(HiddenSecrets, ValuesOfPinAndPasswordAreOverwrittenInPlace)
{
    // A copy that owns the bytes the pointers below refer to; it must not be resized or reassigned
    // while argv is in use.
    std::vector<std::string> storage = GetParam().arguments;
    std::vector<char*> argv;
    for (std::string& argument : storage)
        argv.push_back(argument.data());
    hideSecretArguments(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> seen;
    for (char* argument : argv)
        seen.emplace_back(argument);
    EXPECT_EQ(seen, GetParam().expected);
}

// The third case shows that "--pin" counts as the option even right after "--profile-user", so the
// nine characters of "--slot-id" become nine stars. In the second, only the first "=" separates
// name from value, so "p=w" gives three stars. A longer name such as "--pinx", a last option
// without a value and whatever follows "--" stay unchanged.
INSTANTIATE_TEST_SUITE_P(
    Arguments, HiddenSecrets,
    ::testing::Values(
        SecretCase{ { "qzdrovak", "--pin", "1234", "--password", "pw" }, { "qzdrovak", "--pin", "****", "--password", "**" } },
        SecretCase{ { "qzdrovak", "--pin=1234", "--password=p=w" }, { "qzdrovak", "--pin=****", "--password=***" } },
        SecretCase{ { "qzdrovak", "--profile-user", "--pin", "--slot-id", "11" },
                    { "qzdrovak", "--profile-user", "--pin", "*********", "11" } },
        SecretCase{ { "qzdrovak", "--pinx", "1", "--password" }, { "qzdrovak", "--pinx", "1", "--password" } },
        SecretCase{ { "qzdrovak", "--", "--pin", "1234" }, { "qzdrovak", "--", "--pin", "1234" } }),
    [](const ::testing::TestParamInfo<SecretCase>& info) { return "case" + std::to_string(info.index); });

} // namespace
