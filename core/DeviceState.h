#pragma once

/** The device link's current and requested state. */
namespace DeviceState
{
    enum
    {
        NoRequest = 0,           // requested state only: nothing pending
        Idle = 1,                // reserved, never stored
        NoDevice = 2,            // no driver found, or the device stopped
        DeviceFound = 3,         // driver found and tried; routing off
        Routing = 4,             // device open with the device link as its callback
        FormatNotSupported = 5,  // host channel count or sample rate not taken by the device
        RoutingNotSupported = 6  // reserved, never stored
    };
}
