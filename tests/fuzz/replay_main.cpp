// Replays the seed inputs of one fuzz target through its entry point, as an ordinary test
// without clang or libFuzzer:  fuzz_replay_<name> <seed folder>
// Fails when the folder holds no seed or when an input throws; a crash or trap ends the process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<std::filesystem::path> seeds;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s: every fuzz target keeps a few in fuzz/corpus/<name>/\n", argv[1]);
        return 1;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    for (const auto &seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "cannot read %s\n", seed.c_str());
            return 1;
        }
        std::printf("replaying %s (%zu bytes)\n", seed.filename().c_str(), bytes.size());
        std::fflush(stdout); // a crash below names its input
        static uint8_t none = 0; // libFuzzer hands over a valid pointer even for an empty input
        try {
            LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: exception: %s\n", seed.c_str(), e.what());
            return 1;
        } catch (...) {
            std::fprintf(stderr, "%s: exception\n", seed.c_str());
            return 1;
        }
    }
    std::printf("%zu seeds replayed\n", seeds.size());
    return 0;
}
