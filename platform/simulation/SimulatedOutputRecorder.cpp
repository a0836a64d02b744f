/*
 * Records a simulated device's output blocks into per-channel float vectors capped at a fixed
 * frame capacity, and can also stream every block to a 32-bit WAV writer. The constructor reserves
 * that capacity and opens the writer. append adds blocks, finish closes the writer, and
 * getContents copies the memory recording into a SimulatedRecording. One critical section guards
 * all of this state.
 */
#include "SimulatedOutputRecorder.h"

namespace platform
{
SimulatedOutputRecorder::SimulatedOutputRecorder (const juce::String& name, double rate, int numChannels,
                                                  int size, juce::int64 capacityInFrames, const juce::File& wavFile)
    : driverName (name),
      sampleRate (rate),
      blockSize (size),
      capacity (juce::jmax ((juce::int64) 0, capacityInFrames)),
      channels ((size_t) juce::jmax (0, numChannels))
{
    // Reserving the whole capacity here is what lets append add frames without allocating.
    for (auto& channel : channels)
        channel.reserve ((size_t) capacity);

    // Any existing file is deleted first so the writer starts a new one; a default File or zero
    // channels records to memory only.
    if (wavFile != juce::File() && numChannels > 0)
    {
        wavFile.deleteFile();

        if (auto stream = std::make_unique<juce::FileOutputStream> (wavFile); stream->openedOk())
        {
            juce::WavAudioFormat format;

            if (auto* w = format.createWriterFor (stream.get(), rate, (unsigned int) numChannels, 32, {}, 0))
            {
                // On success the writer owns the stream, so the unique_ptr must let go of it to
                // avoid deleting it twice.
                stream.release();
                writer.reset (w);
                writer->flush();
            }
        }
    }
}

SimulatedOutputRecorder::~SimulatedOutputRecorder() = default;

void SimulatedOutputRecorder::append (const float* const* source, int numSamples) noexcept
{
    const juce::ScopedLock sl (lock);

    if (numSamples <= 0)
        return;

    const auto recorded = channels.empty() ? (juce::int64) 0 : (juce::int64) channels.front().size();
    // Only the frames that still fit are kept: with capacity 1000, 900 recorded and a 256-sample
    // block, 100 are kept and 156 are counted as dropped.
    const auto toKeep = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, capacity - recorded);

    for (size_t c = 0; c < channels.size(); ++c)
        channels[c].insert (channels[c].end(), source[c], source[c] + toKeep);

    numDroppedFrames += numSamples - toKeep;

    if (writer != nullptr)
    {
        // The file receives the whole block, including frames dropped from memory.
        writer->writeFromFloatArrays (source, (int) channels.size(), numSamples);
        writer->flush();
    }
}

void SimulatedOutputRecorder::markStoppedByItself() noexcept
{
    const juce::ScopedLock sl (lock);
    stoppedByItself = true;
}

void SimulatedOutputRecorder::finish()
{
    const juce::ScopedLock sl (lock);
    // Destroying the writer completes and closes the WAV file; later appends find it null.
    writer.reset();
}

SimulatedRecording SimulatedOutputRecorder::getContents() const
{
    const juce::ScopedLock sl (lock);

    SimulatedRecording result;
    result.driverName = driverName;
    result.sampleRate = sampleRate;
    result.blockSize = blockSize;
    result.numDroppedFrames = numDroppedFrames;
    result.stoppedByItself = stoppedByItself;

    // All channels grow together, so the first channel's length is the frame count.
    const auto numFrames = channels.empty() ? 0 : (int) channels.front().size();
    result.audio.setSize ((int) channels.size(), numFrames);

    for (size_t c = 0; c < channels.size(); ++c)
        result.audio.copyFrom ((int) c, 0, channels[c].data(), numFrames);

    return result;
}
} // namespace platform
