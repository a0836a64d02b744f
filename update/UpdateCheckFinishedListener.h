#pragma once

/**
    Told that an update check has ended. The implementer reads the outcome with
    UpdateThread::getStatusText().

    Threads: updateCheckFinished() is called on the message thread.
*/
class UpdateCheckFinishedListener
{
public:
    virtual ~UpdateCheckFinishedListener() = default;

    /** Called on the message thread after each update check. */
    virtual void updateCheckFinished() = 0;
};
