// bounds_loop.h -- the loop shape shared by the bounds_*.cpp files: twelve
// registers, each an independent chain through the instruction, which is
// more chains than its latency times its throughput on current cores, so
// the loop issues it as fast as the units take it.  Included only by files
// built with the instruction's target flags.
#ifndef ZOVORMEL_BENCH_BOUNDS_LOOP_H
#define ZOVORMEL_BENCH_BOUNDS_LOOP_H

// ZV_TWELVE(STEP) expands STEP(n) for the twelve registers %0 to %11 of
// ZV_TWELVE_OPERANDS; %12 is the constant operand.
#define ZV_TWELVE(STEP) \
    STEP("0") STEP("1") STEP("2") STEP("3") STEP("4") STEP("5") \
    STEP("6") STEP("7") STEP("8") STEP("9") STEP("10") STEP("11")
#define ZV_TWELVE_OPERANDS \
    "+v"(a0), "+v"(a1), "+v"(a2), "+v"(a3), "+v"(a4), "+v"(a5), \
    "+v"(a6), "+v"(a7), "+v"(a8), "+v"(a9), "+v"(a10), "+v"(a11)
#define ZV_TWELVE_FROM(seed) \
    auto a0 = seed, a1 = seed, a2 = seed, a3 = seed, a4 = seed, a5 = seed; \
    auto a6 = seed, a7 = seed, a8 = seed, a9 = seed, a10 = seed, a11 = seed

// ZV_BOUND_LOOP(NAME, SEED, CONSTRAINT, COUNT): long NAME(long rounds), the
// twelve chains of ZV_STEP (the file's own), each register and the constant
// operand (CONSTRAINT) starting from SEED; returns the instructions it ran,
// COUNT a round.
#define ZV_BOUND_LOOP(name, seed, constraint, count)                                   \
    long name(long rounds)                                                             \
    {                                                                                  \
        const auto k = seed;                                                           \
        ZV_TWELVE_FROM(k);                                                             \
        for (long i = 0; i < rounds; ++i) {                                            \
            asm volatile(ZV_TWELVE(ZV_STEP) : ZV_TWELVE_OPERANDS : constraint(k));     \
        }                                                                              \
        return (count) * rounds;                                                       \
    }

#endif
