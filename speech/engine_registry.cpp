/*
 * Finds an engine by exact, case-sensitive name, in registration order.
 */
#include "speech/engine_registry.h"

const EngineRegistration* FindRegisteredEngine(const std::string& name) {
    for (const EngineRegistration& engine : RegisteredEngines())
        if (engine.name == name) return &engine;
    return nullptr;
}
