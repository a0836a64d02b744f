#include "Platform.h"

#if JUCE_WINDOWS
 #include "platform/native/Platform_windows.cpp"
#else
 #include "platform/native/Platform_simulated.cpp"
 #include "platform/native/Language_posix.cpp"
#endif
