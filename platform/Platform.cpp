#include "Platform.h"

#if JUCE_WINDOWS
 #include "native/Platform_windows.cpp"
#else
 #include "native/Platform_simulated.cpp"
#endif
