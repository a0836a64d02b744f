#pragma once

// The VST2 interface as JUCE's hosting code sees it (the fixed-size copy of
// fst's header from the build folder), inside the namespace JUCE uses.
#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations", "-Wcpp", "-Wzero-as-null-pointer-constant")

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

static_assert (sizeof (Vst2::VstSpeakerArrangement) == 8 + 8 * sizeof (Vst2::VstSpeakerProperties),
               "the hosting copy of the VST2 header must give speakers[] its fixed size of 8");
