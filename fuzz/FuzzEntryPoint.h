// libFuzzer's entry point, which each fuzz program defines and the standalone driver
// calls, and the optional clean-up the standalone driver calls when a program defines it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Optional: frees what a target keeps across inputs, which libFuzzer never does.
extern "C" __attribute__ ((weak)) void LinveroFuzzerTearDown();

// Optional: called by libFuzzer once before the first input; the standalone driver does not call it.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
