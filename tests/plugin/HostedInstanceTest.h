#pragma once

#include "HostedDeliverable.h"

#include <gtest/gtest.h>

#include <memory>

/**
    A fixture holding one instance of a deliverable, created at 48 kHz and 512 samples
    as a host creates it, and released and deleted as a host does after the test.

    Threads: the message thread (the one that runs the tests).
*/
template <typename TestBase = testing::Test>
class HostedInstanceTest : public TestBase
{
protected:
    /** Scans the deliverable and creates the instance; a fatal failure when either fails. */
    void createInstance (HostedDeliverable::Format format)
    {
        deliverable = std::make_unique<HostedDeliverable> (format);
        ASSERT_EQ (deliverable->getDescriptions().size(), 1)
            << "scanning " << HostedDeliverable::getDeliverableFile (format).getFullPathName();

        juce::String error;
        instance = deliverable->createInstance (48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        HostedDeliverable::destroyInstance (std::move (instance));
        deliverable.reset();
    }

    std::unique_ptr<HostedDeliverable> deliverable;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
