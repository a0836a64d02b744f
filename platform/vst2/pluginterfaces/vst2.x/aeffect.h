// VST 2.4 effect interface, provided by Debian's fst package.
#pragma once
#include <pluginterfaces/fst/aeffect.h>
