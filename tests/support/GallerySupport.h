#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace testing_support
{
/** The main of a gallery program, which renders to PNG files for a reviewer: starts JUCE,
    makes the output folder (the first argument, else ./lookandfeel-gallery) and calls
    render with it. render returns its number of failures; the result is the exit code. */
int runGallery (int argc, char** argv, const std::function<int (const juce::File& folder)>& render);

/** Writes the image to the file as a PNG, replacing what was there, and says on the
    standard output (or error) that it did (or could not). */
bool writeGalleryImage (const juce::Image& image, const juce::File& file);
} // namespace testing_support
