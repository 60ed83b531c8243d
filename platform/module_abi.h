#pragma once

/// The version of the interface between the program and its modules (their entry points and
/// the types they share with the program): raised whenever either changes, so that a module of
/// another build is refused instead of called.
constexpr int kParlanceModuleAbi = 1;

/// Every module defines its version with this, beside its entry points.
#define PARLANCE_MODULE_ABI_DEFINITION                                          \
    extern "C" __attribute__((visibility("default"))) int ParlanceModuleAbi() { \
        return kParlanceModuleAbi;                                              \
    }
