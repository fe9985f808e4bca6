#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Shared by the fuzz targets: the entry point libFuzzer calls, a check that stops the run on a wrong
// result (a crash is what the fuzzer and the replay both report), and small helpers.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

namespace qvfuzz {

[[noreturn]] void fail(char const* condition, char const* file, int line);

// Takes typed values from the front of the input; past its end every value is 0 or empty.
class Input
{
public:
    Input(std::uint8_t const* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    { }

    std::uint8_t byte();
    std::uint16_t u16();
    std::uint64_t u64();
    std::string bytes(std::size_t count);
    // Up to the next NUL byte (dropped) or the end.
    std::string untilNul();
    std::string rest();
    bool empty() const { return m_size == 0; }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
};

// A folder of this process under the system temp folder, removed when the process ends.
std::string const& scratchFolder();
// Writes bytes to a file of that name in the scratch folder and returns its path.
std::string writeScratchFile(std::string const& name, std::string const& bytes);

bool isValidUtf8(std::string const& text);
bool isTrimmed(std::string const& text);

} // namespace qvfuzz

// Aborts with the failed condition, so the fuzzer keeps the input and the replay fails.
#define QV_FUZZ_CHECK(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::qvfuzz::fail(#condition, __FILE__, __LINE__);                                                            \
    } while (false)
