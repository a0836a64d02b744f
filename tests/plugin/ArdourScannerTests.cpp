// What a real host sees: Ardour's VST2 and VST3 scanners run on the deliverables.

#include "HostedDeliverable.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
/** A folder under the temporary directory, deleted with its contents when this goes. */
struct TemporaryFolder
{
    // Picks a name under the system temp directory that no file has yet, so repeated or parallel
    // runs never share a folder.
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("linvero-scanner-", "", false))
    {
        // Created at once so the folder exists before any scanner is given it as its home.
        folder.createDirectory();
    }

    // Removing the folder with everything in it also removes the scanner's cache, so the next test
    // cannot find an earlier run's cache file.
    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};

// Check error first: when the start or the wait fails, exitCode stays -1 and cache stays null.
struct ScannerRun
{
    juce::String error; // empty when the scanner ran and finished
    int exitCode = -1;
    juce::String output;
    std::unique_ptr<juce::XmlElement> cache; // the cache file it wrote
};

// Runs a scanner with a home and cache folder of its own, and reads the cache file it writes.
ScannerRun runScanner (const juce::File& scanner, const juce::File& deliverable, const juce::File& home,
                       const juce::String& cacheExtension)
{
    ScannerRun run;
    // The same folder is passed as XDG_CACHE_HOME below, so the search for cache files only sees
    // what this run wrote.
    const auto cacheHome = home.getChildFile ("cache");

    // Going through /usr/bin/env sets these variables for the scanner alone; pointing HOME and the
    // XDG folders into the temporary home keeps it away from the user's own cache and config, and
    // LD_LIBRARY_PATH lets it load libraries from LINVERO_ARDOUR_DIR.
    juce::StringArray command { "/usr/bin/env",
                                "HOME=" + home.getFullPathName(),
                                "XDG_CACHE_HOME=" + cacheHome.getFullPathName(),
                                "XDG_CONFIG_HOME=" + home.getChildFile ("config").getFullPathName(),
                                "XDG_DATA_HOME=" + home.getChildFile ("data").getFullPathName(),
                                "LD_LIBRARY_PATH=" LINVERO_ARDOUR_DIR,
                                scanner.getFullPathName(),
                                "--force",
                                "--verbose",
                                deliverable.getFullPathName() };

    juce::ChildProcess process;

    // Both streams go into the one output string that every failure message prints.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.error = "could not start " + scanner.getFullPathName();
        return run;
    }

    // Draining the output before waiting keeps the scanner from stalling on a full pipe.
    run.output = process.readAllProcessOutput();

    // 120000 ms is the two minutes in the message; the scanner is killed so it does not outlive
    // the test.
    if (! process.waitForProcessToFinish (120000))
    {
        process.kill();
        run.error = "the scanner did not finish within two minutes";
        return run;
    }

    run.exitCode = (int) process.getExitCode();

    // The search is recursive, so the cache is found in any subfolder; with ".v2i" the pattern is
    // "*.v2i".
    const auto caches = cacheHome.findChildFiles (juce::File::findFiles, true, "*" + cacheExtension);

    // Finding none and finding several both count as errors, for example "expected one .v3i cache
    // file, found 0", and cache stays null.
    if (caches.size() != 1)
        run.error = "expected one " + cacheExtension + " cache file, found " + juce::String (caches.size());
    else
        run.cache = juce::parseXML (caches.getFirst());

    return run;
}

// Counts only direct children with the tag, so the test can demand exactly one info element, which
// getChildByName alone cannot show.
int countChildren (const juce::XmlElement& parent, const juce::String& tagName)
{
    int count = 0;

    for (auto* child : parent.getChildWithTagNameIterator (tagName))
    {
        juce::ignoreUnused (child);
        ++count;
    }

    return count;
}

/** One of Ardour's scanners, the deliverable it scans, and what its cache must hold. */
struct ScannerCase
{
    // Becomes the test-name suffix and the printed form, so it must hold only letters, digits or
    // underscores.
    const char* name;
    const char* scanner;
    HostedDeliverable::Format format;
    // Includes the leading dot, since it is joined straight onto "*".
    const char* cacheExtension;
    const char* cacheTag;
    const char* infoTag;
    std::vector<std::pair<const char*, const char*>> expected; // attributes of the one info element
};

// Makes gtest print a case by its name in messages instead of its raw bytes.
void PrintTo (const ScannerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each value must match the attribute's text exactly, so any change to the deliverable's identity,
// channel counts or version must be made here too.
const ScannerCase scannerCases[] = {
    { "Vst2", "ardour-vst-scanner", HostedDeliverable::Format::vst2, ".v2i", "VST2Cache", "VST2Info",
      {
          { "id", "1282307698" },
          { "name", "Norlix Linvero" },
          { "creator", "Norlix" },
          { "category", "Analyser" },
          { "n_inputs", "6" },
          { "n_outputs", "6" },
          { "n_midi_inputs", "0" },
          { "n_midi_outputs", "0" },
          { "is_instrument", "0" },
          { "can_process_replace", "1" },
          { "has_editor", "1" },
      } },
    { "Vst3", "ardour-vst3-scanner", HostedDeliverable::Format::vst3, ".v3i", "VST3Cache", "VST3Info",
      {
          { "uid", "5653544C6E76726E6F726C6978206C69" },
          { "name", "Norlix Linvero" },
          { "vendor", "Norlix" },
          { "category", "Fx|Analyzer|External" },
          { "version", "1.6.0" },
          { "sdk-version", "VST 3.6.9" },
          { "n_inputs", "2" },
          { "n_outputs", "2" },
          { "n_aux_inputs", "0" },
          { "n_aux_outputs", "0" },
          { "n_midi_inputs", "0" },
          { "n_midi_outputs", "0" },
      } },
};

class ArdourScanner : public testing::TestWithParam<ScannerCase>
{
protected:
    // Each test gets a fresh home, deleted when the test ends.
    TemporaryFolder home;
};

TEST_P (ArdourScanner, WritesOneCacheEntryDescribingTheDeliverable)
{
    const auto& param = GetParam();
    const auto scanner = juce::File (LINVERO_ARDOUR_DIR).getChildFile (param.scanner);

    // An absent scanner skips the case rather than failing it.
    if (! scanner.existsAsFile())
        GTEST_SKIP() << scanner.getFullPathName() << " is absent (Debian package ardour)";

    const auto run = runScanner (scanner, HostedDeliverable::getDeliverableFile (param.format), home.folder, param.cacheExtension);
    // Stops here because the exit code and the cache mean nothing after an error.
    ASSERT_EQ (run.error, "") << run.output;
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // Shows that the scanner recognised the deliverable, not merely that it exited with 0.
    EXPECT_TRUE (run.output.contains ("Found Plugin:")) << run.output;
    ASSERT_NE (run.cache, nullptr) << run.output;
    ASSERT_TRUE (run.cache->hasTagName (param.cacheTag)) << run.cache->toString();

    // A count of one also guarantees that getChildByName below returns an element.
    ASSERT_EQ (countChildren (*run.cache, param.infoTag), 1) << run.cache->toString();

    const auto* info = run.cache->getChildByName (param.infoTag);

    // A missing attribute reads as an empty string, so it fails here with its name attached.
    for (const auto& [attribute, value] : param.expected)
        EXPECT_EQ (info->getStringAttribute (attribute), value) << attribute;
}

// The name generator gives instances ending in /Vst2 and /Vst3.
INSTANTIATE_TEST_SUITE_P (Formats, ArdourScanner, testing::ValuesIn (scannerCases),
                          [] (const testing::TestParamInfo<ScannerCase>& info) { return std::string (info.param.name); });
} // namespace
