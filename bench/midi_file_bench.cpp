// Standard MIDI File import and export at 10^6 messages; scripts/bench.sh times mido, the Python
// MIDI library, on the same file and the same messages, and prints the ratios.
#include "bench/fixtures.hpp"
#include "core/files.hpp"
#include "midi/midi_file.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <variant>

namespace {
namespace fs = std::filesystem;

constexpr std::size_t MILLION = 1'000'000;

fs::path workFolder() {
    static const fs::path folder = [] {
        fs::path path =
            fs::temp_directory_path() / ("midi-file-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// The 10^6-message file; EDITOR_BENCH_SMF names one made beforehand by make_midi_fixture (the
// same generator and seed), so that mido is timed on the very same bytes.
const std::string& midiFile() {
    static const std::string path = [] {
        const char* given = std::getenv("EDITOR_BENCH_SMF");
        if (given != nullptr && *given != '\0') {
            return std::string(given);
        }
        const std::string made = (workFolder() / "song.mid").string();
        bench::writeBytes(made, bench::makeMidiFileBytes(MILLION));
        return made;
    }();
    return path;
}

midi::MidiFileContent import(const std::string& path) {
    auto bytes = core::readWholeFile(path);
    if (std::holds_alternative<core::FileError>(bytes)) {
        throw std::runtime_error(std::get<core::FileError>(bytes).text());
    }
    auto read = midi::readMidiFile(std::get<core::FileBytes>(bytes));
    if (auto* refusal = std::get_if<midi::MidiFileRefusal>(&read)) {
        throw std::runtime_error(refusal->reason);
    }
    return std::move(std::get<midi::MidiFileContent>(read));
}

// From the file's path to the rows, as mido.MidiFile(path) goes from the path to its tracks.
void BM_ImportMidiFile(benchmark::State& state) {
    const std::string& path = midiFile();
    std::size_t rows = 0;
    for (auto _ : state) {
        const midi::MidiFileContent content = import(path);
        rows = content.rows.size();
        benchmark::DoNotOptimize(content.rows.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(rows) * state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
}

// From the rows to the file on disk, as mido.MidiFile.save(path) goes from its track.
void BM_ExportMidiFile(benchmark::State& state) {
    const midi::RowList rows = import(midiFile()).rows;
    const std::string target = (workFolder() / "export.mid").string();
    for (auto _ : state) {
        const midi::MidiFileBytes file = midi::writeMidiFile(rows, "export");
        bench::writeBytes(target, file.bytes);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(rows.size()) * state.iterations());
    state.counters["rows"] = static_cast<double>(rows.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("ImportMidiFile/1000000", BM_ImportMidiFile)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ExportMidiFile/1000000", BM_ExportMidiFile)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(workFolder(), ignored);
    return 0;
}
