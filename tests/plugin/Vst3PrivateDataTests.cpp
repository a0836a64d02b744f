// The check that the guarded VST3 wrapper makes of its private data before reading it.

#include "plugin/Vst3PrivateData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Serializes the tree in ValueTree's binary stream form, which is the form the checker is fed.
juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// Builds a tree with a single Bypass property, so the plain cases differ only in the var type
// written.
juce::MemoryBlock treeWithProperty (const juce::var& value)
{
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", value, nullptr);
    return streamOf (tree);
}

// Builds raw bytes by hand, each int truncated to a char, for streams that ValueTree's own writer
// would not produce.
juce::MemoryBlock bytesOf (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;

    for (auto b : bytes)
    {
        const auto c = (char) b;
        block.append (&c, 1);
    }

    return block;
}

struct PrivateDataCase
{
    const char* name;
    std::function<juce::MemoryBlock()> makeBytes;
    // The result isPlainValueTree must give for these bytes.
    bool plain;
};

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo (const PrivateDataCase& c, std::ostream* os) { *os << c.name; }

// Plain cases are well-formed trees whose properties hold scalar, text, binary or void values.
// Arrays, children, truncated data, and counts or sizes that run past the end must be rejected.
const PrivateDataCase privateDataCases[] = {
    { "BypassOff", [] { return treeWithProperty (false); }, true },
    { "BypassOn", [] { return treeWithProperty (true); }, true },
    { "IntValue", [] { return treeWithProperty (7); }, true },
    { "Int64Value", [] { return treeWithProperty ((juce::int64) 1 << 40); }, true },
    { "DoubleValue", [] { return treeWithProperty (0.25); }, true },
    { "TextValue", [] { return treeWithProperty ("some text"); }, true },
    { "BinaryValue", [] { return treeWithProperty (juce::MemoryBlock (10, true)); }, true },
    { "VoidValue", [] { return treeWithProperty (juce::var()); }, true },
    { "SeveralValues", []
      {
          juce::ValueTree tree ("JUCEPrivateData");
          tree.setProperty ("a", 1, nullptr);
          tree.setProperty ("b", "text", nullptr);
          tree.setProperty ("c", true, nullptr);
          return streamOf (tree);
      },
      true },
    { "NoType", [] { return bytesOf ({ 0 }); }, true },
    { "ArrayValue", []
      {
          juce::Array<juce::var> values { 1, 2 };
          return treeWithProperty (values);
      },
      false },
    { "Child", []
      {
          juce::ValueTree tree ("JUCEPrivateData");
          tree.appendChild (juce::ValueTree ("child"), nullptr);
          return streamOf (tree);
      },
      false },
    { "CutShort", []
      {
          // Dropping the last byte makes an otherwise valid stream too short.
          auto bytes = treeWithProperty (false);
          bytes.setSize (bytes.getSize() - 1);
          return bytes;
      },
      false },
    { "Empty", [] { return juce::MemoryBlock(); }, false },
    { "TypeWithoutEnd", [] { return bytesOf ({ 'J', 'U', 'C', 'E' }); }, false },
    { "PropertyCountBeyondTheData", [] { return bytesOf ({ 'T', 0, 4, 0xff, 0xff, 0xff, 0x7f, 'a', 0, 1, 3 }); }, false },
    { "ValueSizeBeyondTheData", [] { return bytesOf ({ 'T', 0, 1, 1, 'a', 0, 1, 100, 5, 'x', 0, 0 }); }, false },
    { "IntValueCutShort", [] { return bytesOf ({ 'T', 0, 1, 1, 'a', 0, 1, 5, 1, 0 }); }, false },
    { "ChildCountHuge", [] { return bytesOf ({ 'T', 0, 0, 4, 0, 0, 0, 0x40, 'c', 0, 0, 0 }); }, false },
};

class Vst3PrivateData : public testing::TestWithParam<PrivateDataCase>
{
};

TEST_P (Vst3PrivateData, IsPlainValueTree)
{
    const auto bytes = GetParam().makeBytes();
    // The bytes are passed as a pointer and a size, so the Empty case reaches the checker with a
    // size of 0.
    EXPECT_EQ (vst3_private_data::isPlainValueTree (bytes.getData(), bytes.getSize()), GetParam().plain);
}

// Each test's gtest name is taken from its case's name field, so those names must stay unique and
// be valid identifiers.
INSTANTIATE_TEST_SUITE_P (Streams, Vst3PrivateData, testing::ValuesIn (privateDataCases),
                          [] (const testing::TestParamInfo<PrivateDataCase>& info)
                          { return std::string (info.param.name); });
} // namespace
