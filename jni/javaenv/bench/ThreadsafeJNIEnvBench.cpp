// What a call through ThreadsafeJNIEnv costs next to the raw environment, and
// what attaching a thread for every call would cost instead of once for an
// operation.

#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"
#include "orvane/jnitesting/EmbeddedJvm.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using orvane::ThreadsafeJNIEnv;
using orvane::jnitesting::EmbeddedJvm;

JNIEnv* mainEnv() {
    setenv("ORVANE_TEST_CLASSPATH", ORVANE_BENCH_CLASSPATH, 0);
    setenv("ORVANE_TEST_LIBRARY_PATH", ORVANE_BENCH_LIBRARY_PATH, 0);
    static JNIEnv* env = [] {
        JNIEnv* e = EmbeddedJvm::instance().env();
        // Loading the service class runs Brewhall's load hook.
        jclass brewhall = e->FindClass("com/vestrel/orvane/Brewhall");
        jmethodID load = e->GetStaticMethodID(brewhall, "load", "()V");
        e->CallStaticVoidMethod(brewhall, load);
        e->DeleteLocalRef(brewhall);
        return e;
    }();
    return env;
}

struct Probe {
    jclass type;
    jmethodID answer;
};

Probe probe(JNIEnv* env) {
    static Probe p = [env] {
        jclass local = env->FindClass("com/vestrel/testing/JavaProbe");
        auto type = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        return Probe{type, env->GetStaticMethodID(type, "answer", "(I)I")};
    }();
    return p;
}

void BM_RawStaticCall(benchmark::State& state) {
    JNIEnv* env = mainEnv();
    Probe p = probe(env);
    for (auto _ : state) {
        benchmark::DoNotOptimize(env->CallStaticIntMethod(p.type, p.answer, 21));
        benchmark::DoNotOptimize(env->ExceptionCheck());
    }
}
BENCHMARK(BM_RawStaticCall);

void BM_WrappedStaticCall(benchmark::State& state) {
    Probe p = probe(mainEnv());
    ThreadsafeJNIEnv jenv;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jenv.CallStaticIntMethod(p.type, p.answer, 21));
    }
}
BENCHMARK(BM_WrappedStaticCall);

// A thread the VM did not know, kept attached for the whole operation.
void BM_WrappedCallOnForeignThreadInScope(benchmark::State& state) {
    Probe p = probe(mainEnv());
    ThreadsafeJNIEnv jenv;
    ThreadsafeJNIEnv::ScopedAttach scope;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jenv.CallStaticIntMethod(p.type, p.answer, 21));
    }
}
BENCHMARK(BM_WrappedCallOnForeignThreadInScope)->Threads(1);

// The same thread attached and detached around every call.
void BM_AttachAndDetachPerCall(benchmark::State& state) {
    Probe p = probe(mainEnv());
    JavaVM* vm = EmbeddedJvm::instance().vm();
    for (auto _ : state) {
        void* env = nullptr;
        vm->AttachCurrentThread(&env, nullptr);
        auto* e = static_cast<JNIEnv*>(env);
        benchmark::DoNotOptimize(e->CallStaticIntMethod(p.type, p.answer, 21));
        benchmark::DoNotOptimize(e->ExceptionCheck());
        vm->DetachCurrentThread();
    }
}
BENCHMARK(BM_AttachAndDetachPerCall)->Threads(1);

} // namespace

BENCHMARK_MAIN();
