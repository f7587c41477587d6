// How many tasks the main run loop turns per second: posted tasks, delayed tasks on the
// manual clock, and posts from another thread.

#include <benchmark/benchmark.h>

#include <thread>

#include "platform/foundation/RunLoop.h"

using platform::RunLoop;

static void BM_PostedTasks(benchmark::State& state) {
    RunLoop loop;
    const int batch = static_cast<int>(state.range(0));
    long ran = 0;
    for (auto _ : state) {
        // With Arg(1) each iteration is one post and one drain, so the loop's fixed cost per drain
        // dominates; with Arg(1000) it is spread over the batch.
        for (int i = 0; i < batch; ++i) loop.post([&ran] { ++ran; });
        loop.runUntilIdle();
    }
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_PostedTasks)->Arg(1)->Arg(1000);

static void BM_DelayedTasksOnManualClock(benchmark::State& state) {
    RunLoop loop;
    loop.useManualClock();
    const int batch = static_cast<int>(state.range(0));
    long ran = 0;
    for (auto _ : state) {
        // Delays cycle from 0 to 0.096 s (i = 96 gives 0.096, i = 97 gives 0 again), so due times
        // repeat and arrive out of order, yet all fall within the 1.0 s advance below.
        for (int i = 0; i < batch; ++i) loop.postDelayed(0.001 * (i % 97), [&ran] { ++ran; });
        loop.advance(1.0);
    }
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_DelayedTasksOnManualClock)->Arg(1000);

static void BM_PostsFromAnotherThread(benchmark::State& state) {
    RunLoop loop;
    const int batch = 1000;
    long ran = 0;
    for (auto _ : state) {
        std::thread producer([&] {
            for (int i = 0; i < batch; ++i) loop.post([&ran] { ++ran; });
        });
        // Joining first puts the whole batch in the queue before the drain, so posting and running
        // never overlap.
        producer.join();
        loop.runUntilIdle();
    }
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_PostsFromAnotherThread);
