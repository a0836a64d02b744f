// Cost of the first instance in a fresh process, as a host pays it when it scans or
// loads the plug-in: each iteration starts this program again as a child that creates
// and destroys one processor, and is timed by the child's CPU time (with its own
// children). The baseline is a bare JUCE pass-through processor created the same way.

#include "core/PalvexAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const char* const childFlag = "--create-first-instance=";

class BarePassThroughProcessor : public juce::AudioProcessor
{
public:
    BarePassThroughProcessor()
        : AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** The child's work: JUCE set up as a plug-in wrapper does, one instance made and
    destroyed, JUCE shut down (which deletes what the instance made it create). */
int createFirstInstance (const char* kind)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor;

    if (std::strcmp (kind, "linvero") == 0)
    {
        processor = std::make_unique<PalvexAudioProcessor>();
    }
    else if (std::strcmp (kind, "linvero-drawing") == 0)
    {
        processor = std::make_unique<PalvexAudioProcessor>();
        PalvexAudioProcessor::installSharedLookAndFeel();
    }
    else
        processor = std::make_unique<BarePassThroughProcessor>();

    processor.reset();
    return 0;
}

/** Runs this program as a child creating one instance; returns its CPU seconds. */
double runChild (const char* kind)
{
    const auto flag = std::string (childFlag) + kind;
    char* const argv[] = { const_cast<char*> ("/proc/self/exe"), const_cast<char*> (flag.c_str()), nullptr };
    pid_t pid = 0;

    if (posix_spawn (&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
        return -1.0;

    int status = 0;
    rusage usage {};

    if (wait4 (pid, &status, 0, &usage) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1.0;

    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

void FirstInstanceInFreshProcess (benchmark::State& state, const char* kind)
{
    for (auto _ : state)
    {
        const auto cpuSeconds = runChild (kind);

        if (cpuSeconds < 0.0)
        {
            state.SkipWithError ("the child process failed");
            break;
        }

        state.SetIterationTime (cpuSeconds);
    }
}
} // namespace

BENCHMARK_CAPTURE (FirstInstanceInFreshProcess, BareJucePassThrough, "bare")->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FirstInstanceInFreshProcess, NorlixLinvero, "linvero")->UseManualTime()->Unit (benchmark::kMillisecond);
// What the first editor adds: the look and feel installed, which makes JUCE's desktop.
BENCHMARK_CAPTURE (FirstInstanceInFreshProcess, NorlixLinveroReadyToDraw, "linvero-drawing")->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    if (argc == 2 && std::strncmp (argv[1], childFlag, std::strlen (childFlag)) == 0)
        return createFirstInstance (argv[1] + std::strlen (childFlag));

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
