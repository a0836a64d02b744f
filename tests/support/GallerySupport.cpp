/*
 * Shared main and image writer for gallery programs: runGallery sets up JUCE and the output folder
 * and turns render's failure count into the exit code, and writeGalleryImage saves each image
 * there as a PNG.
 */
#include "GallerySupport.h"

#include <iostream>

namespace testing_support
{
int runGallery (int argc, char** argv, const std::function<int (const juce::File& folder)>& render)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "lookandfeel-gallery");

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    // Any nonzero failure count, even a negative one, becomes exit code 1.
    return render (folder) == 0 ? 0 : 1;
}

bool writeGalleryImage (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first, or
    // the PNG would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cout << "wrote " << file.getFullPathName() << std::endl;
        return true;
    }

    std::cerr << "cannot write " << file.getFullPathName() << std::endl;
    return false;
}
} // namespace testing_support
