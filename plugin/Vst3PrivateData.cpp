/*
 * Validates the bytes of a ValueTree stream without building the tree, by walking them with a
 * Reader that checks every read against the end of the buffer. isPlainValueTree reads the type
 * name, the property count, and each name with its value through skipValue. It then requires a
 * child count of zero or less. Each step either advances within the buffer or fails, so any size
 * or count that points past the end rejects the data.
 */
#include "Vst3PrivateData.h"

#include <cstdint>

namespace vst3_private_data
{
namespace
{
// Walks the stream as ValueTree::readFromStream and var::readFromStream read it,
// refusing whatever would run past the end.
class Reader
{
public:
    Reader (const void* data, size_t numBytes) noexcept
        : position (static_cast<const unsigned char*> (data)),
          end (position + numBytes)
    {
    }

    size_t getRemaining() const noexcept { return (size_t) (end - position); }

    bool skip (size_t numBytes) noexcept
    {
        if (numBytes > getRemaining())
            return false;

        position += numBytes;
        return true;
    }

    bool readByte (int& value) noexcept
    {
        if (position == end)
            return false;

        value = *position++;
        return true;
    }

    // A zero-terminated string; gives its length without the zero.
    bool readString (size_t& length) noexcept
    {
        for (auto* p = position; p != end; ++p)
        {
            if (*p == 0)
            {
                length = (size_t) (p - position);
                position = p + 1;
                return true;
            }
        }

        return false;
    }

    // As InputStream::readCompressedInt: a size byte (top bit the sign) and up to four little-endian bytes.
    bool readCompressedInt (std::int64_t& value) noexcept
    {
        int sizeByte = 0;

        if (! readByte (sizeByte))
            return false;

        // The low seven bits give the byte count; a count above four yields zero and reads no
        // further bytes.
        const auto numBytes = (size_t) (sizeByte & 0x7f);
        value = 0;

        if (numBytes > 4)
            return true;

        if (numBytes > getRemaining())
            return false;

        std::uint32_t magnitude = 0;

        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= (std::uint32_t) position[i] << (8 * i);

        position += numBytes;
        // The magnitude is taken as a signed 32-bit value before the sign bit applies: size byte
        // 0x82 followed by 0x05 0x00 gives -5.
        const auto number = (std::int64_t) (std::int32_t) magnitude;
        value = (sizeByte & 0x80) != 0 ? -number : number;
        return true;
    }

private:
    const unsigned char* position;
    const unsigned char* end;
};

enum ValueMarker
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    int64Marker = 6,
    arrayMarker = 7
};

bool skipValue (Reader& reader) noexcept
{
    std::int64_t numBytes = 0;

    if (! reader.readCompressedInt (numBytes))
        return false;

    // A size of zero or less means no value bytes follow.
    if (numBytes <= 0)
        return true;

    // The declared size must fit in what remains, which also guarantees that the marker byte below
    // can be read.
    if ((std::uint64_t) numBytes > reader.getRemaining())
        return false;

    int marker = 0;
    reader.readByte (marker);

    switch (marker)
    {
        case intMarker: return reader.skip (4);
        case int64Marker:
        case doubleMarker: return reader.skip (8);
        case boolTrueMarker:
        case boolFalseMarker: return true;
        // Arrays are refused, so the walk never has to follow nested values.
        case arrayMarker: return false;
        // Other markers skip the rest of the declared size, since the marker byte has already been
        // read: a size of 5 skips 4 more bytes.
        default: return reader.skip ((size_t) numBytes - 1);
    }
}
} // namespace

bool isPlainValueTree (const void* data, size_t numBytes) noexcept
{
    Reader reader (data, numBytes);
    size_t typeLength = 0;

    if (! reader.readString (typeLength))
        return false;

    // An empty type name ends the reading, so nothing after it is examined.
    if (typeLength == 0)
        return true; // read as an invalid tree, nothing more

    std::int64_t numProperties = 0;

    if (! reader.readCompressedInt (numProperties))
        return false;

    if (numProperties < 0)
        return true; // the reader stops here

    // Each property needs at least its name's terminating zero, so a count larger than the
    // remaining bytes is refused before the loop.
    if ((std::uint64_t) numProperties > reader.getRemaining())
        return false;

    for (std::int64_t i = 0; i < numProperties; ++i)
    {
        size_t nameLength = 0;

        if (! reader.readString (nameLength))
            return false;

        // A property without a name has no value read after it.
        if (nameLength > 0 && ! skipValue (reader))
            return false;
    }

    std::int64_t numChildren = 0;
    // A child would be read as a nested tree, so only a count of zero or less passes; a count that
    // cannot be read fails.
    return reader.readCompressedInt (numChildren) && numChildren <= 0;
}
} // namespace vst3_private_data
