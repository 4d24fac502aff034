// Runs inputs through a fuzz target without a fuzzing engine, as an ordinary test does:
// each file named, and every regular file of each folder named, in the order of their
// names. A folder that is missing or empty is an error, so a corpus cannot vanish unseen.

#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
namespace fs = std::filesystem;

/** The files `argument` names, or nothing when it names no file and no folder with files. */
std::vector<fs::path> inputsNamedBy (const fs::path& argument)
{
    std::error_code error;

    if (fs::is_regular_file (argument, error))
        return { argument };

    std::vector<fs::path> files;

    if (fs::is_directory (argument, error))
        for (const auto& entry : fs::directory_iterator (argument, error))
            if (entry.is_regular_file (error))
                files.push_back (entry.path());

    std::sort (files.begin(), files.end());
    return files;
}

bool run (const fs::path& input)
{
    std::ifstream stream (input, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());

    if (stream.bad())
        return false;

    // A buffer of exactly the input's size, so that AddressSanitizer sees a read past its end.
    const auto size = bytes.size();
    const auto copy = std::make_unique<std::uint8_t[]> (size);
    std::copy (bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput (copy.get(), size);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize (&argc, &argv);

    size_t count = 0;

    for (int i = 1; i < argc; ++i)
    {
        const auto inputs = inputsNamedBy (argv[i]);

        if (inputs.empty())
        {
            std::fprintf (stderr, "%s: no input there\n", argv[i]);
            return 1;
        }

        for (const auto& input : inputs)
        {
            // Named first: when the target aborts, the last name is the input that did it.
            std::fprintf (stderr, "%s\n", input.c_str());

            if (! run (input))
            {
                std::fprintf (stderr, "%s: cannot be read\n", input.c_str());
                return 1;
            }

            ++count;
        }
    }

    std::printf ("ran %zu inputs\n", count);
    return 0;
}
