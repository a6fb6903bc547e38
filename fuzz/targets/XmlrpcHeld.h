#pragma once

// xmlrpc-c's values and fault records held for the scope of a fuzz run.

#include <memory>
#include <xmlrpc-c/base.h>

namespace fuzzing {

struct Release {
    void operator()(xmlrpc_value* value) const { xmlrpc_DECREF(value); }
};
using Value = std::unique_ptr<xmlrpc_value, Release>;

struct Env {
    Env() { xmlrpc_env_init(&env); }
    ~Env() { xmlrpc_env_clean(&env); }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
    xmlrpc_env env;
};

} // namespace fuzzing
