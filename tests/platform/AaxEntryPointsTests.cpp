/*
 * Loads the built AAX library the way a host would and drives its exported C entry points. These
 * cover startup and shutdown, the SDK version, the plug-in description, one component per
 * channel-format pair, and a class factory that creates and destroys processor instances. One
 * AaxLibrary is opened for the whole suite and shared through a static pointer. Each test starts
 * the library in SetUp and shuts it down in TearDown, so startups and shutdowns stay balanced. The
 * tests also check error codes for null arguments, unknown indexes and identifiers, calls made
 * before startup, and shutdown while instances are alive.
 */
#include "platform/aax/AaxDescription.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace
{
// Packs four characters into a 32-bit code, first character in the top byte and last in the bottom
// byte. Each char goes through uint8_t first, so a byte above 0x7F does not sign-extend into the
// higher bits.
constexpr uint32_t fourCharCode (const char (&code)[5])
{
    return ((uint32_t) (uint8_t) code[0] << 24) | ((uint32_t) (uint8_t) code[1] << 16)
         | ((uint32_t) (uint8_t) code[2] << 8) | (uint32_t) (uint8_t) code[3];
}

/** The built AAX library, loaded once for all tests as a host loads it. */
struct AaxLibrary
{
    // Opens the library from the path the build supplies and looks up each entry point by name. A
    // failed open or a missing symbol leaves that pointer null, which hasAllEntryPoints reports.
    AaxLibrary()
    {
        library.open (LINVERO_AAX_LIBRARY_PATH);
        startup = (LinveroAaxStartupFunction) library.getFunction ("ACFStartup");
        shutdown = (LinveroAaxShutdownFunction) library.getFunction ("ACFShutdown");
        canUnloadNow = (LinveroAaxCanUnloadNowFunction) library.getFunction ("ACFCanUnloadNow");
        getSdkVersion = (LinveroAaxGetSDKVersionFunction) library.getFunction ("ACFGetSDKVersion");
        registerPlugin = (LinveroAaxRegisterPluginFunction) library.getFunction ("ACFRegisterPlugin");
        registerComponent = (LinveroAaxRegisterComponentFunction) library.getFunction ("ACFRegisterComponent");
        getClassFactory = (LinveroAaxGetClassFactoryFunction) library.getFunction ("ACFGetClassFactory");
    }

    // True only when all seven lookups succeeded.
    bool hasAllEntryPoints() const
    {
        return startup != nullptr && shutdown != nullptr && canUnloadNow != nullptr && getSdkVersion != nullptr
            && registerPlugin != nullptr && registerComponent != nullptr && getClassFactory != nullptr;
    }

    juce::DynamicLibrary library;
    LinveroAaxStartupFunction startup = nullptr;
    LinveroAaxShutdownFunction shutdown = nullptr;
    LinveroAaxCanUnloadNowFunction canUnloadNow = nullptr;
    LinveroAaxGetSDKVersionFunction getSdkVersion = nullptr;
    LinveroAaxRegisterPluginFunction registerPlugin = nullptr;
    LinveroAaxRegisterComponentFunction registerComponent = nullptr;
    LinveroAaxGetClassFactoryFunction getClassFactory = nullptr;
};

class AaxEntryPointsTest : public testing::Test
{
protected:
    // Opened once per suite, so every test sees the same loaded library. Any state it keeps
    // carries from one test to the next unless shutdown balances startup.
    static void SetUpTestSuite() { aax = new AaxLibrary(); }

    static void TearDownTestSuite()
    {
        delete aax;
        aax = nullptr;
    }

    // Each test starts the library once. The ASSERT stops the test here if the library could not
    // be loaded or started.
    void SetUp() override
    {
        ASSERT_TRUE (aax->hasAllEntryPoints()) << "cannot load " << LINVERO_AAX_LIBRARY_PATH;
        ASSERT_EQ (LINVERO_AAX_OK, aax->startup (nullptr));
    }

    // Balances SetUp's startup. It is skipped when the entry points are missing, since the
    // pointers would be null.
    void TearDown() override
    {
        if (aax->hasAllEntryPoints())
        {
            EXPECT_EQ (LINVERO_AAX_OK, aax->shutdown (nullptr));
        }
    }

    // Looks up the factory for the effect identifier. On failure the EXPECT records the error, and
    // the null result lets the caller's ASSERT stop the test.
    const LinveroAaxClassFactory* getFactory() const
    {
        const LinveroAaxClassFactory* factory = nullptr;
        EXPECT_EQ (LINVERO_AAX_OK, aax->getClassFactory (nullptr, "com.norlix.Linvero", &factory));
        return factory;
    }

    static AaxLibrary* aax;
};

AaxLibrary* AaxEntryPointsTest::aax = nullptr;

// Copies numStrings C strings into a vector so they can be compared with EXPECT_EQ; a count of
// zero gives an empty vector.
std::vector<std::string> toStrings (const char* const* strings, int32_t numStrings)
{
    return { strings, strings + numStrings };
}

//==============================================================================
TEST_F (AaxEntryPointsTest, ExportsTheEntryPointsAndHidesTheSharedCode)
{
    // The processor factory function and a resource lookup from the shared code must not be
    // visible as library symbols, under either the plain or the mangled name.
    EXPECT_EQ (nullptr, aax->library.getFunction ("_Z18createPluginFilterv"));
    EXPECT_EQ (nullptr, aax->library.getFunction ("createPluginFilter"));
    EXPECT_EQ (nullptr, aax->library.getFunction ("_ZN17LinveroBinaryData16getNamedResourceEPKcRi"));

    uint64_t version = 0;
    EXPECT_EQ (LINVERO_AAX_OK, aax->getSdkVersion (&version));
    EXPECT_EQ (LINVERO_AAX_INTERFACE_VERSION, version);
    // A null out-pointer is refused rather than written through.
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, aax->getSdkVersion (nullptr));
}

TEST_F (AaxEntryPointsTest, DescribesTheEffect)
{
    const LinveroAaxDescription* description = nullptr;
    ASSERT_EQ (LINVERO_AAX_OK, aax->registerPlugin (nullptr, &description));
    ASSERT_NE (nullptr, description);

    EXPECT_STREQ ("com.norlix.Linvero", description->effectIdentifier);
    EXPECT_STREQ ("Norlix", description->manufacturerName);
    EXPECT_EQ ((std::vector<std::string> { "Norlix Linvero", "Norlix Linvero" }),
               toStrings (description->packageNames, description->numPackageNames));
    EXPECT_EQ (0x10600u, description->packageVersion);
    EXPECT_EQ (std::vector<std::string> { "Norlix Linvero" },
               toStrings (description->effectNames, description->numEffectNames));
    EXPECT_EQ (512u, description->category);

    // A second call returns the same pointer, so the description is one stored object and is not
    // rebuilt per call.
    const LinveroAaxDescription* again = nullptr;
    EXPECT_EQ (LINVERO_AAX_OK, aax->registerPlugin (nullptr, &again));
    EXPECT_EQ (description, again);
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, aax->registerPlugin (nullptr, nullptr));
}

TEST_F (AaxEntryPointsTest, OffersOneComponentPerUsableStemFormatPair)
{
    struct Expected
    {
        const char* layouts;
        uint32_t input, output;
        uint32_t nativeId, audioSuiteId;
    };

    // One row per expected component, in the order the library lists them. Each stem format holds
    // a layout index in the high 16 bits and the channel count in the low 16, as a later test
    // checks.
    const Expected expected[] = {
        { "mono / mono", 0x00000001, 0x00000001, fourCharCode ("jcbb"), fourCharCode ("jybb") },
        { "stereo / stereo", 0x00010002, 0x00010002, fourCharCode ("jccc"), fourCharCode ("jycc") },
        { "5.1 / 5.1", 0x00060006, 0x00060006, fourCharCode ("jchh"), fourCharCode ("jyhh") },
        { "5.1 / 6.0", 0x00060006, 0x00070006, fourCharCode ("jchi"), fourCharCode ("jyhi") },
        { "6.0 / 5.1", 0x00070006, 0x00060006, fourCharCode ("jcih"), fourCharCode ("jyih") },
        { "6.0 / 6.0", 0x00070006, 0x00070006, fourCharCode ("jcii"), fourCharCode ("jyii") },
    };

    const LinveroAaxDescription* description = nullptr;
    ASSERT_EQ (LINVERO_AAX_OK, aax->registerPlugin (nullptr, &description));
    // The count must match exactly, so an extra or missing pair fails here before the loop runs.
    ASSERT_EQ ((int32_t) std::size (expected), description->numComponents);

    for (uint32_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].layouts);
        const auto& component = description->components[i];

        EXPECT_EQ (expected[i].input, component.inputStemFormat);
        EXPECT_EQ (expected[i].output, component.outputStemFormat);
        EXPECT_EQ (fourCharCode ("Nrlx"), component.manufacturerId);
        EXPECT_EQ (fourCharCode ("Lnvr"), component.productId);
        EXPECT_EQ (1, component.canBypass);
        EXPECT_EQ (1, component.multiMonoSupported);
        EXPECT_EQ (expected[i].nativeId, component.plugInIdNative);
        EXPECT_EQ (expected[i].audioSuiteId, component.plugInIdAudioSuite);

        // registerComponent for index i must return the address of the same entry in the
        // description's array.
        const LinveroAaxComponent* registered = nullptr;
        EXPECT_EQ (LINVERO_AAX_OK, aax->registerComponent (nullptr, i, &registered));
        EXPECT_EQ (&component, registered);
    }

    // Indexes from the count up to the largest uint32_t are not found, and the out-pointer stays
    // null.
    const LinveroAaxComponent* beyond = nullptr;
    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_FOUND, aax->registerComponent (nullptr, (uint32_t) std::size (expected), &beyond));
    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_FOUND, aax->registerComponent (nullptr, 0xffffffffu, &beyond));
    EXPECT_EQ (nullptr, beyond);
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, aax->registerComponent (nullptr, 0, nullptr));
}

TEST_F (AaxEntryPointsTest, StemFormatPacksIndexAndChannelCount)
{
    // Traced: index 6 with 6 channels gives 0x0006 << 16 | 0x0006 = 0x00060006. The NONE value's
    // top half, 0xff9c, read as a signed 16-bit number is -100, and its channel count is 0.
    EXPECT_EQ (0x00060006u, LINVERO_AAX_STEM_FORMAT (6, 6));
    EXPECT_EQ (0xff9c0000u, LINVERO_AAX_STEM_FORMAT_NONE);
    EXPECT_EQ (7, LINVERO_AAX_STEM_FORMAT_INDEX (0x00070006u));
    EXPECT_EQ (-100, LINVERO_AAX_STEM_FORMAT_INDEX (LINVERO_AAX_STEM_FORMAT_NONE));
    EXPECT_EQ (6, LINVERO_AAX_STEM_FORMAT_CHANNEL_COUNT (0x00070006u));
}

TEST_F (AaxEntryPointsTest, CreatesAndDestroysProcessorsForAax)
{
    const auto* factory = getFactory();
    ASSERT_NE (nullptr, factory);
    EXPECT_STREQ ("com.norlix.Linvero", factory->effectIdentifier);
    // With no instances alive, the library may be unloaded.
    EXPECT_EQ (LINVERO_AAX_OK, aax->canUnloadNow (nullptr));

    LinveroAaxInstance* first = nullptr;
    LinveroAaxInstance* second = nullptr;
    ASSERT_EQ (LINVERO_AAX_OK, factory->createInstance (&first));
    ASSERT_EQ (LINVERO_AAX_OK, factory->createInstance (&second));
    ASSERT_NE (nullptr, first);
    ASSERT_NE (first, second);
    // Two live instances block unloading.
    EXPECT_EQ (LINVERO_AAX_FALSE, aax->canUnloadNow (nullptr));

    for (auto* instance : { first, second })
    {
        // getAudioProcessor returns an untyped pointer that the test treats as the JUCE processor,
        // which must report the AAX wrapper type.
        auto* processor = static_cast<juce::AudioProcessor*> (factory->getAudioProcessor (instance));
        ASSERT_NE (nullptr, processor);
        EXPECT_EQ (juce::AudioProcessor::wrapperType_AAX, processor->wrapperType);
        EXPECT_EQ (juce::String ("Norlix Linvero"), processor->getName());
    }

    // Shutting down under living instances is refused and leaves the library running.
    EXPECT_EQ (LINVERO_AAX_ERROR_BUSY, aax->shutdown (nullptr));
    EXPECT_EQ (LINVERO_AAX_OK, factory->destroyInstance (first));
    // A destroyed instance no longer maps to a processor.
    EXPECT_EQ (nullptr, factory->getAudioProcessor (first));
    EXPECT_EQ (LINVERO_AAX_FALSE, aax->canUnloadNow (nullptr));

    EXPECT_EQ (LINVERO_AAX_OK, factory->destroyInstance (second));
    // Unloading becomes possible again only once the last instance is gone.
    EXPECT_EQ (LINVERO_AAX_OK, aax->canUnloadNow (nullptr));
}

TEST_F (AaxEntryPointsTest, RefusesUnknownInstancesAndIdentifiers)
{
    const auto* factory = getFactory();
    ASSERT_NE (nullptr, factory);

    LinveroAaxInstance* instance = nullptr;
    ASSERT_EQ (LINVERO_AAX_OK, factory->createInstance (&instance));
    // Creating and then destroying one instance gives a handle that is known to be stale.
    ASSERT_EQ (LINVERO_AAX_OK, factory->destroyInstance (instance));

    // A second destroy of the same handle is refused, and so is a null handle.
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, factory->destroyInstance (instance));
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, factory->destroyInstance (nullptr));
    EXPECT_EQ (nullptr, factory->getAudioProcessor (nullptr));
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, factory->createInstance (nullptr));
    EXPECT_EQ (LINVERO_AAX_OK, aax->canUnloadNow (nullptr));

    const LinveroAaxClassFactory* other = nullptr;
    // Only the one effect identifier has a factory. Any other is not found, and the out-pointer is
    // left null.
    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_FOUND, aax->getClassFactory (nullptr, "com.norlix.Other", &other));
    EXPECT_EQ (nullptr, other);
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, aax->getClassFactory (nullptr, nullptr, &other));
    EXPECT_EQ (LINVERO_AAX_ERROR_INVALID_ARGUMENT, aax->getClassFactory (nullptr, "com.norlix.Linvero", nullptr));
}

TEST_F (AaxEntryPointsTest, NeedsStartupBeforeUse)
{
    // The factory is taken while the library is started, to show later that an existing factory
    // also refuses to work after shutdown.
    const auto* factory = getFactory();
    ASSERT_NE (nullptr, factory);

    // Startups nest: a second one needs a second shutdown.
    ASSERT_EQ (LINVERO_AAX_OK, aax->startup (nullptr));
    ASSERT_EQ (LINVERO_AAX_OK, aax->shutdown (nullptr));
    // This second shutdown matches SetUp's startup and leaves the library stopped.
    ASSERT_EQ (LINVERO_AAX_OK, aax->shutdown (nullptr));

    const LinveroAaxDescription* description = nullptr;
    const LinveroAaxComponent* component = nullptr;
    const LinveroAaxClassFactory* stoppedFactory = nullptr;
    LinveroAaxInstance* instance = nullptr;

    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_STARTED, aax->registerPlugin (nullptr, &description));
    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_STARTED, aax->registerComponent (nullptr, 0, &component));
    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_STARTED, aax->getClassFactory (nullptr, "com.norlix.Linvero", &stoppedFactory));
    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_STARTED, factory->createInstance (&instance));
    EXPECT_EQ (nullptr, instance);
    // A further shutdown has no startup to balance and reports that the library is not started.
    EXPECT_EQ (LINVERO_AAX_ERROR_NOT_STARTED, aax->shutdown (nullptr));
    // A stopped library may be unloaded.
    EXPECT_EQ (LINVERO_AAX_OK, aax->canUnloadNow (nullptr));

    // Started again, the library works as before (TearDown shuts it down).
    ASSERT_EQ (LINVERO_AAX_OK, aax->startup (nullptr));
    ASSERT_EQ (LINVERO_AAX_OK, aax->registerPlugin (nullptr, &description));
    // After restarting, the description again lists six components.
    EXPECT_EQ (6, description->numComponents);
}
} // namespace
