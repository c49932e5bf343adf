// Runs a fuzz target over the files of its corpus, so that every build
// replays what the fuzzer found: each argument is a file or a folder of files.
#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    const std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i)
    {
        const boost::filesystem::path path(argv[i]);
        if (boost::filesystem::is_directory(path))
        {
            for (const auto& entry : boost::filesystem::directory_iterator(path))
                if (boost::filesystem::is_regular_file(entry.path()))
                    inputs += replay(entry.path());
        }
        else
            inputs += replay(path);
    }
    std::printf("replayed %d inputs\n", inputs);
    return inputs > 0 ? 0 : 1;
}
