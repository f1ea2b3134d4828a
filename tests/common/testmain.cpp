#include "common/testmain.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quib::tests {
namespace {

struct RegisteredTest
{
    std::string name; // the file's name without its folder and extension
    const char* file;
    TestRun run;
};

std::vector<RegisteredTest>& registry()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

std::string baseName(const char* path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string& currentTest()
{
    static std::string name;
    return name;
}

} // namespace

bool registerTest(const char* file, TestRun run)
{
    registry().push_back({baseName(file), file, run});
    return true;
}

QStringList ownCommand()
{
    return {QCoreApplication::applicationFilePath(), QString::fromStdString(currentTest())};
}

} // namespace quib::tests

int main(int argc, char** argv)
{
    using namespace quib::tests;
    const RegisteredTest* test = nullptr;
    if (argc > 1) {
        for (const RegisteredTest& candidate : registry()) {
            if (candidate.name == argv[1])
                test = &candidate;
        }
    }
    if (!test) {
        std::fprintf(stderr, "usage: %s TEST [test functions] [Qt Test options]\ntests:", argv[0]);
        for (const RegisteredTest& candidate : registry())
            std::fprintf(stderr, " %s", candidate.name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    currentTest() = test->name;

    // The test runs as a program of its own name would: its application name (and so its
    // settings and cache folders) is the test's, and Qt Test reads what follows the name.
    std::string program(argv[0]);
    const auto slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + test->name;
    std::vector<char*> args{program.data()};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return test->run(argc - 1, args.data(), test->file);
}
