// Feeds arbitrary text to the wide-string XML reader, writes what it builds and
// reads the written text again.
#include "fuzz/FuzzEntryPoint.h"
#include "core/TextDecoding.h"
#include "core/WideXmlNode.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
// The tabs the writer puts before the tags: each element below the root gets its
// depth twice, so a deep tree writes text quadratic in its depth.
size_t countIndentation (const WideXmlNode& root)
{
    size_t total = 0;
    std::vector<std::pair<const WideXmlNode*, size_t>> pending { { &root, 0 } };

    while (! pending.empty())
    {
        auto [node, depth] = pending.back();
        pending.pop_back();
        total += 2 * depth;

        for (auto& child : node->getChildren())
            if (! child->isTextNode())
                pending.push_back ({ child.get(), depth + 1 });
    }

    return total;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;

    // As the state-chunk reader does: untrusted bytes become valid text first.
    const auto text = decodeUtf8 (data, size);
    auto tree = parseWideXml (std::wstring (text.toWideCharPointer()));

    // A deep tree is still read and freed, but writing it would only spend the run
    // on tabs (the writer itself does not recurse, see its tests).
    if (tree == nullptr || countIndentation (*tree) > (1u << 20))
        return 0;

    std::wostringstream first;
    WideXmlNode::write (first, *tree);

    auto again = parseWideXml (first.str());

    if (again != nullptr && countIndentation (*again) <= (1u << 20))
    {
        std::wostringstream second;
        WideXmlNode::write (second, *again);
        (void) second.str();
    }

    return 0;
}
