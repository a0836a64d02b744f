/*
 * Builds a temporary folder holding a driver-name file and a MIDI-output-name file. It names the
 * folder through an environment variable while the object lives, and removes both when destroyed.
 */
#include "SimulatedDeviceFolder.h"

#include "support/TestHelpers.h"

#include <cstdlib>

namespace
{
constexpr const char* variable = "NORLIX_SIMULATED_DEVICE";
}

SimulatedDeviceFolder::SimulatedDeviceFolder()
    : folder (testing_support::makeUniqueTemporaryFolder ("LinveroHostDevice-"))
{
    folder.getChildFile ("drivers").replaceWithText ("Norlix Dovra Vespin ASIO Driver\n");
    folder.getChildFile ("midi-outputs").replaceWithText ("Dovra-Vespin MIDI 1\n");
    // The final 1 overwrites any value the variable already has.
    setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
}

SimulatedDeviceFolder::~SimulatedDeviceFolder()
{
    unsetenv (variable);
    folder.deleteRecursively();
}
