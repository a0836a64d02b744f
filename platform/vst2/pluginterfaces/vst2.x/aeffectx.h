// VST 2.4 extended effect interface, provided by Debian's fst package.
#pragma once
#include <pluginterfaces/fst/aeffectx.h>
