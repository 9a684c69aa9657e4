#pragma once
// The uniform source behind the container's check block. The engine reseeds it at
// the start of every check block; tests put in a fixed sequence so that a container
// comes out byte for byte the same on every run.

#include <chrono>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace crds {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Start a fresh sequence (from the clock, for the real source).
    virtual void Reseed() = 0;
    // The next value, uniform in [0, 1).
    virtual double Next() = 0;
};

// The real source: a Mersenne twister reseeded from the clock, mixed with the
// system's entropy so that two calls within one clock tick still differ.
class ClockRandomSource final : public RandomSource {
public:
    void Reseed() override {
        const auto ticks = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        std::seed_seq seed{static_cast<std::uint32_t>(ticks),
                           static_cast<std::uint32_t>(ticks >> 32), device_(), device_()};
        generator_.seed(seed);
    }
    double Next() override {
        // 53 random bits, so the value is never 1.0.
        return static_cast<double>(generator_() >> 11) * 0x1.0p-53;
    }

private:
    std::random_device device_;  // opened once: every small file reseeds
    std::mt19937_64 generator_;
};

// A fixed sequence, cycled; Reseed starts it again from its first value.
class FixedRandomSource final : public RandomSource {
public:
    explicit FixedRandomSource(std::vector<double> values) : values_(std::move(values)) {}
    void Reseed() override { next_ = 0; }
    double Next() override {
        if (values_.empty())
            return 0.0;
        const double value = values_[next_];
        next_ = (next_ + 1) % values_.size();
        return value;
    }

private:
    std::vector<double> values_;
    std::size_t next_ = 0;
};

}  // namespace crds
