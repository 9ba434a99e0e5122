#include "midi/reader.hpp"
#include "midi_read_cases.hpp"
#include "midi_test_support.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class ParseMidiDataTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ParseMidiDataTest, MakesRows) {
    EXPECT_EQ(describe(midi::parseMidiData(GetParam().bytes)), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ParseMidiDataTest, testing::ValuesIn(READ_CASES),
                         caseName<ReadCase>);

TEST(ParseMidiDataTest, ReadsAFileOfRunningStatusWhole) {
    Bytes bytes{144};
    for (int i = 0; i < 100'000; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i % 128));
        bytes.push_back(64);
    }
    const auto rows = midi::parseMidiData(bytes);
    ASSERT_EQ(rows.size(), 100'000u);
    EXPECT_EQ(describe(rows.back()), "NoteOn:31 G0 64 CH:0 [144 31 64 0]");
}

TEST(ParseMidiMessageTest, GivesTheRowWithItsOwnTitle) {
    const Bytes msg{144, 60, 100};
    const midi::CommandRow row = midi::parseMidiMessage(msg);
    EXPECT_EQ(row.title.view(), "NoteOn:60 C3 100 CH:0");
    EXPECT_EQ(row.cmd, 144);
    EXPECT_EQ(row.data1, 60);
    EXPECT_EQ(row.data2, 100);
    EXPECT_EQ(row.channel, 0);
}

class ParseMidiFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("midi_reader_test_" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const Bytes& bytes) {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(ParseMidiFileTest, ReadsTheWholeFileAndCountsEveryRow) {
    const auto result = midi::parseMidiFile(write("song.srq", {144, 60, 100, 248, 62, 90}));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(describe(result.rows),
              (std::vector<std::string>{"NoteOn:60 C3 100 CH:0 [144 60 100 0]", "Clock",
                                        "NoteOn:62 D3 90 CH:0 [144 62 90 0]"}));
}

TEST_F(ParseMidiFileTest, EmptyFileReadsZeroRows) {
    const auto result = midi::parseMidiFile(write("empty.srq", {}));
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.rows.empty());
}

TEST_F(ParseMidiFileTest, MissingFileReportsTheSystemMessageAndPath) {
    const std::string path = (folder_ / "gone.srq").string();
    const auto result = midi::parseMidiFile(path);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text(), "No such file or directory: " + path);
    EXPECT_TRUE(result.rows.empty());
}

TEST_F(ParseMidiFileTest, DirectoryReportsThatItIsOne) {
    std::filesystem::create_directory(folder_ / "folder.srq");
    const std::string path = (folder_ / "folder.srq").string();
    const auto result = midi::parseMidiFile(path);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text(), "Is a directory: " + path);
    EXPECT_TRUE(result.rows.empty());
}

} // namespace
