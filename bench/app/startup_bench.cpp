// Wall time of whole srccalc processes, from spawn to exit, as a script
// running the batch mode sees it: the empty Qt Core program (the floor),
// --help, one steady point, and a picture (the window program). Outputs go
// to /dev/null; the medians of the repetitions are the figures.
//
//   build/bench/app/startup_bench [SRCCALC_STARTUP_PROGRAM=other/srccalc]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs Program with Arguments, its stdout and stderr on /dev/null; false
// when it could not be started or did not exit with 0.
bool RunProcess(const std::string& Program, const std::vector<std::string>& Arguments)
{
    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& Argument : Arguments)
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_addopen(&Files, 1, "/dev/null", 1 /* O_WRONLY */, 0);
    posix_spawn_file_actions_addopen(&Files, 2, "/dev/null", 1 /* O_WRONLY */, 0);
    pid_t Child = 0;
    const int Spawned = posix_spawn(&Child, Program.c_str(), &Files, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Files);
    if (Spawned != 0)
        return false;
    int Status = 0;
    if (waitpid(Child, &Status, 0) != Child)
        return false;
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

void Measure(benchmark::State& State, const std::string& Program, const std::vector<std::string>& Arguments)
{
    for (auto _ : State)
        if (!RunProcess(Program, Arguments)) {
            State.SkipWithError("the process failed");
            return;
        }
}

// SRCCALC_STARTUP_PROGRAM names another build's srccalc, to compare two.
std::string ProgramPath()
{
    const char* Other = std::getenv("SRCCALC_STARTUP_PROGRAM");
    return Other && *Other ? Other : SRCCALC_PROGRAM;
}

const std::string Program = ProgramPath();
const std::string Design = SRCCALC_SOURCE_DIR "/bench/spice/default.ini";

void BM_EmptyCoreApplication(benchmark::State& State) { Measure(State, SRCCALC_EMPTY_CORE, {}); }
void BM_Help(benchmark::State& State) { Measure(State, Program, {"--help"}); }
void BM_BatchSteadyPoint(benchmark::State& State)
{
    Measure(State, Program, {"--batch", Design, "--view", "steady"});
}
void BM_BatchSteadyPicture(benchmark::State& State)
{
    Measure(State, Program, {"--batch", Design, "--view", "steady", "--png", "/dev/null"});
}

BENCHMARK(BM_EmptyCoreApplication)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(20)->ReportAggregatesOnly(true);
BENCHMARK(BM_Help)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(20)->ReportAggregatesOnly(true);
BENCHMARK(BM_BatchSteadyPoint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(20)->ReportAggregatesOnly(true);
BENCHMARK(BM_BatchSteadyPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // The picture's window has no display to open.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
