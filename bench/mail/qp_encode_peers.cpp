// This library's quoted-printable encoder in each form beside GMime 3's
// (g_mime_encoding_quoted_encode_step) in one process, on the inputs that
// wrenfold-bench writes (WRENFOLD_BENCH_INPUTS=FOLDER): the fastest of many
// single calls of each, the coders taking turns, in MB/s of input.
//
//   g++ -O2 -std=c++20 -Isrc bench/mail/qp_encode_peers.cpp build/native/lib/libwrenfold.a \
//       $(pkg-config --cflags --libs gmime-3.0) -o qp-encode-peers
//   qp-encode-peers FOLDER
#include <gmime/gmime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/instruction_sets.h"
#include "mime/quoted_printable.h"
#include "plugin/sections.h"

namespace {

using TClock = std::chrono::steady_clock;

std::size_t Ours(const std::string& in, std::vector<unsigned char>& out) {
    wrenfold::mime::TQPEncoder encoder;
    const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
    const std::size_t n = encoder.Update({data, in.size()}, out.data());
    return n + encoder.Finish(out.data() + n);
}

std::size_t Gmime(const std::string& in, std::vector<unsigned char>& out) {
    int state = -1;
    guint32 save = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(in.data());
    return g_mime_encoding_quoted_encode_close(data, in.size(), out.data(), &state, &save);
}

// The fastest of `calls` calls, in seconds.
template <class F>
double Fastest(F&& call, int calls) {
    double best = 1e9;
    for (int i = 0; i < calls; ++i) {
        const auto start = TClock::now();
        call();
        best = std::min(best, std::chrono::duration<double>(TClock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qp-encode-peers FOLDER\n");
        return 2;
    }
    wrenfold::RunLoadSections();
    g_mime_init();
    const char* const rows[] = {"qp_encode.mail", "qp_encode.english", "qp_encode.mail-lf"};
    const std::vector<wrenfold::cpu::TInstructionSet> sets = wrenfold::cpu::SupportedInstructionSets();
    for (const char* row : rows) {
        std::ifstream file(std::string(argv[1]) + "/" + row + ".in", std::ios::binary);
        const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (in.empty()) {
            std::fprintf(stderr, "%s: no input\n", row);
            return 1;
        }
        std::vector<unsigned char> out(in.size() * 4 + 64);
        std::vector<double> ours(sets.size(), 1e9);
        double gmime = 1e9;
        for (int round = 0; round < 5; ++round) {
            for (std::size_t s = 0; s < sets.size(); ++s) {
                const wrenfold::cpu::TScopedInstructionSet scoped(sets[s]);
                ours[s] = std::min(ours[s], Fastest([&] { Ours(in, out); }, 40));
            }
            gmime = std::min(gmime, Fastest([&] { Gmime(in, out); }, 40));
        }
        const double mb = static_cast<double>(in.size()) / 1e6;
        std::printf("%-20s gmime %7.0f", row, mb / gmime);
        for (std::size_t s = 0; s < sets.size(); ++s) {
            std::printf("  %s %7.0f (%.2fx)", std::string(wrenfold::cpu::InstructionSetName(sets[s])).c_str(),
                        mb / ours[s], gmime / ours[s]);
        }
        std::printf("\n");
    }
    return 0;
}
