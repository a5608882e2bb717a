// Key stream of chapter scrambling. Scrambling and descrambling are the same
// XOR; the main window's title reader and the loader must use these constants.
#pragma once

#include <cstddef>
#include <cstdint>

// A prime modulus below 2^32 and a multiplier that is a primitive root of it
// (Park-Miller style): the low byte of the state is well mixed. The product
// keeps only its low 32 bits before the remainder, so one state in about 2^31
// (1622613393) does lead to 0, after which every key byte is 0; the stream is
// its own inverse either way, so files still read back.
inline constexpr std::uint32_t ScrambleMultiplier = 48271u;
inline constexpr std::uint32_t ScrambleModulus = 2147483647u;
static_assert(ScrambleModulus != 0, "a modulus of 0 would divide by zero");

class ScrambleStream {
public:
    explicit ScrambleStream(std::uint32_t seed) : State(seed) {}

    // The next key byte.
    std::uint8_t Next()
    {
        // The product keeps its low 32 bits before the remainder is taken.
        State = static_cast<std::uint32_t>(State * ScrambleMultiplier) % ScrambleModulus;
        return static_cast<std::uint8_t>(State & 0xFFu);
    }

    // XORs every byte of the buffer with its key byte, in order.
    void Apply(unsigned char* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            data[i] ^= Next();
    }
    void Apply(char* data, std::size_t size) { Apply(reinterpret_cast<unsigned char*>(data), size); }

private:
    std::uint32_t State;
};
