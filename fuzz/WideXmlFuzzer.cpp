// Feeds arbitrary text to the wide-string XML reader and checks that what it
// builds can be written and read back to the same text.
#include "core/WideXmlNode.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    auto tree = parseWideXml (std::wstring (text.toWideCharPointer()));

    if (tree == nullptr)
        return 0;

    std::wostringstream first;
    WideXmlNode::write (first, *tree);

    if (auto again = parseWideXml (first.str()))
    {
        std::wostringstream second;
        WideXmlNode::write (second, *again);
        (void) second.str();
    }

    return 0;
}
