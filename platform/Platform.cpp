#include "Platform.h"
#include "SmallFile.h"

#if JUCE_WINDOWS
 #include "platform/native/Platform_windows.cpp"
 #include "platform/native/SmallFile_windows.cpp"
#else
 #include "platform/native/Platform_simulated.cpp"
 #include "platform/native/Language_posix.cpp"
 #include "platform/native/SmallFile_posix.cpp"
#endif
