#pragma once

/**
    Carries the height that a component would like to have in a list of rows;
    the component's owner reads it when it lays the rows out.

    Threads: message thread only.
*/
class MenuComponentBase
{
public:
    explicit MenuComponentBase (int preferredHeightToUse = 30) noexcept : preferredHeight (preferredHeightToUse) {}

    /** The height in pixels that the component would like to have. */
    int getPreferredHeight() const noexcept { return preferredHeight; }

    /** Changes the preferred height. */
    void setPreferredHeight (int newHeight) noexcept { preferredHeight = newHeight; }

private:
    int preferredHeight;
};
