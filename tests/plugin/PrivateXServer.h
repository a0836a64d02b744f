#pragma once

#include <string>
#include <sys/types.h>

/**
    An Xvfb server of this process's own, with no window manager and no other client:
    no atom exists on it yet except those the X protocol predefines.

    Start it before anything connects to X; it points DISPLAY at itself and stops
    when the object is destroyed.

    Threads: the thread that runs main(), before any other thread exists.
*/
class PrivateXServer
{
public:
    PrivateXServer() = default;
    ~PrivateXServer();

    /** Starts Xvfb on a display number it picks itself; returns false and sets the error on failure. */
    bool start (std::string& error);

    /** The display name, such as ":5"; empty when not running. */
    const std::string& getDisplayName() const noexcept { return displayName; }

private:
    pid_t pid = -1;
    std::string displayName;

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;
};
