#pragma once

// The entry points of a libFuzzer target. A target defines LLVMFuzzerTestOneInput and,
// when it needs set-up before the first input, LLVMFuzzerInitialize; the fuzzer and the
// corpus replay (ReplayMain.cpp) call it only when it is there.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" __attribute__ ((weak)) int LLVMFuzzerInitialize (int* argc, char*** argv);
