// Feeds arbitrary bytes to the settings-file reader, builds the text the writer would
// write and reads that back: the flag written must be the flag read.
#include "fuzz/FuzzEntryPoint.h"
#include "core/GlobalConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto document = parseGlobalConfigDocument (data, size);

    if (size > maxGlobalConfigFileSize && ! document.refused)
        __builtin_trap();

    if (document.refused)
        return 0;

    std::optional<bool> flag;

    if (document.root != nullptr)
        flag = readAutoUpdateCheck (*document.root);

    // The opposite of what the file holds, so that an entry found must be changed.
    const bool written = ! flag.value_or (false);
    const auto text = createGlobalConfigText (std::move (document.root), written);

    if (text.isEmpty())
        return 0;

    if (text.getNumBytesAsUTF8() > maxGlobalConfigFileSize)
        __builtin_trap();

    const auto again = parseGlobalConfigDocument (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (again.root == nullptr || readAutoUpdateCheck (*again.root) != written)
        __builtin_trap();

    return 0;
}
