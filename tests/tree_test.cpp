/*
 * Checks how a tree of files is filled from a folder on disk and how paths are split and joined.
 * The fill tests build a small card in a temporary folder, run core::addFilesInFolder on it, and
 * then either look up single nodes or flatten the whole tree with describeTree to compare it as
 * lines. Listing order is up to the file system, so the order test takes its expected order from
 * readdirOrder on the same folder. The path tests touch no disk, and the closing static_asserts
 * are settled when the file compiles.
 */
#include "core/paths.hpp"
#include "core/tree_data.hpp"
#include "midi_test_support.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

// "key|parent key|text|type" per node in fill order, keys relative to the card's root and with
// "/" between names, whatever separator the platform's join put there.
std::vector<std::string> describeTree(const core::TreeData& data, const std::string& root) {
    // A key under the root keeps its leading separator, so root + "/Songs" becomes "/Songs". A key
    // that does not start with the root, such as the empty parent key of a top-level node, passes
    // through whole.
    const auto relative = [&](const std::string& key) {
        return std::filesystem::path(key.starts_with(root) ? key.substr(root.size()) : key)
            .generic_string();
    };
    std::vector<std::string> lines;
    // Node 0 is the root entry, which is there even when nothing was filled in, so the listing
    // starts at 1.
    for (std::size_t i = 1; i < data.size(); ++i) {
        const auto& node = data.node(i);
        lines.push_back(relative(node.key.text()) + "|" + relative(node.parent_key.text()) + "|" +
                        node.text + "|" + node.type.front());
    }
    return lines;
}

// Names in one folder in the order readdir gives them, listed apart from the std::filesystem
// walk that the fill uses.
std::vector<std::string> readdirOrder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        // A non-fatal failure, since the ASSERT macros cannot be used in a function that returns a
        // value.
        ADD_FAILURE() << "cannot list " << folder;
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        // Copied at once, because the next readdir call may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

TEST(FillTest, ListsDepthFirstInListingOrderWithFullPathKeys) {
    TempCard card;
    card.file("b.srq");
    card.file("Songs/Live/deep.srq");
    card.file("Songs/a.syx");
    card.file("z.txt");
    core::TreeData data;
    EXPECT_TRUE(core::addFilesInFolder(data, core::TreeKey(), card.rootKey()).empty());

    std::vector<std::string> expected;
    for (const auto& name : readdirOrder(card.root())) {
        // What Songs holds must follow it directly, before the next top-level name: that is the
        // depth-first part of the check. Live holds a single file, so its order needs no listing.
        if (name == "Songs") {
            expected.push_back("/Songs||Songs|dir");
            for (const auto& inner : readdirOrder(card.path("Songs"))) {
                if (inner == "Live") {
                    expected.push_back("/Songs/Live|/Songs|Live|dir");
                    expected.push_back("/Songs/Live/deep.srq|/Songs/Live|deep.srq|file");
                } else {
                    expected.push_back("/Songs/" + inner + "|/Songs|" + inner + "|file");
                }
            }
        } else {
            expected.push_back("/" + name + "||" + name + "|file");
        }
    }
    EXPECT_EQ(describeTree(data, card.root()), expected);
}

TEST(FillTest, SkipsHiddenFilesButShowsHiddenFolders) {
    TempCard card;
    card.file(".hidden.srq");
    card.file(".config/visible.srq");
    card.file(".config/.secret");
    core::TreeData data;
    core::addFilesInFolder(data, core::TreeKey(), card.rootKey());
    // Only one chain of nodes is left, so the expected order can be written out here without
    // asking readdir.
    EXPECT_EQ(describeTree(data, card.root()),
              (std::vector<std::string>{"/.config||.config|dir",
                                        "/.config/visible.srq|/.config|visible.srq|file"}));
    EXPECT_EQ(core::folderLines(data), (std::vector<std::string_view>{"dir", "file"}));
}

TEST(FillTest, EmptyRootGivesNoNodesAndNoLines) {
    TempCard card;
    core::TreeData data;
    core::addFilesInFolder(data, core::TreeKey(), card.rootKey());
    EXPECT_EQ(data.size(), 1u);
    EXPECT_TRUE(core::folderLines(data).empty());
}

TEST(FillTest, FolderLinkIntoItsOwnPathIsShownButNotEntered) {
    SKIP_ON_WINDOWS(FOLDER_LINKS_ON_WINDOWS);
    TempCard card;
    card.file("A/song.srq");
    card.folder("B");
    // The links form loops: A/to_b leads to B, B/to_a back to A, and A/to_root to the top.
    std::filesystem::create_directory_symlink(card.path("B"), card.path("A/to_b"));
    std::filesystem::create_directory_symlink(card.path("A"), card.path("B/to_a"));
    std::filesystem::create_directory_symlink(card.root(), card.path("A/to_root"));
    core::TreeData data;
    core::addFilesInFolder(data, core::TreeKey(), card.rootKey());
    // Each link appears, and the walk ends: to_root and the way back to A are not entered.
    const auto* to_root = data.find(core::childKey(card.key("A"), "to_root"));
    ASSERT_NE(to_root, nullptr);
    EXPECT_TRUE(to_root->isDir());
    EXPECT_TRUE(to_root->children.empty());
    // to_b is entered, as B is not on the path that led there. The to_a inside it leads back to A,
    // which is, so it is listed without song.srq below it.
    EXPECT_NE(data.find(card.key("A/to_b/to_a")), nullptr);
    EXPECT_EQ(data.find(card.key("A/to_b/to_a/song.srq")), nullptr);
    EXPECT_LT(data.size(), 20u);
}

TEST(FillTest, FolderThatCannotBeListedStaysEmptyWithItsError) {
    TempCard card;
    core::TreeData data;
    const auto errors = core::addFilesInFolder(data, core::TreeKey(), card.key("gone"));
    // Fatal, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text(), "No such file or directory: " + card.path("gone"));
    EXPECT_EQ(data.size(), 1u);
}

TEST(FillTest, NameThatIsNotUtf8KeepsItsBytes) {
    SKIP_ON_WINDOWS(NAMES_NOT_UTF8_ON_WINDOWS);
    TempCard card;
    const std::string name = "bad\xff\xfe.srq";
    card.file(name, {144, 60, 100});
    core::TreeData data;
    core::addFilesInFolder(data, core::TreeKey(), card.rootKey());
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.node(1).text, name);
    // The key must still open the real file; a replacement character in it would name a file that
    // does not exist.
    EXPECT_TRUE(std::filesystem::exists(data.node(1).key.text()));
}

struct ExtensionCase {
    std::string name;
    std::string base;
    std::string extension;
};

// Points at the start of a name never begin an extension; after them the last point does. So
// "..srq" has none, where std::filesystem would give ".srq", while ".hidden.srq" has ".srq" and
// "song." has just ".".
const ExtensionCase EXTENSION_CASES[] = {
    {"plain", "song.srq", ".srq"},
    {"no_point", "song", ""},
    {"two_extensions", "song.syx.srq", ".srq"},
    {"capitals_kept", "SONG.SRQ", ".SRQ"},
    {"leading_point_alone", ".srq", ""},
    {"leading_points_alone", "..srq", ""},
    {"hidden_with_extension", ".hidden.srq", ".srq"},
    {"trailing_point", "song.", "."},
};

class ExtensionTest : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, FollowsTheLastPointRule) {
    EXPECT_EQ(core::extensionOf(GetParam().base), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Names, ExtensionTest, testing::ValuesIn(EXTENSION_CASES),
                         caseName<ExtensionCase>);

TEST(PathsTest, BaseNameAndContainingFolder) {
    EXPECT_EQ(core::baseName("A:/syx/Songs/a.srq"), "a.srq");
    EXPECT_EQ(core::containingFolder("A:/syx/Songs/a.srq"), "A:/syx/Songs");
    EXPECT_EQ(core::joinPath("A:/syx", "new").text(), "A:/syx/new");
    // The separator already at the end of the key is not doubled.
    EXPECT_EQ(core::childKey(core::TreeKey("A:/syx/"), "new").text(), "A:/syx/new");
}

// A path a command formed and a tree's key meet only where one is made from the other on
// purpose (joinPath, childKey): neither stands in for the other.
static_assert(!std::is_convertible_v<core::PathText, core::TreeKey>);
// is_convertible covers implicit conversion only; is_constructible rules out an explicit cast as
// well.
static_assert(!std::is_constructible_v<core::TreeKey, core::PathText>);
static_assert(!std::is_constructible_v<core::PathText, core::TreeKey>);
// Only the implicit conversion is barred here: a key is still made from text by writing
// core::TreeKey out, as the test above does.
static_assert(!std::is_convertible_v<std::string, core::TreeKey>);

} // namespace
