// Runs a fuzz target over the files and folders given on the command line,
// so the seed corpus is replayed as a regression test without libFuzzer.
#include "fuzz/FuzzEntryPoint.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

static void runFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size());
}

int main (int argc, char** argv)
{
    int count = 0;

    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path (argv[i]);

        if (std::filesystem::is_directory (path))
        {
            for (auto& entry : std::filesystem::recursive_directory_iterator (path))
                if (entry.is_regular_file())
                {
                    runFile (entry.path());
                    ++count;
                }
        }
        else
        {
            runFile (path);
            ++count;
        }
    }

    if (LinveroFuzzerTearDown != nullptr)
        LinveroFuzzerTearDown();

    std::printf ("ran %d inputs\n", count);
    return 0;
}
