// The floor for the tool's long runs: a program that only writes as many
// bytes to temp.txt as a run does, in pieces of 1 MiB, replacing the file
// as the tool does.  bench/e2e.sh times the tool against it.
//
//   write_floor BYTES
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: write_floor BYTES\n", stderr);
        return 1;
    }
    long long left = std::atoll(argv[1]);
    const std::vector<char> piece(std::size_t{1} << 20, 'x');
    std::FILE* fp = std::fopen("temp.txt", "wb");
    if (fp == nullptr) {
        return 1;
    }
    std::setvbuf(fp, nullptr, _IONBF, 0);
    while (left > 0) {
        const std::size_t n = left < static_cast<long long>(piece.size()) ? static_cast<std::size_t>(left) : piece.size();
        if (std::fwrite(piece.data(), 1, n, fp) != n) {
            return 1;
        }
        left -= static_cast<long long>(n);
    }
    return std::fclose(fp) == 0 ? 0 : 1;
}
