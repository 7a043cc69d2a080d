// A stand-in for the CUDA driver and NVRTC, so that tests can load a library that
// answers like them. The "broken" build fails cuInit and has no NVRTC functions.

#if defined(_WIN32)
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

FAKE_EXPORT int cuInit(unsigned int flags)
{
#ifdef FAKE_GPU_BROKEN
    (void)flags;
    return 100;
#else
    return flags == 0 ? 0 : 1;
#endif
}

FAKE_EXPORT int cuDeviceGetCount(int* count)
{
    *count = 2;
    return 0;
}

FAKE_EXPORT int cuDriverGetVersion(int* version)
{
    *version = 12040;
    return 0;
}

#ifndef FAKE_GPU_BROKEN
FAKE_EXPORT int nvrtcCreateProgram()
{
    return 0;
}

FAKE_EXPORT int nvrtcCompileProgram()
{
    return 0;
}

FAKE_EXPORT int nvrtcGetPTX()
{
    return 0;
}
#endif
